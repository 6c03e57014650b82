// The FR server reads data blocks from any client: every stream of bytes is either answered
// block by block with a well-formed result block or refused as a whole, and never brings the
// server down. The objects are stand-ins: what is fuzzed is the wire and its interpreter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fiscal/remote/tovik_wire.h"
#include "frserver/transport/call_interpreter.h"

namespace {

class TStandIn final : public fiscal::remote::ITovik {
 public:
  int32_t OpenPort(int32_t, int32_t, int32_t) override { return 0; }
  int32_t ClosePort() override { return 0; }
  std::string SendData(int32_t, const std::string& TxData, int32_t& ResultCode) override {
    ResultCode = 0;
    return TxData;
  }
  std::string FileVersion() override { return "1.2.3.4"; }
  std::string ResultDescription() override { return "Ошибок нет"; }
  int32_t OpenCheck(int32_t, int32_t) override { return 0; }
  int32_t CloseCheck(int32_t) override { return 0; }
  int32_t Connect(int32_t, const std::string&, const std::string&) override { return 0; }
  std::string GetComputerName() override { return "fuzz"; }
  int32_t ResultCode() override { return 0; }
  int32_t LockPort(int32_t) override { throw std::runtime_error("escaped"); }
  int32_t UnlockPort() override { return 0; }
  int32_t AdminUnlockPort(int32_t) override { return 0; }
  int32_t AdminUnlockPorts() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  frserver::transport::TCallInterpreter interpreter([] {
    frserver::transport::TServedObject served;
    served.object = std::make_unique<TStandIn>();
    return served;
  });
  std::string buffer(reinterpret_cast<const char*>(data), size);
  try {
    while (auto block = fiscal::remote::TakeBlock(buffer)) {
      std::string result = interpreter.Handle(*block);
      const auto answer = fiscal::remote::TakeBlock(result);
      if (!answer || answer->call || !result.empty()) std::abort();
    }
  } catch (const fiscal::remote::EWireError&) {
    // A bad signature or an oversized length: the connection would end here.
  }
  return 0;
}
