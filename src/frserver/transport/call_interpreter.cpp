/*
 * Decodes call blocks from one connection and answers each with a result block, keeping the
 * connection's objects in a handle map. Dispatch handles object creation and release, name lookup
 * and the server list. Invoke checks a member's kind, argument count and argument types against
 * its table entry before Call runs it by dispatch id. A protocol error becomes an error block
 * carrying the exception's text. A failure inside the member instead becomes a failing HRESULT
 * inside a normal result.
 */
#include "frserver/transport/call_interpreter.h"

#include <strings.h>

#include <vector>

#include "fiscal/remote/tovik_members.h"

namespace frserver::transport {

using fiscal::remote::EParam;
using fiscal::remote::EValueType;
using fiscal::remote::EWireError;
using fiscal::remote::ITovik;
using fiscal::remote::TBlock;
using fiscal::remote::TMemberInfo;
using fiscal::remote::TValue;
using fiscal::remote::TWireReader;
using fiscal::remote::WriteValue;

namespace {

// A connection has no need of more objects than this; more would only eat the server's memory.
constexpr size_t kMaxObjectsPerConnection = 64;

void CheckArgument(const TMemberInfo& member, size_t index, const TValue& value) {
  const EParam param = member.params[index];
  // kString needs a string and kLong an integer. Any other parameter, kOutLong among them, takes
  // an integer or an empty value.
  const bool fits = param == EParam::kString ? value.type == EValueType::kString
                    : param == EParam::kLong
                        ? value.type == EValueType::kInteger
                        : value.type == EValueType::kInteger || value.type == EValueType::kEmpty;
  if (!fits) {
    throw EWireError("Argument " + std::to_string(index + 1) + " of " + std::string(member.name) +
                     " has the wrong type");
  }
}

// Calls the member; out receives SendData's ResultCode.
TValue Call(ITovik& object, int32_t dispid, const std::vector<TValue>& args, int32_t& out) {
  // Invoke has already matched the count and the types, so index i exists and holds the checked
  // type.
  const auto integer = [&args](size_t i) { return args[i].integer; };
  const auto text = [&args](size_t i) -> const std::string& { return args[i].text; };
  switch (dispid) {
    case 1:
      return TValue::Integer(object.OpenPort(integer(0), integer(1), integer(2)));
    case 2:
      return TValue::Integer(object.ClosePort());
    case 5:
      // The out argument goes in with the client's value and comes back with whatever SendData
      // writes to it.
      out = integer(2);
      return TValue::String(object.SendData(integer(0), text(1), out));
    case 7:
      return TValue::String(object.FileVersion());
    case 8:
      return TValue::String(object.ResultDescription());
    case 13:
      return TValue::Integer(object.OpenCheck(integer(0), integer(1)));
    case 14:
      return TValue::Integer(object.CloseCheck(integer(0)));
    case 15:
      return TValue::Integer(object.Connect(integer(0), text(1), text(2)));
    case 21:
      return TValue::String(object.GetComputerName());
    case 3:
      return TValue::Integer(object.ResultCode());
    case 4:
      return TValue::Integer(object.LockPort(integer(0)));
    case 6:
      return TValue::Integer(object.UnlockPort());
    case 9:
      return TValue::Integer(object.AdminUnlockPort(integer(0)));
    case 10:
      return TValue::Integer(object.AdminUnlockPorts());
  }
  // Reached for a dispid that the member table knows but this switch does not.
  throw EWireError("Unknown member id " + std::to_string(dispid));
}

}  // namespace

std::string TCallInterpreter::Handle(const TBlock& call) {
  try {
    // The reply keeps the call's action and is marked as a result, not a call.
    return fiscal::remote::EncodeBlock({false, call.action, Dispatch(call)});
  } catch (const std::exception& error) {
    std::string data;
    WriteValue(data, TValue::String(error.what()));
    // Whatever Dispatch throws reaches the client as kActionError, carrying the message as one
    // string.
    return fiscal::remote::EncodeBlock({false, fiscal::remote::kActionError, data});
  }
}

ITovik& TCallInterpreter::Object(int32_t handle) {
  const auto it = objects_.find(handle);
  if (it == objects_.end()) throw EWireError("Unknown object handle " + std::to_string(handle));
  return *it->second.object;
}

std::string TCallInterpreter::Dispatch(const TBlock& call) {
  if (!call.call) throw EWireError("Unexpected result block");
  TWireReader reader(call.data);
  std::string data;
  switch (call.action) {
    case fiscal::remote::kActionCreateObject: {
      const std::string name = reader.ReadString();
      // Only the server's own class: a name from the wire never chooses what gets made.
      if (strcasecmp(name.c_str(), std::string(fiscal::remote::kTovikClassName).c_str()) != 0) {
        throw EWireError("Class not registered: " + name);
      }
      // The limit is checked before the factory runs, so a refused request creates nothing.
      if (objects_.size() >= kMaxObjectsPerConnection) throw EWireError("Too many objects");
      // Handles count up from nextHandle_ and are not reused within the connection.
      objects_.emplace(nextHandle_, factory_());
      WriteValue(data, TValue::Integer(nextHandle_++));
      return data;
    }
    case fiscal::remote::kActionGetIdsOfNames: {
      // The handle must name a live object, even though the name lookup does not use it.
      Object(reader.ReadInteger());
      const std::string name = reader.ReadString();
      const TMemberInfo* member = fiscal::remote::FindMember(std::string_view(name));
      if (!member) throw EWireError("Unknown name: " + name);
      WriteValue(data, TValue::Integer(member->dispid));
      return data;
    }
    case fiscal::remote::kActionInvoke:
      return Invoke(reader);
    case fiscal::remote::kActionFreeObject: {
      const int32_t handle = reader.ReadInteger();
      // Object throws for an unknown handle, so freeing the same handle twice is a protocol error,
      // not a silent no-op.
      Object(handle);
      objects_.erase(handle);
      return data;
    }
    case fiscal::remote::kActionServers:
    case fiscal::remote::kActionAppServers:
      // The list holds one class: this server's own.
      WriteValue(data, TValue::Integer(1));
      WriteValue(data, TValue::String(std::string(fiscal::remote::kTovikClassName)));
      return data;
  }
  throw EWireError("Invalid action received: " + std::to_string(call.action));
}

std::string TCallInterpreter::Invoke(TWireReader& reader) {
  const int32_t handle = reader.ReadInteger();
  const int32_t dispid = reader.ReadInteger();
  const int32_t kind = reader.ReadInteger();
  const int32_t count = reader.ReadInteger();
  ITovik& object = Object(handle);
  const TMemberInfo* member = fiscal::remote::FindMember(dispid);
  if (!member) throw EWireError("Unknown member id " + std::to_string(dispid));
  const std::string name(member->name);
  // The kind is a mask, as automation callers pass it: a caller that does not know whether a
  // name is a method or a property passes both bits.
  if ((static_cast<int32_t>(member->kind) & kind) == 0) {
    throw EWireError(name + " cannot be called as kind " + std::to_string(kind));
  }
  // A negative count is refused before the size_t cast could turn it into a huge number.
  if (count < 0 || static_cast<size_t>(count) != member->params.size()) {
    throw EWireError(name + " takes " + std::to_string(member->params.size()) + " arguments");
  }
  std::vector<TValue> args;
  for (size_t i = 0; i < member->params.size(); ++i) {
    args.push_back(reader.ReadValue());
    CheckArgument(*member, i, args.back());
  }
  // Trailing bytes are refused, so a block must hold exactly the declared arguments.
  if (!reader.AtEnd()) throw EWireError("Unexpected data after the arguments of " + name);

  std::string data;
  int32_t out = 0;
  TValue result;
  // Only the member call is guarded here. The protocol errors thrown above escape to Handle and
  // become error blocks.
  try {
    result = Call(object, dispid, args, out);
  } catch (const std::exception& error) {
    // A failure the member does not handle itself: a failing HRESULT with its text.
    WriteValue(data, TValue::Integer(fiscal::remote::kDispException));
    WriteValue(data, TValue::String(error.what()));
    return data;
  }
  // On success the reply holds HRESULT 0, then the return value, then each by-reference argument
  // in order.
  WriteValue(data, TValue::Integer(0));
  WriteValue(data, result);
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].byRef) continue;
    // Only a kOutLong argument takes the value SendData wrote. Any other by-reference argument
    // echoes what the client sent, marked as by-reference.
    TValue current = member->params[i] == EParam::kOutLong ? TValue::Integer(out) : args[i];
    current.byRef = true;
    WriteValue(data, current);
  }
  return data;
}

}  // namespace frserver::transport
