/*
 * Runs a real print server in the test process on a loopback port the system picks, from a
 * settings file written into a temporary directory. The constructor writes the file and starts the
 * server, and the destructor stops it. Tests reach the server through a protocol client, through a
 * raw socket exchange that returns the exact bytes, or by reading its port table and session list
 * directly.
 */
#include "server_fixture.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "fiscal/protocol/printer_frame.h"
#include "printserver/net/port_table.h"
#include "printserver/net/sessions.h"

namespace net_testing {

using fiscal::protocol::TPrinterFrame;

namespace {

std::filesystem::path WriteConfig(const std::filesystem::path& dir, const std::string& extra) {
  const auto config = dir / "lumora.ini";
  // Port 0 lets the system choose a free port, which Port() then reports. The extra text follows
  // [Params], so its bare lines land there and any "[Ports]" header opens a new section.
  std::ofstream(config) << "[Params]\nTCPPort=0\n" << extra;
  return config;
}

}  // namespace

// dir_ is declared before server_, so the directory exists by the time the server reads the file
// there.
TServerFixture::TServerFixture(const std::string& extraParams, common::IClock& clock)
    : server_(WriteConfig(dir_.Path(), extraParams), clock) {
  server_.Start();
}

TServerFixture::~TServerFixture() { server_.Stop(); }

std::unique_ptr<fiscal::remote::TPrintServerClient> TServerFixture::Connect() const {
  return std::make_unique<fiscal::remote::TPrintServerClient>("127.0.0.1", server_.Port(), 10000);
}

std::string TServerFixture::RawExchange(const std::string& line) const {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server_.Port()));
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  std::string bytes;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = line + "\r\n";
    // MSG_NOSIGNAL keeps a send to an already closed socket from raising SIGPIPE.
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    for (;;) {
      pollfd p{s, POLLIN, 0};
      // Reading ends after 1500 ms without data or when the server closes, so each call waits at
      // least that long on an open connection. A failed connect returns an empty string.
      if (poll(&p, 1, 1500) <= 0) break;
      char chunk[1024];
      const ssize_t n = recv(s, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<size_t>(n));
    }
  }
  close(s);
  return bytes;
}

bool TServerFixture::PortOpen(int number) {
  auto& ports = server_.Ports();
  // The table stays locked while the port is looked up and its state is read.
  auto lock = ports.Lock();
  auto* port = ports.Find(number);
  // A port number missing from the table counts as not open.
  return port && port->SerialPort().IsOpen();
}

size_t TServerFixture::SessionCount() { return server_.Sessions().List().size(); }

std::string Record(const std::string& data, int timeoutMs) {
  return fiscal::remote::CommandRecord(timeoutMs, TPrinterFrame::Encode(data));
}

}  // namespace net_testing
