/*
 * Keeps a byte buffer with one cursor shared by reads and writes. Every typed read and write goes
 * through ReadString or WriteRaw and the little-endian helpers of byte_utils.
 */
#include "fiscal/protocol/bin_stream.h"

#include <algorithm>

#include "fiscal/protocol/byte_utils.h"

namespace fiscal::protocol {

int64_t TBinStream::ReadInt(int count) {
  // At most 8 bytes fit an int64_t. A short read at the end gives fewer bytes, and BinToInt treats
  // the missing high bytes as zero.
  count = std::clamp(count, 0, 8);
  const std::string bytes = ReadString(count);
  return BinToInt(bytes, 1, count);
}

uint8_t TBinStream::ReadByte() { return static_cast<uint8_t>(ReadInt(1)); }

char TBinStream::ReadChar() { return static_cast<char>(ReadInt(1)); }

uint16_t TBinStream::ReadWord() { return static_cast<uint16_t>(ReadInt(2)); }

std::string TBinStream::ReadString(int count) {
  if (count <= 0 || position_ >= data_.size()) return {};
  const size_t n = std::min(static_cast<size_t>(count), data_.size() - position_);
  std::string bytes = data_.substr(position_, n);
  position_ += n;
  return bytes;
}

std::string TBinStream::ReadRest() {
  if (position_ >= data_.size()) return {};
  std::string bytes = data_.substr(position_);
  position_ = data_.size();
  return bytes;
}

void TBinStream::WriteRaw(std::string_view bytes) {
  if (position_ > data_.size()) data_.resize(position_, '\0');
  // Overwrites bytes from the cursor and extends the buffer where the write runs past the end.
  // Example: data "ABCD" at position 3, writing "xyz", replaces "D" and gives "ABCxyz".
  data_.replace(position_, std::min(bytes.size(), data_.size() - position_), bytes);
  position_ += bytes.size();
}

void TBinStream::WriteByte(uint8_t value) { WriteRaw(IntToBin(value, 1)); }

void TBinStream::WriteDWord(uint32_t value) { WriteRaw(IntToBin(value, 4)); }

void TBinStream::WriteInt(int count, int64_t value) { WriteRaw(IntToBin(value, count)); }

void TBinStream::WriteString(std::string_view bytes) { WriteRaw(bytes); }

std::string TBinStream::GetData() {
  position_ = 0;
  return data_;
}

void TBinStream::SetData(std::string_view bytes) {
  data_.assign(bytes);
  position_ = 0;
}

}  // namespace fiscal::protocol
