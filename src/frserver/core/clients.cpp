/*
 * Holds the client objects as pointers under one mutex and reports each real add or remove through
 * an optional callback, which is called while that mutex is still held. IndexOf and FindByNumber
 * take no lock, so callers hold the guard from EnterLock around them and around any pointer they
 * return.
 */
#include "frserver/core/clients.h"

#include <algorithm>

#include "frserver/core/tovik.h"

namespace frserver::core {

void TClients::SetOnChange(TOnChange onChange) {
  std::scoped_lock lock(mutex_);
  onChange_ = std::move(onChange);
}

void TClients::Add(TTovik& client) {
  std::scoped_lock lock(mutex_);
  if (std::find(clients_.begin(), clients_.end(), &client) != clients_.end()) return;
  clients_.push_back(&client);
  if (onChange_) onChange_(client.ClientNumber(), EClientChange::kAdded);
}

void TClients::Remove(TTovik& client) {
  std::scoped_lock lock(mutex_);
  // Zero erased means the object was not listed, so nothing is reported.
  if (std::erase(clients_, &client) == 0) return;
  if (onChange_) onChange_(client.ClientNumber(), EClientChange::kRemoved);
}

int TClients::IndexOf(const TTovik& client) const {
  const auto it = std::find(clients_.begin(), clients_.end(), &client);
  return it == clients_.end() ? -1 : static_cast<int>(it - clients_.begin());
}

TTovik* TClients::FindByNumber(int32_t clientNumber) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [clientNumber](TTovik* client) {
    return client->ClientNumber() == clientNumber;
  });
  return it == clients_.end() ? nullptr : *it;
}

}  // namespace frserver::core
