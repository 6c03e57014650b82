#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace fiscal::remote {

// How a member is called: a method, or a property read.
enum class EMemberKind : int32_t { kMethod = 1, kPropertyGet = 2 };

// The kinds of parameter ITovik's members take.
enum class EParam { kLong, kString, kOutLong };

// One member of ITovik with its dispatch identifier.
struct TMemberInfo {
  std::string_view name;
  int32_t dispid = 0;
  EMemberKind kind = EMemberKind::kMethod;
  std::vector<EParam> params;
  bool returnsString = false;
};

// The fourteen members in the order of the interface.
const std::vector<TMemberInfo>& TovikMembers();
// The member of that name, in any letter case.
const TMemberInfo* FindMember(std::string_view name);
const TMemberInfo* FindMember(int32_t dispid);

// The one class a client can create.
inline constexpr std::string_view kTovikClassName = "TovikLib.Tovik";

}  // namespace fiscal::remote
