#pragma once

#include <string>

namespace platform {

// A TCP socket listening on every local address: one IPv6 socket that takes IPv4 clients too,
// plain IPv4 where IPv6 is switched off; port 0 picks a free one. Raises std::runtime_error
// "Cannot listen on TCP port N: <reason>".
int OpenTcpListenSocket(int port);

// The local port a socket is bound to; 0 when it cannot be told.
int BoundPort(int socket);

// Sends all bytes, going on after interruptions; false when the peer is gone. Never raises
// SIGPIPE.
bool SendAll(int socket, const std::string& bytes);

}  // namespace platform
