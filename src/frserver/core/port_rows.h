#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frserver/core/ports.h"

namespace frserver::core {

// One row of the ports list as a window shows it.
struct TPortRow {
  std::string caption;       // "COM %d"
  std::string state;         // "занят" when locked, "свободен" when not
  std::string computerName;  // the lock owner's, for a locked port
  std::string processId;
  std::string applicationName;
  int32_t portId = 0;  // what ties the row to its port
  bool locked = false;

  bool operator==(const TPortRow&) const = default;
};

// The rows of the ports list, kept up to date from the list's change notifications on the main
// executor.
class TPortRows {
 public:
  explicit TPortRows(TPorts& ports) : ports_(ports) {}

  // One row per port in list order.
  void Refresh();
  void OnChange(int32_t portId, EPortChange kind);

  const std::vector<TPortRow>& Rows() const { return rows_; }

 private:
  static TPortRow MakeRow(const TPort& port);

  TPorts& ports_;
  std::vector<TPortRow> rows_;
};

}  // namespace frserver::core
