#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fiscal::protocol {

// A growable byte stream with a position and typed little-endian reads and writes. Reads past the
// end give what is there, the rest zero.
class TBinStream {
 public:
  TBinStream() = default;
  explicit TBinStream(std::string_view bytes) : data_(bytes) {}

  int64_t ReadInt(int count);
  uint8_t ReadByte();
  char ReadChar();
  uint16_t ReadWord();
  std::string ReadString(int count);
  std::string ReadRest();

  void WriteByte(uint8_t value);
  void WriteDWord(uint32_t value);
  void WriteInt(int count, int64_t value);
  void WriteString(std::string_view bytes);

  // The whole content; the position goes back to 0.
  std::string GetData();
  // Replaces the content; the position goes back to 0.
  void SetData(std::string_view bytes);

  size_t Position() const { return position_; }

 private:
  void WriteRaw(std::string_view bytes);

  std::string data_;
  size_t position_ = 0;
};

}  // namespace fiscal::protocol
