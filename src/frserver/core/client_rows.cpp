/*
 * Builds the window rows of the client list from the list itself, under its lock. Refresh rebuilds
 * all rows in list order. OnChange appends a row for an added client or drops the rows of a
 * removed one, so captions keep the numbers they were given.
 */
#include "frserver/core/client_rows.h"

#include <algorithm>

#include "frserver/core/tovik.h"

namespace frserver::core {

TClientRow TClientRows::MakeRow(size_t index) {
  TTovik& client = clients_.Item(index);
  const TClientIdentity identity = client.Identity();
  return {std::to_string(index + 1), identity.computerName, std::to_string(identity.processId),
          identity.applicationName, client.ClientNumber()};
}

void TClientRows::Refresh() {
  auto lock = clients_.EnterLock();
  rows_.clear();
  for (size_t i = 0; i < clients_.Count(); ++i) rows_.push_back(MakeRow(i));
  count_ = clients_.Count();
}

void TClientRows::OnChange(int32_t clientNumber, EClientChange kind) {
  auto lock = clients_.EnterLock();
  if (kind == EClientChange::kAdded) {
    // The client may have gone again before the notification got here.
    if (TTovik* client = clients_.FindByNumber(clientNumber)) {
      // The row is appended at the end, with its caption taken from the client's current position.
      rows_.push_back(MakeRow(static_cast<size_t>(clients_.IndexOf(*client))));
    }
  } else {
    std::erase_if(
        rows_, [clientNumber](const TClientRow& row) { return row.clientNumber == clientNumber; });
  }
  count_ = clients_.Count();
}

}  // namespace frserver::core
