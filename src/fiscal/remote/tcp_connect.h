#pragma once

#include <string>

namespace fiscal::remote {

// A connected TCP socket to host:port (any of its addresses), with TCP_NODELAY set since our
// protocols write whole requests at once; -1 with the reason in error when no address answered
// within timeoutMs, at most 10 s (each address gets that long).
int ConnectTcp(const std::string& host, int port, int timeoutMs, std::string& error);

}  // namespace fiscal::remote
