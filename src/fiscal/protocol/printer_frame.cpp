/*
 * Builds an outgoing link frame around command data; the LRC covers LEN and the data but not STX,
 * so data 41 gives 02 01 41 40.
 */
#include "fiscal/protocol/printer_frame.h"

namespace fiscal::protocol {

std::string TPrinterFrame::Encode(std::string_view data) {
  if (data.size() > kMaxDataLength) {
    throw EFrameTooLong("Command data of " + std::to_string(data.size()) +
                        " bytes is longer than a frame can carry (255)");
  }
  std::string frame;
  frame.reserve(data.size() + kOverhead);
  frame += kSTX;
  frame += static_cast<char>(data.size());
  frame += data;
  frame += GetCRC(std::string_view(frame).substr(1));
  return frame;
}

}  // namespace fiscal::protocol
