#pragma once

#include <deque>
#include <string>
#include <vector>

#include "fiscal/link/printer_connection.h"
#include "fiscal/protocol/printer_frame.h"

namespace testing_support {

// A link that hands out prepared answer frames and keeps the frames it was given.
class TReplayConnection final : public fiscal::link::IPrinterConnection {
 public:
  void Close() override { calls.push_back("Close"); }
  void Reserved2() override {}
  void Disconnect() override { calls.push_back("Disconnect"); }
  void Reserved4(int32_t value) override { calls.push_back("Reserved4 " + std::to_string(value)); }
  void Reserved5() override {}
  void Connect(int32_t baudRate, int32_t timeoutMs) override {
    calls.push_back("Connect " + std::to_string(baudRate) + " " + std::to_string(timeoutMs));
  }
  void Send(int32_t timeout, const std::string& frame, std::string& answer) override {
    frames.push_back(frame);
    timeouts.push_back(timeout);
    if (answers.empty()) throw fiscal::link::ECommunicationError("Not connected");
    answer = answers.front();
    answers.pop_front();
  }
  // Queues an answer frame around the given answer data.
  void Answer(const std::string& data) {
    answers.push_back(fiscal::protocol::TPrinterFrame::Encode(data));
  }
  // The command data of the frames sent, without STX, length and checksum.
  std::vector<std::string> Requests() const {
    std::vector<std::string> data;
    for (const auto& frame : frames) data.push_back(frame.substr(2, frame.size() - 3));
    return data;
  }

  std::deque<std::string> answers;
  std::vector<std::string> frames;
  std::vector<int32_t> timeouts;
  std::vector<std::string> calls;
};

}  // namespace testing_support
