#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "fiscal/remote/tovik_interface.h"
#include "fiscal/remote/tovik_wire.h"
#include "frserver/transport/object_count.h"

namespace frserver::transport {

// An object a connection made, with the tokens that count it.
struct TServedObject {
  std::vector<TObjectCount::TToken> tokens;  // declared first: they go after the object
  std::unique_ptr<fiscal::remote::ITovik> object;
};

// Serves the call blocks of one connection: creates and frees its objects, names the members
// and invokes them. Every failure becomes an error result; nothing raised leaves Handle.
class TCallInterpreter {
 public:
  using TFactory = std::function<TServedObject()>;

  explicit TCallInterpreter(TFactory factory) : factory_(std::move(factory)) {}
  // Frees the objects still held, as a client that goes away releases its objects.
  ~TCallInterpreter() = default;

  // The encoded result block answering the call block.
  std::string Handle(const fiscal::remote::TBlock& call);

 private:
  std::string Dispatch(const fiscal::remote::TBlock& call);
  std::string Invoke(fiscal::remote::TWireReader& reader);
  fiscal::remote::ITovik& Object(int32_t handle);

  TFactory factory_;
  std::map<int32_t, TServedObject> objects_;
  int32_t nextHandle_ = 1;
};

}  // namespace frserver::transport
