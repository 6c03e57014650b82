#pragma once

#include <string>

#include "printserver/net/sessions.h"
#include "printserver/net/tcp_listener.h"

namespace printserver::net {

// Turns one request line (Windows-1251 bytes) of a connection into its reply, or into the end
// of the connection when the line names no command.
TLineResult HandleRequest(TConnectionId connection, const std::string& line);

}  // namespace printserver::net
