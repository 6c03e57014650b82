/*
 * Holds the table of the server object's fourteen members with their dispatch identifiers, kinds
 * and parameter kinds. A member can be looked up by name, in any letter case, or by identifier.
 * Both lookups scan the table in order and return null when nothing matches.
 */
#include "fiscal/remote/tovik_members.h"

#include <algorithm>
#include <cctype>

namespace fiscal::remote {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  // The four-iterator std::equal also compares lengths, so a prefix such as Open does not match
  // OpenPort.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

const std::vector<TMemberInfo>& TovikMembers() {
  using enum EParam;
  constexpr auto kMethod = EMemberKind::kMethod;
  constexpr auto kGet = EMemberKind::kPropertyGet;
  // The table is built on the first call and shared after that. The dispatch identifiers are not
  // in table order, but each one appears once.
  static const std::vector<TMemberInfo> members = {
      {"OpenPort", 1, kMethod, {kLong, kLong, kLong}, false},
      {"ClosePort", 2, kMethod, {}, false},
      {"SendData", 5, kMethod, {kLong, kString, kOutLong}, true},
      {"FileVersion", 7, kGet, {}, true},
      {"ResultDescription", 8, kGet, {}, true},
      {"OpenCheck", 13, kMethod, {kLong, kLong}, false},
      {"CloseCheck", 14, kMethod, {kLong}, false},
      {"Connect", 15, kMethod, {kLong, kString, kString}, false},
      {"GetComputerName", 21, kMethod, {}, true},
      {"ResultCode", 3, kGet, {}, false},
      {"LockPort", 4, kMethod, {kLong}, false},
      {"UnlockPort", 6, kMethod, {}, false},
      {"AdminUnlockPort", 9, kMethod, {kLong}, false},
      {"AdminUnlockPorts", 10, kMethod, {}, false},
  };
  return members;
}

const TMemberInfo* FindMember(std::string_view name) {
  for (const auto& member : TovikMembers()) {
    if (SameLetters(member.name, name)) return &member;
  }
  return nullptr;
}

const TMemberInfo* FindMember(int32_t dispid) {
  for (const auto& member : TovikMembers()) {
    if (member.dispid == dispid) return &member;
  }
  return nullptr;
}

}  // namespace fiscal::remote
