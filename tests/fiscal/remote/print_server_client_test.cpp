// The client of the print server's line protocol against a peer that is something else.
#include "fiscal/remote/print_server_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// A one-connection TCP peer on loopback that answers any line with the given bytes.
class TOneShotPeer {
 public:
  // Binds to port 0 on loopback so the kernel picks a free port, then reads the chosen port back
  // with getsockname for Port(). The backlog of 1 matches the single connection this peer serves.
  explicit TOneShotPeer(std::string answer) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_, 1);
    socklen_t length = sizeof address;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread accepts one connection and waits for one recv of up to 256 bytes. Only if
    // something arrived does it send the whole answer, and then it closes. MSG_NOSIGNAL stops a
    // send to a client that already left from raising SIGPIPE in the test process.
    thread_ = std::jthread([this, answer] {
      const int client = accept(listen_, nullptr, nullptr);
      char line[256];
      if (client >= 0 && recv(client, line, sizeof line, 0) > 0) {
        send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
      if (client >= 0) close(client);
    });
  }
  // Joining first means the destructor waits until the thread's blocking accept has had a client,
  // so every test must connect once. The listening socket is closed only after that.
  ~TOneShotPeer() {
    thread_.join();
    close(listen_);
  }
  int Port() const { return port_; }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

TEST(PrintServerClient, RepliesAreReadByTheirCodeAndLines) {
  // Both reply lines carry code 300, and the expected lines lose the code, its separator ('-' in
  // the first, a space in the second) and the CRLF.
  TOneShotPeer peer("300-COM1\r\n300 COM3\r\n");
  fiscal::remote::TPrintServerClient client("127.0.0.1", peer.Port(), 5000);
  const auto reply = client.Request("GETPORTNAMES");
  EXPECT_EQ(reply.code, 300);
  EXPECT_EQ(reply.lines, (std::vector<std::string>{"COM1", "COM3"}));
}

TEST(PrintServerClient, ALineThatIsNoReplyIsAnErrorNotCodeZero) {
  // Three lines that are not replies: an HTTP status line, a code of only two digits, and a code
  // followed directly by a letter. Each must raise EClientError with the fixed prefix instead of
  // parsing as some code.
  for (const char* answer : {"HTTP/1.1 400 Bad Request\r\n", "30\r\n", "300x\r\n"}) {
    TOneShotPeer peer(answer);
    fiscal::remote::TPrintServerClient client("127.0.0.1", peer.Port(), 5000);
    try {
      client.Request("GETVERSION");
      ADD_FAILURE() << "no error for " << answer;
    } catch (const fiscal::remote::EClientError& error) {
      // rfind with position 0 checks only for the prefix; the rest of the message may name the
      // offending line.
      EXPECT_EQ(std::string(error.what()).rfind("Not a print server reply: ", 0), 0u)
          << error.what();
    }
  }
}

TEST(PrintServerClient, NoServerIsAnErrorNamingTheAddress) {
  int port = 0;
  {
    // The empty answer still lets the thread take the line sent below and close. Leaving the block
    // then closes the listening socket, so the saved port refuses the next connection.
    TOneShotPeer closedSoon("");
    port = closedSoon.Port();
    fiscal::remote::TPrintServerClient client("127.0.0.1", port, 5000);
    client.SendLine("x");
  }
  try {
    // Connecting happens in the constructor, so the refusal is thrown here, with host:port and the
    // system's error text.
    fiscal::remote::TPrintServerClient client("127.0.0.1", port, 5000);
    ADD_FAILURE() << "connected to a closed port";
  } catch (const fiscal::remote::EClientError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
  }
}

}  // namespace
