/*
 * Runs one request and answer exchange with a printer over a shared serial port. Send holds the
 * port's exchange lock while Exchange purges the port, clears any answer still pending through
 * Synchronise, sends the frame with SendFrame and reads the reply into answer_ with ReadAnswer.
 * Exceptions other than ECommunicationError are rewrapped as one, and every byte written or read
 * is logged.
 */
#include "fiscal/link/local_connection.h"

#include "common/log_file.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/protocol/printer_frame.h"

namespace fiscal::link {

namespace {

constexpr const char* kWritePrefix = "-> ";
constexpr const char* kReadPrefix = "<- ";

}  // namespace

TLocalConnection::TLocalConnection(TSerialPort& port) : port_(port) {}

void TLocalConnection::Close() { port_.Close(); }

void TLocalConnection::Disconnect() { port_.Close(); }

void TLocalConnection::Connect(int32_t baudRate, int32_t timeoutMs) {
  port_.SetBaudRate(baudRate);
  port_.SetTimeout(timeoutMs);
  port_.Open();
}

void TLocalConnection::Send(int32_t answerTimeoutMs, const std::string& frame,
                            std::string& answer) {
  // Held until Send returns, so the lock covers copying answer_ as well as the exchange.
  auto exchangeLock = port_.LockExchange();
  try {
    Exchange(answerTimeoutMs, frame);
  } catch (const ECommunicationError&) {
    throw;
  } catch (const std::exception& error) {
    throw ECommunicationError(error.what());
  }
  answer = answer_;
  common::Log().Debug(common::TLogFile::Separator());
}

void TLocalConnection::Exchange(int32_t answerTimeoutMs, const std::string& frame) {
  common::Log().Debug(common::TLogFile::Separator());
  port_.Purge();
  port_.SetTimeouts(port_.Timeout());
  // With skipAnswer true, an answer the printer still holds is read and discarded. Only a NAK,
  // meaning nothing is pending, lets the new frame go out.
  Synchronise(true);
  SendFrame(frame);
  port_.SetTimeouts(answerTimeoutMs);
  bool checksumFailed = false;
  if (!ReadAnswer(checksumFailed)) {
    if (!checksumFailed) throw ECommunicationError("Not connected");
    // The printer repeats its answer after ENQ. A NAK means it has none left to give, and a
    // frame whose checksum failed is never passed on as an answer.
    if (!Synchronise(false)) throw ECommunicationError("Not connected");
  }
}

void TLocalConnection::WriteBytes(const std::string& bytes) {
  common::Log().DataDump(kWritePrefix, bytes);
  port_.Write(bytes);
}

bool TLocalConnection::ReadLoggedByte(char& byte) {
  const bool got = port_.ReadByte(byte);
  common::Log().DataDump(kReadPrefix, got ? std::string(1, byte) : std::string());
  return got;
}

bool TLocalConnection::ReadAnswer(bool& checksumFailed) {
  answer_.clear();
  checksumFailed = false;
  char byte = 0;
  if (!ReadLoggedByte(byte)) return false;
  answer_ += byte;
  if (byte != protocol::kSTX) return false;
  if (!ReadLoggedByte(byte)) return false;
  answer_ += byte;
  // The length byte counts the data bytes, and one more is read for the checksum. Example: length
  // 5 makes bodySize 6, and the checksum is taken over the length byte and the five data bytes.
  const auto length = static_cast<unsigned char>(byte);
  // A long answer on a slow line takes longer than one port time-out.
  const size_t bodySize = length + 1u;
  port_.SetTimeouts(port_.Timeout() + port_.LineTimeMs(bodySize));
  const std::string body = port_.ReadBlock(bodySize);
  common::Log().DataDump(kReadPrefix, body);
  answer_ += body;
  const std::string_view lenAndData(answer_.data() + 1, bodySize);
  if (protocol::TPrinterFrame::GetCRC(lenAndData) == answer_.back()) {
    WriteBytes(std::string(1, protocol::kACK));
    port_.Flush();
    return true;
  }
  WriteBytes(std::string(1, protocol::kNAK));
  port_.Flush();
  checksumFailed = true;
  return false;
}

bool TLocalConnection::Synchronise(bool skipAnswer) {
  port_.SetTimeouts(port_.Timeout());
  int enqCount = 1;
  int answerCount = 1;
  for (;;) {
    WriteBytes(std::string(1, protocol::kENQ));
    char byte = 0;
    const bool got = ReadLoggedByte(byte);
    // Silence or any byte other than ACK or NAK counts as a missed ENQ; the third miss ends the
    // loop with an error.
    if (!got || (byte != protocol::kACK && byte != protocol::kNAK)) {
      ++enqCount;
    } else if (byte == protocol::kNAK) {
      return false;
    } else {
      bool checksumFailed = false;
      const bool ok = ReadAnswer(checksumFailed);
      if (ok && !skipAnswer) return true;
      // When the answer is being skipped or its checksum failed, the printer is asked again. A
      // read that is neither a frame nor a bad checksum is an error at once.
      if (ok || checksumFailed) {
        ++answerCount;
      } else {
        throw ECommunicationError("Error reading answer");
      }
    }
    if (enqCount > kMaxENQCount) throw ECommunicationError("Not connected, MaxENQCount");
    if (answerCount > kMaxAnsCount) throw ECommunicationError("Not connected, MaxAnsCount");
  }
}

void TLocalConnection::SendFrame(const std::string& frame) {
  for (int attempt = 1;;) {
    WriteBytes(frame);
    char byte = 0;
    const bool got = ReadLoggedByte(byte);
    if (got && byte == protocol::kACK) return;
    // Only a NAK earns a resend, up to three writes of the frame in all; silence or another byte
    // ends at once.
    if (!got || byte != protocol::kNAK) throw ECommunicationError("Not connected");
    if (++attempt > kMaxFrameCount) throw ECommunicationError("Not connected");
  }
}

}  // namespace fiscal::link
