#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frserver/core/clients.h"

namespace frserver::core {

// One row of the clients list as a window shows it.
struct TClientRow {
  std::string caption;  // the client's position in the list plus 1 when the row was made
  std::string computerName;
  std::string processId;
  std::string applicationName;
  int32_t clientNumber = 0;  // what ties the row to its client

  bool operator==(const TClientRow&) const = default;
};

// The rows of the clients list, kept up to date from the list's change notifications on the
// main executor. Rows are not renumbered when a client leaves.
class TClientRows {
 public:
  explicit TClientRows(TClients& clients) : clients_(clients) {}

  // One row per listed client in list order.
  void Refresh();
  void OnChange(int32_t clientNumber, EClientChange kind);

  const std::vector<TClientRow>& Rows() const { return rows_; }
  // The number of clients in the list when the rows last changed.
  size_t ClientCount() const { return count_; }

 private:
  // With the list lock held.
  TClientRow MakeRow(size_t index);

  TClients& clients_;
  std::vector<TClientRow> rows_;
  size_t count_ = 0;
};

}  // namespace frserver::core
