/*
 * Builds the display rows of the ports list: Refresh remakes every row under the list lock, and
 * OnChange patches the one row whose portId matches the notification. Each row copies the port's
 * lock state at the moment it is made.
 */
#include "frserver/core/port_rows.h"

#include <algorithm>

namespace frserver::core {

TPortRow TPortRows::MakeRow(const TPort& port) {
  const TPortLockState lock = port.LockState();
  TPortRow row;
  row.caption = "COM " + std::to_string(port.PortNumber());
  row.state = lock.locked ? "занят" : "свободен";
  // Owner details are filled only for a locked port; a free port's row leaves them empty.
  if (lock.locked) {
    row.computerName = lock.computerName;
    row.processId = std::to_string(lock.processId);
    row.applicationName = lock.applicationName;
  }
  row.portId = port.PortId();
  row.locked = lock.locked;
  return row;
}

void TPortRows::Refresh() {
  auto lock = ports_.EnterLock();
  rows_.clear();
  for (size_t i = 0; i < ports_.Count(); ++i) rows_.push_back(MakeRow(ports_.Item(i)));
}

void TPortRows::OnChange(int32_t portId, EPortChange kind) {
  auto lock = ports_.EnterLock();
  const auto row = std::find_if(rows_.begin(), rows_.end(),
                                [portId](const TPortRow& r) { return r.portId == portId; });
  // The port may have gone again before the notification got here.
  const TPort* port = ports_.FindById(portId);
  if (kind == EPortChange::kAdded) {
    // An add for a port already gone, or already given a row by Refresh, changes nothing.
    if (port && row == rows_.end()) rows_.push_back(MakeRow(*port));
  } else if (kind == EPortChange::kRemoved) {
    if (row != rows_.end()) rows_.erase(row);
  } else if (port && row != rows_.end()) {
    *row = MakeRow(*port);
  }
}

}  // namespace frserver::core
