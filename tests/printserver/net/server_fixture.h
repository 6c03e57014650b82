#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "fiscal/remote/print_server_client.h"
#include "printserver/net/server.h"
#include "support/scripted_printer.h"
#include "support/temp_dir.h"

namespace net_testing {

// A print server on a free loopback port, started from a settings file of the test's own.
class TServerFixture {
 public:
  explicit TServerFixture(const std::string& extraParams = "",
                          common::IClock& clock = common::SystemClock());
  ~TServerFixture();

  std::unique_ptr<fiscal::remote::TPrintServerClient> Connect() const;
  // Sends one line on a fresh raw socket and returns every byte until the server goes quiet.
  std::string RawExchange(const std::string& line) const;
  printserver::net::TServer& Server() { return server_; }
  // Whether the server's COMn is open now.
  bool PortOpen(int number);
  size_t SessionCount();

 private:
  testing_support::TTempDir dir_;
  printserver::net::TServer server_;
};

// COMMAND payload of one record: 4-byte time-out and the frame of the data, as hex text.
std::string Record(const std::string& data, int timeoutMs = 1000);

}  // namespace net_testing
