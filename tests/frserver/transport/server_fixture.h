#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/clock.h"
#include "emulator/frsim.h"
#include "fiscal/remote/tovik_wire.h"
#include "frserver/transport/tovik_server.h"
#include "support/temp_dir.h"

namespace frserver_testing {

// A started FR server on a manual clock, with TCP on a free port, its local socket in a
// temporary directory and frsim on COM1.
class TServerFixture {
 public:
  static constexpr int kCom = 1;
  static constexpr int kInactivityCheckMs = 20;

  // extraParams are added to the [Params] section.
  explicit TServerFixture(const std::string& extraParams = "");

  std::filesystem::path ConfigPath() const { return dir_.Path() / "tovik.ini"; }
  std::filesystem::path SocketPath() const { return dir_.Path() / "tovik.sock"; }
  // Waits (a bounded while) until the server has that many objects left.
  bool WaitForObjects(size_t count);
  bool WaitForNoObjects() { return WaitForObjects(0); }

  testing_support::TTempDir dir_;
  common::TManualClock clock_;
  emulator::TFrsim printer_;
  std::unique_ptr<frserver::transport::TTovikServer> server_;
};

// A client that speaks the wire by hand, for what a well-behaved client never sends.
class TRawClient {
 public:
  explicit TRawClient(const std::filesystem::path& socketPath);
  TRawClient(const std::string& host, int port);
  ~TRawClient();

  void SendBytes(const std::string& bytes);
  void SendCall(uint8_t action, const std::string& data);
  // The next result block; none when the server closed the connection or took too long.
  std::optional<fiscal::remote::TBlock> ReadBlock(int timeoutMs = 3000);
  // True when the server closes the connection within the time.
  bool ClosedByServer(int timeoutMs = 3000);
  void Close();

  // Conveniences that expect success.
  int32_t Create();
  fiscal::remote::TWireReader Invoke(int32_t handle, int32_t dispid, int32_t kind,
                                     const std::vector<fiscal::remote::TValue>& args);

 private:
  int socket_ = -1;
  std::string buffer_;
  std::string last_;
};

std::string Data(const std::vector<fiscal::remote::TValue>& values);

}  // namespace frserver_testing
