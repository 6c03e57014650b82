#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frserver/core/comm.h"

namespace frserver::core {

// The FR server's own link exchange: ENQ until the printer is ready, the client's frame as it
// stands, and the answer read as far as it comes. Not thread-safe, like TComm.
class TProtocol : public TComm {
 public:
  // Ceiling of the command time-out a client chooses.
  static constexpr uint32_t kMaxCommandTimeoutMs = 600000;

  using TComm::TComm;

  // One request and answer; raises EDriverError -1 "Нет связи" when the printer does not respond.
  // An answer that stops short is no error: ResultCode says -1 and Answer holds what came.
  void Exchange(uint32_t commandTimeoutMs, std::string_view frame);

  int32_t ResultCode() const { return resultCode_; }
  const std::string& ResultText() const { return resultText_; }
  const std::string& Answer() const { return answer_; }

 protected:
  void ClearAnswer() { answer_.clear(); }

 private:
  // Reads an answer and acknowledges it; false when its body stopped short.
  bool ReceiveAnswer();
  void SetResult(int32_t code, const char* text);

  int32_t resultCode_ = 0;
  std::string resultText_;
  std::string answer_;
};

}  // namespace frserver::core
