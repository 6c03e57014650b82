/*
 * Encodes and decodes the FR server's data blocks and the typed values inside them. EncodeBlock
 * and TakeBlock frame whole blocks on a byte stream, and WriteValue appends one value to a block's
 * data. TWireReader walks a block's data value by value and checks bounds and types as it goes.
 */
#include "fiscal/remote/tovik_wire.h"

#include "fiscal/protocol/byte_utils.h"

namespace fiscal::remote {

using protocol::BinToInt;
using protocol::IntToBin;

namespace {
constexpr int32_t kTrue = 0xFFFF;
}

std::string EncodeBlock(const TBlock& block) {
  // For example, a call block with action 2 gets the signature DA02h, which is written as the
  // bytes 02 DA 00 00.
  const uint32_t signature = (block.call ? kCallMark : kResultMark) << 8 | block.action;
  return IntToBin(signature, 4) + IntToBin(static_cast<int64_t>(block.data.size()), 4) + block.data;
}

std::optional<TBlock> TakeBlock(std::string& buffer) {
  if (buffer.size() < 4) return std::nullopt;
  const uint8_t mark = static_cast<uint8_t>(buffer[1]);
  // The mark is checked as soon as four bytes are in, so a stream that is not this protocol fails
  // at once instead of waiting for a length.
  if (mark != kCallMark && mark != kResultMark) throw EWireError("Invalid data packet");
  if (buffer.size() < kBlockHeaderSize) return std::nullopt;
  // The length takes bytes 5 to 8, counting from one, right after the 4-byte signature.
  const auto length = static_cast<uint64_t>(BinToInt(buffer, 5, 4));
  if (length > kMaxBlockLength) {
    throw EWireError("Data block too long: " + std::to_string(length) + " bytes");
  }
  if (buffer.size() < kBlockHeaderSize + length) return std::nullopt;
  TBlock block{mark == kCallMark, static_cast<uint8_t>(buffer[0]),
               buffer.substr(kBlockHeaderSize, length)};
  buffer.erase(0, kBlockHeaderSize + length);
  return block;
}

void WriteValue(std::string& data, const TValue& value) {
  // The tag is the type with kByRefFlag added, so an integer passed by reference is tagged 4003h.
  data += IntToBin(static_cast<uint16_t>(value.type) | (value.byRef ? kByRefFlag : 0), 2);
  switch (value.type) {
    case EValueType::kEmpty:
      break;
    case EValueType::kInteger:
    case EValueType::kError:
      data += IntToBin(value.integer, 4);
      break;
    case EValueType::kString:
      data += IntToBin(static_cast<int64_t>(value.text.size()), 4) + value.text;
      break;
    case EValueType::kBoolean:
      data += IntToBin(value.boolean ? kTrue : 0, 2);
      break;
  }
}

std::string_view TWireReader::Take(size_t count) {
  // position_ never exceeds the size, so the subtraction cannot wrap and count is compared with
  // what is left.
  if (count > data_.size() - position_) throw EWireError("Data block ends inside a value");
  const std::string_view bytes = data_.substr(position_, count);
  position_ += count;
  return bytes;
}

TValue TWireReader::ReadValue() {
  const auto tag = static_cast<uint16_t>(BinToInt(Take(2), 1, 2));
  TValue value;
  value.byRef = (tag & kByRefFlag) != 0;
  value.type = static_cast<EValueType>(tag & ~kByRefFlag);
  switch (value.type) {
    case EValueType::kEmpty:
      break;
    case EValueType::kInteger:
    case EValueType::kError:
      value.integer = static_cast<int32_t>(BinToInt(Take(4), 1, 4));
      break;
    case EValueType::kString:
      value.text = std::string(Take(static_cast<size_t>(BinToInt(Take(4), 1, 4))));
      break;
    case EValueType::kBoolean:
      // Any nonzero value reads as true.
      value.boolean = BinToInt(Take(2), 1, 2) != 0;
      break;
    default:
      throw EWireError("Unsupported value type " + std::to_string(tag));
  }
  return value;
}

int32_t TWireReader::ReadInteger() {
  const TValue value = ReadValue();
  if (value.type != EValueType::kInteger) throw EWireError("Integer expected");
  return value.integer;
}

std::string TWireReader::ReadString() {
  TValue value = ReadValue();
  if (value.type != EValueType::kString) throw EWireError("String expected");
  return std::move(value.text);
}

}  // namespace fiscal::remote
