#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace frserver::core {

class TTovik;

enum class EClientChange { kAdded = 0, kRemoved = 1 };

// The client objects whose applications have introduced themselves with Connect.
class TClients {
 public:
  // Called on the thread that changed the list, with its lock held.
  using TOnChange = std::function<void(int32_t clientNumber, EClientChange kind)>;

  void SetOnChange(TOnChange onChange);
  // Appends the object unless listed, and tells it.
  void Add(TTovik& client);
  // Removes the object if listed, and tells it.
  void Remove(TTovik& client);

  [[nodiscard]] std::unique_lock<std::mutex> EnterLock() { return std::unique_lock(mutex_); }
  // These expect EnterLock held.
  size_t Count() const { return clients_.size(); }
  TTovik& Item(size_t index) { return *clients_[index]; }
  // The position in the list, or -1.
  int IndexOf(const TTovik& client) const;
  TTovik* FindByNumber(int32_t clientNumber);

 private:
  std::mutex mutex_;
  std::vector<TTovik*> clients_;
  TOnChange onChange_;
};

// Keeps the server's client list alive for its holder.
class TClientsLink {
 public:
  explicit TClientsLink(std::shared_ptr<TClients> clients) : clients_(std::move(clients)) {}
  TClients& Clients() const { return *clients_; }

 private:
  std::shared_ptr<TClients> clients_;
};

}  // namespace frserver::core
