#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fiscal::remote {

// The remote-call wire of the FR server (docs/tovik-protocol.md). A data block is a 4-byte
// little-endian signature (second byte DAh for a call, DBh for a result; low byte the action),
// a 4-byte little-endian data length, and the data: a sequence of typed values.

// Malformed data on the wire.
class EWireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class EValueType : uint16_t {
  kEmpty = 0,
  kInteger = 3,
  kString = 8,
  kError = 10,
  kBoolean = 11,
};
// Added to a type tag: the value is an argument passed by reference.
inline constexpr uint16_t kByRefFlag = 0x4000;

struct TValue {
  EValueType type = EValueType::kEmpty;
  bool byRef = false;
  int32_t integer = 0;  // an integer or an error code
  std::string text;
  bool boolean = false;

  static TValue Integer(int32_t value, bool byRef = false) {
    return {EValueType::kInteger, byRef, value, {}, false};
  }
  static TValue String(std::string value) {
    return {EValueType::kString, false, 0, std::move(value), false};
  }
  bool operator==(const TValue&) const = default;
};

enum EAction : uint8_t {
  kActionError = 1,
  kActionInvoke = 2,
  kActionGetIdsOfNames = 3,
  kActionCreateObject = 4,
  kActionFreeObject = 5,
  kActionServers = 16,
  kActionAppServers = 18,
};

inline constexpr uint8_t kCallMark = 0xDA;
inline constexpr uint8_t kResultMark = 0xDB;
inline constexpr size_t kBlockHeaderSize = 8;
// A longer block is refused and ends the connection.
inline constexpr uint32_t kMaxBlockLength = 4 * 1024 * 1024;

// The HRESULT of a member whose failure was not handled by the member itself.
inline constexpr int32_t kDispException = static_cast<int32_t>(0x80020009u);

struct TBlock {
  bool call = true;
  uint8_t action = 0;
  std::string data;
};

std::string EncodeBlock(const TBlock& block);
// Takes one whole block from the front of buffer; nothing while it is incomplete. Raises
// EWireError for a signature that is neither a call nor a result and for an oversized length.
std::optional<TBlock> TakeBlock(std::string& buffer);

void WriteValue(std::string& data, const TValue& value);

// Reads the values of a block's data in turn; raises EWireError when they run short or are not
// of the type asked for.
class TWireReader {
 public:
  explicit TWireReader(std::string_view data) : data_(data) {}
  // The reader keeps a view: the data must outlive it.
  explicit TWireReader(std::string&&) = delete;
  TValue ReadValue();
  int32_t ReadInteger();
  std::string ReadString();
  bool AtEnd() const { return position_ == data_.size(); }

 private:
  std::string_view Take(size_t count);

  std::string_view data_;
  size_t position_ = 0;
};

}  // namespace fiscal::remote
