/*
 * Gives the transport tests a started server and a raw wire client. The fixture writes a
 * configuration into its temporary directory that names frsim's path as COM1. It then builds and
 * starts the server on the shared manual clock, with the fixture's local socket path and
 * inactivity check interval. TRawClient connects over a local or TCP socket, sends encoded call
 * blocks and reads result blocks from a buffer that keeps any bytes past the last block. Create
 * and Invoke each wrap one call and throw when no block of their action comes back.
 */
#include "server_fixture.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace frserver_testing {

using fiscal::remote::TBlock;
using fiscal::remote::TValue;

namespace {

// frsim runs on the fixture's clock and spends no time on each printed line.
emulator::TFrsimOptions PrinterOptions(common::IClock& clock) {
  emulator::TFrsimOptions options;
  options.lineTimeMs = 0;
  options.clock = &clock;
  return options;
}

}  // namespace

// printer_ is built from the clock before the body runs because the configuration names its path;
// dir_ comes first among the members, so ConfigPath is usable here.
TServerFixture::TServerFixture(const std::string& extraParams) : printer_(PrinterOptions(clock_)) {
  // TCPPort=0 leaves the choice of port to the server, which the tests read back through TcpPort;
  // extraParams goes into [Params], before the [Ports] section.
  std::ofstream(ConfigPath()) << "[Params]\nTCPPort=0\nTCPEnabled=1\n"
                              << extraParams << "[Ports]\nCOM" << kCom << "=" << printer_.Path()
                              << "\n";
  frserver::transport::TTovikServerOptions options;
  options.configPath = ConfigPath();
  options.socketPath = SocketPath();
  options.connection.checkIntervalMs = kInactivityCheckMs;
  server_ = std::make_unique<frserver::transport::TTovikServer>(clock_, options);
  server_->Start();
}

bool TServerFixture::WaitForObjects(size_t count) {
  // Polls up to 300 times with 10 ms sleeps, about 3 s in all, and stops as soon as the count
  // matches.
  for (int i = 0; i < 300 && server_->Objects().Count() != count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A final check after the loop gives the answer, so a count reached during the last sleep still
  // counts.
  return server_->Objects().Count() == count;
}

std::string Data(const std::vector<TValue>& values) {
  std::string data;
  // The values are encoded one after another with no count in front; callers that need a count add
  // it as a value.
  for (const auto& value : values) fiscal::remote::WriteValue(data, value);
  return data;
}

TRawClient::TRawClient(const std::filesystem::path& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Each constructor throws when connect fails, so a constructed client has a connected socket.
  if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("connect failed");
  }
}

TRawClient::TRawClient(const std::string& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // The host must be a numeric IPv4 address, since inet_pton reads it that way.
  inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("connect failed");
  }
}

TRawClient::~TRawClient() { Close(); }

void TRawClient::Close() {
  // Setting the socket to -1 after closing lets Close run again, from a test and then from the
  // destructor, without a second close.
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
}

void TRawClient::SendBytes(const std::string& bytes) {
  // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE; a
  // short send throws as well.
  if (send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("send failed");
  }
}

void TRawClient::SendCall(uint8_t action, const std::string& data) {
  // The true flag marks the block as a call; the server's answers come back with it false.
  SendBytes(fiscal::remote::EncodeBlock({true, action, data}));
}

std::optional<TBlock> TRawClient::ReadBlock(int timeoutMs) {
  for (;;) {
    // A block left in the buffer by an earlier read is returned first, without waiting on the
    // socket.
    if (auto block = fiscal::remote::TakeBlock(buffer_)) return block;
    pollfd p{socket_, POLLIN, 0};
    // A timeout or a poll error gives no block; timeoutMs applies to each wait, so a block that
    // arrives in pieces may take longer in all.
    if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
    // A recv of 0 means the server closed the connection.
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

bool TRawClient::ClosedByServer(int timeoutMs) {
  pollfd p{socket_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char byte;
  // A readable socket that then gives 0 or less counts as closed; a byte that arrives instead
  // counts as open, and that byte is used up.
  return recv(socket_, &byte, 1, 0) <= 0;
}

int32_t TRawClient::Create() {
  // Asks for a TovikLib.Tovik object; the first integer of the answer is its handle.
  SendCall(fiscal::remote::kActionCreateObject, Data({TValue::String("TovikLib.Tovik")}));
  const auto block = ReadBlock();
  if (!block || block->action != fiscal::remote::kActionCreateObject) {
    throw std::runtime_error("create failed");
  }
  return fiscal::remote::TWireReader(block->data).ReadInteger();
}

fiscal::remote::TWireReader TRawClient::Invoke(int32_t handle, int32_t dispid, int32_t kind,
                                               const std::vector<TValue>& args) {
  // The invoke data is handle, member id, kind and argument count, then the arguments themselves.
  std::vector<TValue> values = {TValue::Integer(handle), TValue::Integer(dispid),
                                TValue::Integer(kind),
                                TValue::Integer(static_cast<int32_t>(args.size()))};
  values.insert(values.end(), args.begin(), args.end());
  SendCall(fiscal::remote::kActionInvoke, Data(values));
  const auto block = ReadBlock();
  if (!block || block->action != fiscal::remote::kActionInvoke) {
    throw std::runtime_error("invoke failed");
  }
  last_ = block->data;
  // The reader is built over the member last_ and not over block, which ends with this call.
  return fiscal::remote::TWireReader(last_);
}

}  // namespace frserver_testing
