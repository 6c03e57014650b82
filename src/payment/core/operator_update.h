#pragma once

#include <string>

#include "payment/core/cell_operator.h"

namespace payment::core {

// The update server's host (with ":PORT" when not 80): a placeholder until a host is named.
inline constexpr const char* kDefaultUpdateHost = "zenpa-update.invalid";
inline constexpr const char* kOperatorListPath = "/data/Velmar/ServiceProviders.xml";
// The largest operator list accepted from the server.
inline constexpr size_t kMaxOperatorListBytes = 4 * 1024 * 1024;

// Downloads the operator list from http://<host>/data/Velmar/ServiceProviders.xml and merges it
// into the list: operators already there keep their percent, invalid entries are dropped, an
// empty body changes nothing. Raises std::runtime_error "Не удалось установить соединение с
// сервером <host>" when the server cannot be reached, "Файл '<address>' не найден на сервере"
// when it answers with an error, the parse error for a list that is no XML and a refusal of a
// list over kMaxOperatorListBytes; the list is then unchanged. The transfer has a 30-second connect
// and a 120-second overall limit.
void UpdateOperators(TCellOperators& list, const std::string& host = kDefaultUpdateHost);

}  // namespace payment::core
