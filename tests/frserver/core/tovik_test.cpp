/*
 * Drives TTovik objects straight against a server core, with no transport between, with frsim on
 * COM1 and a scripted printer on another number. A client must call OpenPort before SendData
 * reaches a device. Clients that open the same number share one port entry, which keeps the first
 * baud rate and byte timeout. LockPort is advisory and outlives both ClosePort and the client
 * itself. A refused LockPort sets the description but leaves ResultCode as it was. The client rows
 * and port rows are checked after a Sync of the core's executor.
 */
#include "frserver/core/tovik.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/serial_device.h"
#include "support/scripted_printer.h"
#include "tovik_fixture.h"

namespace {

using frserver::core::TClientRow;
using frserver_testing::StatusRequestText;
using testing_support::Bytes;
using testing_support::TScriptedPrinter;

// Each test gets a fresh fixture: a manual clock, frsim on COM1, a server core, and the client and
// port rows that watch it.
class TovikTest : public ::testing::Test, public frserver_testing::TTovikFixture {};

TEST_F(TovikTest, SendDataBeforeAnyPortMemberSendsNothingAndSucceeds) {
  auto client = NewClient();
  // -5 is a value SendData must overwrite, so the check below shows that the call wrote 0 rather
  // than leaving the code alone.
  int32_t code = -5;
  EXPECT_EQ(client->SendData(1000, StatusRequestText(), code), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(client->ResultDescription(), "Ошибок нет");
  // Count is read while the port list's lock is held, as in every look into the list here;
  // SendData made no port entry.
  auto lock = core_.Ports().EnterLock();
  EXPECT_EQ(core_.Ports().Count(), 0u);
}

TEST_F(TovikTest, SendDataReturnsTheAnswerAsLowerCaseHexadecimal) {
  auto client = NewClient();
  ASSERT_EQ(client->OpenPort(kCom, 115200, 100), 0);
  EXPECT_EQ(client->ResultDescription(), "Ошибок нет");
  int32_t code = -5;
  const std::string answer = client->SendData(1000, StatusRequestText(), code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(client->ResultCode(), 0);
  // STX, length 13, command 10h, no error, operator 30 (1Eh).
  EXPECT_EQ(answer.substr(0, 10), "020d10001e");
  // The whole answer is 32 lower-case hexadecimal digits, that is 16 bytes, with no separators.
  EXPECT_TRUE(std::regex_match(answer, std::regex("[0-9a-f]{32}")));
}

TEST_F(TovikTest, SendDataTakesOnlyCompletePairsOfDigitsAndRefusesOthers) {
  TScriptedPrinter printer;
  // Number 7 is mapped to a scripted printer, so the exact bytes that pass can be checked.
  core_.PortMap().SetDevice(7, printer.Path());
  auto client = NewClient();
  ASSERT_EQ(client->OpenPort(7, 9600, 300), 0);
  int32_t code = 0;
  // "0G" holds a character that is not a hexadecimal digit, so the text is refused with -8 and
  // nothing reaches the device.
  EXPECT_EQ(client->SendData(1000, "0G", code), "");
  EXPECT_EQ(code, -8);
  EXPECT_EQ(client->ResultCode(), -8);
  EXPECT_EQ(client->ResultDescription(), "Неверный формат данных");

  const std::string frame = Bytes("02 03 01 02 03 03");
  const std::string answer = Bytes("02 02 01 00 03");
  // Run gets the exchanges in order, each a byte string the printer expects and the reply it
  // gives; the frame's reply is one byte followed by the answer.
  printer.Run({{Bytes("05"), Bytes("15")}, {frame, Bytes("06") + answer}, {Bytes("06"), ""}});
  // The unpaired last digit is dropped.
  EXPECT_EQ(client->SendData(1000, "020301020303F", code), "0202010003");
  EXPECT_EQ(code, 0);
  // The refused text sent nothing: the printer saw this exchange only.
  EXPECT_EQ(printer.Received(), printer.Expected());
}

TEST_F(TovikTest, ClientsShareAPortWithTheFirstBaudRateAndAnAdvisoryLock) {
  auto first = NewClient();
  auto second = NewClient();
  // Only the first client connects, so the lock description below carries its workstation, process
  // number and program.
  first->Connect(1234, "app.exe", "WS01");
  ASSERT_EQ(first->OpenPort(kCom, 115200, 100), 0);
  // The second OpenPort of the same number joins the existing port; its own 4800 and 20 are
  // ignored, as the next two checks show.
  ASSERT_EQ(second->OpenPort(kCom, 4800, 20), 0);
  EXPECT_EQ(Port().BaudRate(), 115200);
  EXPECT_EQ(Port().ByteTimeout(), 100u);

  int32_t code = 0;
  second->SendData(1000, "zz", code);  // gives the second client a result code of its own
  ASSERT_EQ(second->ResultCode(), -8);
  ASSERT_EQ(first->LockPort(kCom), 0);
  // -18 is the refusal for a port that another client has locked; the description names the owner
  // as workstation.process.'program'.
  EXPECT_EQ(second->LockPort(kCom), -18);
  EXPECT_EQ(second->ResultDescription(), "Порт заблокирован WS01.1234.'app.exe'");
  // The refused LockPort changed the description but left ResultCode at the -8 from the earlier
  // SendData.
  EXPECT_EQ(second->ResultCode(), -8);
  // UnlockPort by a client that does not hold the lock is refused with the same code.
  EXPECT_EQ(second->UnlockPort(), -18);

  // The lock does not keep the other client from the printer, nor does a close by the owner.
  first->ClosePort();
  EXPECT_EQ(second->SendData(1000, StatusRequestText(), code).substr(0, 4), "020d");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(second->ResultCode(), 0);

  // The lock survived the owner's ClosePort, so the owner can still free it, and after that the
  // second client gets it.
  EXPECT_EQ(first->UnlockPort(), 0);
  EXPECT_EQ(second->LockPort(kCom), 0);
}

TEST_F(TovikTest, ALockTakenBeforeConnectCarriesNoOwnerData) {
  auto first = NewClient();
  auto second = NewClient();
  ASSERT_EQ(first->LockPort(kCom), 0);
  EXPECT_EQ(second->LockPort(kCom), -18);
  // With no Connect the owner fields are empty, zero and empty, which gives ".0.''".
  EXPECT_EQ(second->ResultDescription(), "Порт заблокирован .0.''");
}

TEST_F(TovikTest, OpeningAnotherPortNumberLetsThePreviousPortGo) {
  // Number 2 points at a path with no device, so opening it fails with -2.
  core_.PortMap().SetDevice(2, "/dev/no-such-tty");
  auto client = NewClient();
  ASSERT_EQ(client->OpenPort(kCom, 115200, 100), 0);
  EXPECT_EQ(client->OpenPort(2, 115200, 100), -2);
  EXPECT_EQ(client->ResultCode(), -2);
  EXPECT_EQ(client->ResultDescription(), "СOM порт не доступен");
  {
    auto lock = core_.Ports().EnterLock();
    // COM1's entry is gone because this client was its only holder; the one entry left belongs to
    // number 2, even though its device never opened.
    EXPECT_EQ(core_.Ports().FindByNumber(kCom), nullptr);
    ASSERT_EQ(core_.Ports().Count(), 1u);
  }
  // Its device was closed with it.
  platform::TSerialDevice device(printer_.Path());
}

TEST_F(TovikTest, ADeviceHeldByAnotherProgramIsBusy) {
  // The device is opened here before any client opens it, so the client's open finds it busy and
  // returns -3.
  platform::TSerialDevice other(printer_.Path());
  auto client = NewClient();
  EXPECT_EQ(client->OpenPort(kCom, 115200, 100), -3);
  EXPECT_EQ(client->ResultDescription(), "СOM порт занят другим приложением");
  // The port entry exists even though its device did not open.
  EXPECT_FALSE(Port().DeviceOpen());
}

TEST_F(TovikTest, AdministrativeUnlocksFreeLocksAndCreateNoPort) {
  auto owner = NewClient();
  auto admin = NewClient();
  ASSERT_EQ(owner->LockPort(kCom), 0);
  // Number 9 was never used; the administrative unlock still answers 0 and makes no entry for it.
  EXPECT_EQ(admin->AdminUnlockPort(9), 0);
  {
    auto lock = core_.Ports().EnterLock();
    EXPECT_EQ(core_.Ports().Count(), 1u);
  }
  // The unlock of number 9 leaves the owner's lock on COM1 untouched.
  EXPECT_TRUE(Port().LockState().locked);
  EXPECT_EQ(admin->AdminUnlockPort(kCom), 0);
  EXPECT_FALSE(Port().LockState().locked);
  ASSERT_EQ(owner->LockPort(kCom), 0);
  // AdminUnlockPorts frees the re-taken lock as well, without naming a port.
  EXPECT_EQ(admin->AdminUnlockPorts(), 0);
  EXPECT_FALSE(Port().LockState().locked);
}

TEST_F(TovikTest, AClientThatGoesAwayClosesTheDeviceButKeepsItsLock) {
  auto owner = NewClient();
  auto other = NewClient();
  ASSERT_EQ(other->OpenPort(kCom, 115200, 100), 0);
  ASSERT_EQ(owner->OpenPort(kCom, 115200, 100), 0);
  ASSERT_EQ(owner->LockPort(kCom), 0);
  // Both clients opened COM1 before the owner locked it; the owner object is then destroyed
  // without a ClosePort.
  owner.reset();
  // The device closes when the owner goes, even though the other client had opened the port too.
  EXPECT_FALSE(Port().DeviceOpen());
  // The lock outlives its owner, so the remaining client is still refused.
  EXPECT_EQ(other->LockPort(kCom), -18);
}

TEST_F(TovikTest, ComputerNameAndFileVersion) {
  auto client = NewClient();
  // The computer name is checked only for a length of at most 15 characters; the version must be
  // four numbers separated by dots.
  EXPECT_LE(client->GetComputerName().size(), 15u);
  EXPECT_TRUE(std::regex_match(client->FileVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
}

TEST_F(TovikTest, TheClientRowsFollowConnectAndRemovalWithoutRenumbering) {
  const auto& rows = rows_;
  auto silent = NewClient();  // never connects
  auto first = NewClient();
  auto second = NewClient();
  auto third = NewClient();
  first->Connect(11, "a.exe", "WS01");
  second->Connect(22, "b.exe", "WS02");
  second->Connect(23, "b2.exe", "WS02");  // a second Connect adds no row
  third->Connect(33, "c.exe", "WS03");
  // The rows are read only after a Sync of the core's executor, as every check of the rows in
  // these tests does.
  core_.Executor().Sync();
  // There are three rows: the client that never called Connect has none, and the second client's
  // repeated Connect added none.
  ASSERT_EQ(rows.Rows().size(), 3u);
  // The row shows what the client said when the row was made, which may be either Connect.
  EXPECT_EQ(rows.Rows()[1].caption, "2");
  EXPECT_EQ(rows.Rows()[1].clientNumber, second->ClientNumber());
  // The fields run caption, workstation, process number, program, then the client number.
  EXPECT_EQ(rows.Rows()[2], (TClientRow{"3", "WS03", "33", "c.exe", third->ClientNumber()}));

  second.reset();
  silent.reset();
  // The silent client never had a row, so only the second client's row goes away.
  core_.Executor().Sync();
  ASSERT_EQ(rows.Rows().size(), 2u);
  EXPECT_EQ(rows.Rows()[0].caption, "1");
  // Captions are kept on removal, so the gap between 1 and 3 stays until Refresh.
  EXPECT_EQ(rows.Rows()[1].caption, "3");
  EXPECT_EQ(rows.ClientCount(), 2u);
  rows_.Refresh();
  // Refresh renumbers the captions, and the third client's row becomes "2".
  EXPECT_EQ(rows.Rows()[1], (TClientRow{"2", "WS03", "33", "c.exe", third->ClientNumber()}));
}

TEST_F(TovikTest, ThePortRowsShowEachPortItsLockAndItsOwner) {
  using frserver::core::TPortRow;
  // Number 2 is mapped to the same frsim path, so COM 2 gets an entry of its own.
  core_.PortMap().SetDevice(2, printer_.Path());
  auto first = NewClient();
  auto second = NewClient();
  first->Connect(1234, "app.exe", "WS01");
  ASSERT_EQ(first->LockPort(kCom), 0);
  // LockPort alone makes the port entry; neither client opened a device.
  ASSERT_EQ(second->LockPort(2), 0);
  core_.Executor().Sync();
  const int32_t com1 = Port(kCom).PortId();
  const int32_t com2 = Port(2).PortId();
  // A port row holds the caption, the lock state text, the owner's workstation, process number and
  // program, the port id and a locked flag; COM 2's owner never connected, so its fields are empty
  // with a "0".
  EXPECT_EQ(portRows_.Rows(),
            (std::vector<TPortRow>{{"COM 1", "занят", "WS01", "1234", "app.exe", com1, true},
                                   {"COM 2", "занят", "", "0", "", com2, true}}));
  first->AdminUnlockPort(kCom);
  second.reset();  // the last holder of COM 2
  core_.Executor().Sync();
  // COM 2's row went with its last holder, and COM 1 shows free with empty owner fields after the
  // administrative unlock.
  EXPECT_EQ(portRows_.Rows(),
            (std::vector<TPortRow>{{"COM 1", "свободен", "", "", "", com1, false}}));
  portRows_.Refresh();
  // Refresh rebuilds the same single row.
  EXPECT_EQ(portRows_.Rows().size(), 1u);
}

}  // namespace
