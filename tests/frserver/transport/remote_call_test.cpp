/*
 * Drives the TovikLib.Tovik server through its started transport, using library clients over the
 * local socket and TCP, and a raw client that writes call blocks by hand. A raw call names an
 * object handle from Create, a member id, a kind and the arguments, and gets back a block whose
 * data is read with TWireReader. A failed call comes back as an error block on a connection that
 * stays open. A block that is not a call, or is too long, closes the connection and frees its
 * objects. The objects of a vanished or silent connection are freed as well.
 */
#include <gtest/gtest.h>

#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "fiscal/remote/tovik_client.h"
#include "server_fixture.h"

namespace {

using fiscal::remote::TTovikClient;
using fiscal::remote::TValue;
using frserver_testing::Data;
using frserver_testing::TRawClient;

// The request bytes are framed for the printer and turned into the hexadecimal text that SendData
// takes.
const std::string kStatusRequest = fiscal::protocol::StrToHexText(
    fiscal::protocol::TPrinterFrame::Encode(std::string("\x10\x1E\x00\x00\x00", 5)));

class RemoteCallTest : public ::testing::Test, public frserver_testing::TServerFixture {};

TEST_F(RemoteCallTest, ClientsOverTheLocalSocketAndTcpShareAPortAndItsLock) {
  TTovikClient local(fiscal::remote::TLocalSocket{SocketPath()});
  TTovikClient remote("127.0.0.1", server_->TcpPort());
  ASSERT_EQ(local.Connect(1234, "app.exe", "WS01"), 0);
  ASSERT_EQ(local.OpenPort(kCom, 115200, 100), 0);
  // The local client connects, opens COM1 and locks it, so its owner data is what the TCP client
  // sees.
  ASSERT_EQ(local.LockPort(kCom), 0);

  EXPECT_EQ(remote.LockPort(kCom), -18);
  EXPECT_EQ(remote.ResultDescription(), "Порт заблокирован WS01.1234.'app.exe'");
  // The refused LockPort leaves the remote client's ResultCode at 0.
  EXPECT_EQ(remote.ResultCode(), 0);
  // The lock is advisory: the other client's exchange goes through.
  int32_t code = -5;
  const std::string answer = remote.SendData(1000, kStatusRequest, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(answer.substr(0, 8), "020d1000");
  EXPECT_EQ(remote.ResultDescription(), "Ошибок нет");
  EXPECT_LE(remote.GetComputerName().size(), 15u);
  EXPECT_FALSE(remote.FileVersion().empty());
  // Each library client holds one server object on its own connection.
  EXPECT_EQ(server_->Objects().Count(), 2u);
}

TEST_F(RemoteCallTest, FailuresAnswerWithAnErrorBlockAndTheConnectionGoesOn) {
  TRawClient client(SocketPath());
  // Create answers with the object handle that the cases below name.
  const int32_t handle = client.Create();
  struct TCase {
    uint8_t action;
    std::string data;
    std::string text;
  };
  // Each case is an action, its data and the text the error block must carry; action 2 invokes
  // with handle, member id, kind, argument count and then the arguments, so a count of 3 followed
  // by one value runs off the end, and action 3 looks up a name.
  const std::vector<TCase> cases = {
      {4, Data({TValue::String("Scripting.FileSystemObject")}),
       "Class not registered: Scripting.FileSystemObject"},
      {7, "", "Invalid action received: 7"},
      {2,
       Data({TValue::Integer(handle + 5), TValue::Integer(2), TValue::Integer(1),
             TValue::Integer(0)}),
       "Unknown object handle " + std::to_string(handle + 5)},
      {2,
       Data({TValue::Integer(handle), TValue::Integer(99), TValue::Integer(1), TValue::Integer(0)}),
       "Unknown member id 99"},
      {2,
       Data({TValue::Integer(handle), TValue::Integer(4), TValue::Integer(1), TValue::Integer(1),
             TValue::String("1")}),
       "Argument 1 of LockPort has the wrong type"},
      {2,
       Data({TValue::Integer(handle), TValue::Integer(1), TValue::Integer(1), TValue::Integer(3),
             TValue::Integer(1)}),
       "Data block ends inside a value"},
      {3, Data({TValue::Integer(handle), TValue::String("Print")}), "Unknown name: Print"},
  };
  for (const auto& c : cases) {
    client.SendCall(c.action, c.data);
    const auto block = client.ReadBlock();
    ASSERT_TRUE(block) << c.text;
    // An error answer is a result block, not a call, with the error action and the text as its
    // first string.
    EXPECT_FALSE(block->call);
    EXPECT_EQ(block->action, fiscal::remote::kActionError);
    EXPECT_EQ(fiscal::remote::TWireReader(block->data).ReadString(), c.text);
  }
  // Names match in any letter case; the list of servers names the one class.
  client.SendCall(3, Data({TValue::Integer(handle), TValue::String("sEnDdAtA")}));
  const auto id = client.ReadBlock();
  // The name lookup answers 5 for SendData whatever the letter case, and 5 is the id the next test
  // uses for SendData.
  EXPECT_EQ(fiscal::remote::TWireReader(id->data).ReadInteger(), 5);
  // Action 16 asks for the list of servers: a count, then each class name.
  client.SendCall(16, "");
  const auto list = client.ReadBlock();
  fiscal::remote::TWireReader servers(list->data);
  EXPECT_EQ(servers.ReadInteger(), 1);
  EXPECT_EQ(servers.ReadString(), "TovikLib.Tovik");
  // The failed calls left the one created object in place.
  EXPECT_EQ(server_->Objects().Count(), 1u);
}

TEST_F(RemoteCallTest, SendDataReturnsItsResultCodeThroughTheReferenceArgument) {
  TRawClient client(SocketPath());
  const int32_t handle = client.Create();
  // Member 1, called as a method with OpenPort's arguments, opens COM1 so that SendData reaches
  // the check of its text.
  client.Invoke(handle, 1, 1,
                {TValue::Integer(kCom), TValue::Integer(115200), TValue::Integer(100)});
  auto reader = client.Invoke(
      handle, 5, 1, {TValue::Integer(1000), TValue::String("0G"), TValue::Integer(7, true)});
  EXPECT_EQ(reader.ReadInteger(), 0);  // the call itself succeeded
  EXPECT_EQ(reader.ReadValue(), TValue::String(""));
  // -8 comes back, still marked as a reference, in place of the 7.
  EXPECT_EQ(reader.ReadValue(), TValue::Integer(-8, true));
  EXPECT_TRUE(reader.AtEnd());
  // A member read as a property that is a method is refused; a caller that passes both kinds
  // gets either.
  client.SendCall(2, Data({TValue::Integer(handle), TValue::Integer(2), TValue::Integer(2),
                           TValue::Integer(0)}));
  // Member 2 asked for as a property read, kind 2, is a method, so an error block comes back.
  EXPECT_EQ(client.ReadBlock()->action, fiscal::remote::kActionError);
  // Kind 3 allows either kind, so member 3 answers with status 0 and the -8 left by the refused
  // SendData.
  auto resultCode = client.Invoke(handle, 3, 3, {});
  EXPECT_EQ(resultCode.ReadInteger(), 0);
  EXPECT_EQ(resultCode.ReadInteger(), -8);
}

// A named byte string that is sent raw after Create; the name becomes the test's suffix.
struct TClosingCase {
  const char* name;
  std::string bytes;
};

class ClosingTest : public RemoteCallTest, public ::testing::WithParamInterface<TClosingCase> {};

TEST_P(ClosingTest, ABlockThatIsNoCallOrTooLongEndsTheConnectionAndFreesItsObjects) {
  TRawClient client("127.0.0.1", server_->TcpPort());
  client.Create();
  // Neither header is a well-formed call, as the case names say, so the server closes the
  // connection instead of answering.
  client.SendBytes(GetParam().bytes);
  EXPECT_TRUE(client.ClosedByServer());
  // Closing the connection frees the object that Create made.
  EXPECT_TRUE(WaitForNoObjects());
  // The server goes on serving others.
  TTovikClient other(fiscal::remote::TLocalSocket{SocketPath()});
  // A new connection on the local socket is still served.
  EXPECT_EQ(other.AdminUnlockPorts(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tovik, ClosingTest,
    ::testing::Values(
        TClosingCase{"BadSignature", std::string("\x04\xDC\x00\x00\x00\x00\x00\x00", 8)},
        TClosingCase{"OversizedLength", std::string("\x02\xDA\x00\x00\x01\x00\x40\x00", 8)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemoteCallTest, AClientThatVanishesLeavesTheListButItsLockStays) {
  // Another client holds the port too, so it outlives the vanishing one.
  TTovikClient other(fiscal::remote::TLocalSocket{SocketPath()});
  ASSERT_EQ(other.OpenPort(kCom, 115200, 100), 0);
  {
    TRawClient vanishing("127.0.0.1", server_->TcpPort());
    const int32_t handle = vanishing.Create();
    // Member 15 takes Connect's arguments, so the lock below is owned by WS07, process 77,
    // pos.exe.
    vanishing.Invoke(handle, 15, 1,
                     {TValue::Integer(77), TValue::String("pos.exe"), TValue::String("WS07")});
    vanishing.Invoke(handle, 1, 1,
                     {TValue::Integer(kCom), TValue::Integer(115200), TValue::Integer(100)});
    // Member 4 is LockPort on COM1, and 0 means the lock was taken.
    EXPECT_EQ(vanishing.Invoke(handle, 4, 1, {TValue::Integer(kCom)}).ReadInteger(), 0);
    {
      auto lock = server_->Core().Clients().EnterLock();
      EXPECT_EQ(server_->Core().Clients().Count(), 1u);
    }
  }  // gone without freeing its object
  // Once the socket closes, the server drops the vanished object and keeps the one that belongs to
  // the other client.
  ASSERT_TRUE(WaitForObjects(1));
  {
    auto lock = server_->Core().Clients().EnterLock();
    // The vanished object's client entry went with it.
    EXPECT_EQ(server_->Core().Clients().Count(), 0u);
  }
  EXPECT_EQ(other.LockPort(kCom), -18);
  // The lock keeps the vanished owner's data.
  EXPECT_EQ(other.ResultDescription(), "Порт заблокирован WS07.77.'pos.exe'");
}

TEST_F(RemoteCallTest, AConnectionSilentForMoreThanTheInactivityLimitIsClosed) {
  TRawClient client("127.0.0.1", server_->TcpPort());
  client.Create();
  // 100 minutes, 6,000,000 ms, is exactly the limit and not over it, so the connection stays open
  // while ClosedByServer waits 5 × 20 = 100 ms.
  clock_.Advance(100 * 60 * 1000);
  EXPECT_FALSE(client.ClosedByServer(5 * kInactivityCheckMs));
  // One more millisecond takes the connection past the limit, and it is closed.
  clock_.Advance(1);
  EXPECT_TRUE(client.ClosedByServer());
  EXPECT_TRUE(WaitForNoObjects());
}

}  // namespace
