/*
 * Pins the byte layout of each typed device operation: the exact request it sends, how it decodes
 * the answer data, and the debug line it logs. RunTable drives a table of TLayout rows over the
 * replay link. For each row it queues an answer whose code is taken from the row's request, with
 * result 0 and the row's answer bytes, then compares the single request sent, the returned value
 * and the last device log line. Further tests cover the minimum answer lengths, the order in which
 * register sums read their registers, commands that return a nonzero result code instead of
 * throwing, operations that send nothing, and calls passed straight to the link. A final test
 * sends one Sale through the serial link and a pseudo-terminal, handshake included.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"
#include "replay_connection.h"
#include "support/log_capture.h"
#include "support/scripted_printer.h"

namespace {

using namespace fiscal::device;
using namespace fiscal::protocol;
using testing_support::Bytes;
using testing_support::TReplayConnection;

// This is the little-endian form of the password SetUp sets, and every request with a password
// carries it after the code.
const std::string kPw = Bytes("1E 00 00 00");  // password 30

std::string Zeros(size_t count) { return std::string(count, '\0'); }
std::string Repeat(char c, size_t count) { return std::string(count, c); }

// One typed operation: what it sends, what the printer answers after the code and the result
// byte, what the operation makes of the answer, and its debug line.
struct TLayout {
  // Shown by SCOPED_TRACE, so a failure names its row.
  const char* name;
  // Performs the operation and renders its result as text; rows without a result return an empty
  // string.
  std::function<std::string(TFiscalPrinterDevice&)> run;
  // The whole command data sent: code first, without STX, length or checksum.
  std::string request;
  std::string answer;
  std::string result;
  // The expected log text without its "[DEBUG] " prefix.
  std::string log;
};

class RequestLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { device_.SetPassword(30); }

  void RunTable(const std::vector<TLayout>& table) {
    for (const TLayout& row : table) {
      SCOPED_TRACE(row.name);
      // Clearing the frames means the check below sees only this row's request, so it can insist
      // on exactly one.
      link_->frames.clear();
      // The answer repeats the request's code byte and uses result 00, so no row fails on a
      // mismatched code or a nonzero result.
      link_->Answer(row.request.substr(0, 1) + Bytes("00") + row.answer);
      EXPECT_EQ(row.run(device_), row.result);
      ASSERT_EQ(link_->Requests().size(), 1u);
      // Comparing hex strings makes a mismatch readable byte by byte.
      EXPECT_EQ(StrToHex(link_->Requests()[0]), StrToHex(row.request));
      EXPECT_EQ(LastDeviceLine(), "[DEBUG] " + row.log);
    }
  }

  // Returns the last line with the TFiscalPrinterDevice debug prefix, or an empty string if none
  // was logged.
  std::string LastDeviceLine() const {
    std::string last;
    for (const auto& line : log_.Lines()) {
      if (line.rfind("[DEBUG] TFiscalPrinterDevice.", 0) == 0) last = line;
    }
    return last;
  }

  testing_support::TLogCapture log_;
  std::shared_ptr<TReplayConnection> link_ = std::make_shared<TReplayConnection>();
  // The print width is 40 until a model is detected.
  TFiscalPrinterDevice device_{link_};
};

TEST_F(RequestLayoutTest, RequestsAnswersAndLogLines) {
  // Its request bytes are 1000 → E8 03 00 00 00 and 12345 → 39 30 00 00 00, each in 5 bytes, then
  // 01 01 02 03 04 and "Milk" padded to 40.
  const TPriceReg milk{1000, 12345, 1, 1, 2, 3, 4, "Milk"};
  const TAmountOperation discount{500, 9, 1, 0, 0, 0, "Off"};
  // The 10000 becomes 10 27 00 00 00; the text "Thanks" is padded to 40 at the end of the request.
  const TCloseReceiptParams close{10000, 0, 0, 1, 5, 0, 0, 0, 0, "Thanks"};
  const TSlipDiscount slipDiscount{1, 2, 300, {1, 2, 3, 4, 5}, "D"};
  const std::string slipBlock = Bytes("01 02 03 04 05 06 07 08 09 0A 0B 0C");
  const std::string docBlock = Repeat('\x11', 21);
  const std::string none;

  const std::vector<TLayout> table = {
      // Texts: Windows-1251, cut to the print width, zero-padded; an empty line is one blank.
      {"PrintString empty",
       [](auto& d) {
         // An empty text is sent as one space, 0x20, followed by 39 zeros: the usual 40 bytes.
         d.PrintString(2, "");
         return std::string();
       },
       Bytes("17") + kPw + Bytes("02 20") + Zeros(39), none, none,
       "TFiscalPrinterDevice.PrintString(2,'')"},
      {"PrintString Russian",
       [](auto& d) {
         // Six Windows-1251 bytes plus 34 zeros fill the 40-byte field.
         d.PrintString(2, "Привет");
         return std::string();
       },
       Bytes("17") + kPw + Bytes("02 CF F0 E8 E2 E5 F2") + Zeros(34), none, none,
       "TFiscalPrinterDevice.PrintString(2,'Привет')"},
      {"PrintStringFont cut to 40",
       [](auto& d) {
         // The request keeps 40 of the 45 characters, while the log shows all 45, in double quotes
         // unlike PrintString.
         d.PrintStringFont(1, 3, Repeat('A', 45));
         return std::string();
       },
       Bytes("2F") + kPw + Bytes("01 03") + Repeat('A', 40), none, none,
       "TFiscalPrinterDevice.PrintStringFont(1,3, \"" + Repeat('A', 45) + "\")"},
      {"PrintBoldString t20",
       [](auto& d) { return std::to_string(d.PrintBoldString(2, Repeat('B', 25))); },
       Bytes("12") + kPw + Bytes("02") + Repeat('B', 20), Bytes("01 02 03 04 07"), "7",
       "TFiscalPrinterDevice.PrintBoldString(2,'" + Repeat('B', 25) + "')"},
      {"PrintDocHeader t30",
       [](auto& d) {
         // "Doc" is padded to 30 bytes, and 258 is written as 02 01. The bold row before it sends
         // 20 bytes, half of 40, and with its five-byte answer returns 7, the last byte.
         d.PrintDocHeader("Doc", 258);
         return std::string();
       },
       Bytes("18") + kPw + "Doc" + Zeros(27) + Bytes("02 01"), none, none,
       "TFiscalPrinterDevice.PrintDocHeader('Doc', 258)"},
      // Receipt records.
      {"Sale", [&](auto& d) { return std::to_string(d.Sale(milk)); },
       Bytes("80") + kPw + Bytes("E8 03 00 00 00 39 30 00 00 00 01 01 02 03 04") + "Milk" +
           Zeros(36),
       Bytes("05"), "5", "TFiscalPrinterDevice.Sale"},
      {"ReceiptClose", [&](auto& d) { return StrToHex(d.ReceiptClose(close)); },
       Bytes("85") + kPw + Bytes("10 27 00 00 00") + Zeros(10) + Bytes("01 00 00 00 00 05 00") +
           Zeros(4) + "Thanks" + Zeros(34),
       Bytes("01 02 03 04 05 06 07 08 09 0A 0B"), "01 02 03 04 05 06 07 08 09",
       "TFiscalPrinterDevice.ReceiptClose"},
      {"ReceiptDiscount leaves out the department",
       [&](auto& d) { return std::to_string(d.ReceiptDiscount(discount)); },
       Bytes("86") + kPw + Bytes("F4 01 00 00 00 01 00 00 00") + "Off" + Zeros(37), Bytes("00"),
       "0", "TFiscalPrinterDevice.ReceiptDiscount"},
      {"CashIn i5",
       [](auto& d) {
         // 12345678901 is 0x02DFDC1C35, written in 5 bytes as 35 1C DC DF 02. The answer bytes
         // yield no result.
         d.CashIn(12345678901);
         return std::string();
       },
       Bytes("50") + kPw + Bytes("35 1C DC DF 02"), Bytes("01 02 00"), none,
       "TFiscalPrinterDevice.CashIn(12345678901)"},
      {"GetSubtotal", [](auto& d) { return std::to_string(d.GetSubtotal()); }, Bytes("89") + kPw,
       Bytes("1E 10 27 00 00 00"), "10000", "TFiscalPrinterDevice.GetSubtotal"},
      // Opaque slip blocks go out as they are.
      {"SlipDiscount",
       [&](auto& d) { return std::to_string(d.SlipDiscount(slipBlock, slipDiscount)); },
       Bytes("74") + kPw + slipBlock + Bytes("01 02 2C 01 00 00 00 01 02 03 04 05") + "D" +
           Zeros(39),
       Bytes("03"), "3", "TFiscalPrinterDevice.SlipDiscount"},
      {"OpenSlipDoc", [&](auto& d) { return StrToHex(d.OpenSlipDoc(docBlock)); },
       Bytes("70") + kPw + docBlock, Bytes("AA BB CC DD"), "AA BB CC",
       "TFiscalPrinterDevice.OpenSlipDoc"},
      // Dates and times.
      {"SetDate",
       [](auto& d) {
         // Each date is day, month and year minus 2000, one byte each: 31, 12, 25 becomes 1F 0C
         // 19.
         d.SetDate({31, 12, 2025});
         return std::string();
       },
       Bytes("22") + kPw + Bytes("1F 0C 19"), none, none,
       "TFiscalPrinterDevice.SetDate(31.12.2025)"},
      {"SetTime",
       [](auto& d) {
         // Hours, minutes and seconds take one byte each.
         d.SetTime({9, 5, 7});
         return std::string();
       },
       Bytes("21") + kPw + Bytes("09 05 07"), none, none, "TFiscalPrinterDevice.SetTime(09:05:07)"},
      {"ConfirmDate",
       [](auto& d) {
         // 2030 becomes 30, which is 0x1E.
         d.ConfirmDate({1, 2, 2030});
         return std::string();
       },
       Bytes("23") + kPw + Bytes("01 02 1E"), none, none,
       "TFiscalPrinterDevice.ConfirmDate(01.02.2030)"},
      {"ReportOnDateRange by dates",
       [](auto& d) {
         // Report type 1, then both dates as day, month, year-2000. The result keeps 10 of the 11
         // answer bytes.
         return StrToHex(d.ReportOnDateRange(1, {1, 1, 2024}, {31, 1, 2024}));
       },
       Bytes("66") + kPw + Bytes("01 01 01 18 1F 01 18"), Bytes("00 01 02 03 04 05 06 07 08 09 0A"),
       "00 01 02 03 04 05 06 07 08 09",
       "TFiscalPrinterDevice.ReportOnDateRange(1,01.01.2024,31.01.2024)"},
      {"EJTotalsReport by numbers",
       [](auto& d) {
         // The first argument takes one byte; 1 and 300 take two bytes each, as 01 00 and 2C 01.
         d.EJTotalsReport(0, 1, 300);
         return std::string();
       },
       Bytes("A3") + kPw + Bytes("00 01 00 2C 01"), none, none,
       "TFiscalPrinterDevice.EJTotalsReport(0,1,300)"},
      // No password, or zeros in its place.
      {"WriteSerial",
       [](auto& d) {
         // Four zero bytes stand where the password goes, although password 30 is set. 123456 is
         // 0x01E240, written as 40 E2 01 00.
         d.WriteSerial(123456);
         return std::string();
       },
       Bytes("60 00 00 00 00 40 E2 01 00"), none, none, "TFiscalPrinterDevice.WriteSerial(123456)"},
      {"SetLongSerial",
       [](auto& d) {
         // 99999999999999 is 0x5AF3107A3FFF, written little-endian in 7 bytes after four zero
         // bytes.
         d.SetLongSerial(99999999999999);
         return std::string();
       },
       Bytes("0E 00 00 00 00 FF 3F 7A 10 F3 5A 00"), none, none,
       "TFiscalPrinterDevice.SetLongSerial(99999999999999)"},
      {"ResetFiscalMemory",
       [](auto& d) {
         // This request and InitFiscalMemory below are just the command code, with no password
         // bytes.
         d.ResetFiscalMemory();
         return std::string();
       },
       Bytes("16"), none, none, "TFiscalPrinterDevice.ResetFiscalMemory"},
      {"InitFiscalMemory",
       [](auto& d) {
         d.InitFiscalMemory();
         return std::string();
       },
       Bytes("61"), none, none, "TFiscalPrinterDevice.InitFiscalMemory"},
      {"GetDeviceMetrics",
       [](auto& d) {
         const TDeviceMetrics m = d.GetDeviceMetrics();
         // DeviceType comes from the first answer byte and Model from the fifth. The Windows-1251
         // bytes D4 D0 become the UTF-8 name.
         return std::to_string(m.DeviceType) + " " + std::to_string(m.Model) + " " + m.Name;
       },
       Bytes("FC"), Bytes("01 02 03 04 05 06 D4 D0"), "1 5 ФР",
       "TFiscalPrinterDevice.GetDeviceMetrics"},
      // Port codes.
      {"SetPortParams",
       [](auto& d) {
         // Port 0, then one byte for the baud rate and one for the time-out, sent as 06 and 9C.
         d.SetPortParams(0, 115200, 1000);
         return std::string();
       },
       Bytes("14") + kPw + Bytes("00 06 9C"), none, none,
       "TFiscalPrinterDevice.SetPortParams(0,115200,1000)"},
      {"SetPortParams clamps a long time-out",
       [](auto& d) {
         // A time-out of 200000 is too long for one byte and is clamped to FF.
         d.SetPortParams(1, 9600, 200000);
         return std::string();
       },
       Bytes("14") + kPw + Bytes("01 02 FF"), none, none,
       "TFiscalPrinterDevice.SetPortParams(1,9600,200000)"},
      {"GetPortParams",
       [](auto& d) {
         // The answer 07 9C is read back as 4800 baud and a 1050 ms time-out.
         const TPortParams p = d.GetPortParams(0);
         return std::to_string(p.BaudRate) + " " + std::to_string(p.TimeoutMs);
       },
       Bytes("15") + kPw + Bytes("00"), Bytes("07 9C"), "4800 1050",
       "TFiscalPrinterDevice.GetPortParams(0)"},
      // Wide integers and registers.
      {"LongFisc",
       [](auto& d) {
         // The arguments are sent in 4, 7 and 6 bytes. The answer holds Value4 in 4 bytes, Value2
         // in 2 and Value1 in 1: 01 00 00 00 | 02 00 | 03.
         const TLongFiscResult r = d.LongFisc(1, 2, 3);
         return std::to_string(r.Value4) + " " + std::to_string(r.Value2) + " " +
                std::to_string(r.Value1);
       },
       Bytes("0D") + kPw + Bytes("01 00 00 00 02") + Zeros(6) + Bytes("03") + Zeros(5),
       Bytes("01 00 00 00 02 00 03"), "1 2 3", "TFiscalPrinterDevice.LongFisc(1,2,3)"},
      {"ReadCashRegister", [](auto& d) { return std::to_string(d.ReadCashRegister(121)); },
       Bytes("1A") + kPw + Bytes("79"), Bytes("1E 40 42 0F 00 00 00"), "1000000",
       "TFiscalPrinterDevice.ReadCashRegister(121)"},
      {"ReadOperatingRegister", [](auto& d) { return std::to_string(d.ReadOperatingRegister(5)); },
       Bytes("1B") + kPw + Bytes("05"), Bytes("1E 10 27"), "10000",
       "TFiscalPrinterDevice.ReadOperatingRegister(5)"},
      {"ReadFiscInfo",
       [](auto& d) {
         // RegistrationNumber is read from the 4 bytes at offset 4 (here 5) and DayNumber from
         // offset 15 (here 7). Date takes the last 3 bytes.
         const TFiscInfo i = d.ReadFiscInfo(1);
         return std::to_string(i.RegistrationNumber) + " " + std::to_string(i.DayNumber) + " " +
                StrToHex(i.Date);
       },
       Bytes("69") + kPw + Bytes("01"),
       Bytes("00 00 00 00 05 00 00 00 00 00 00 00 00 00 00 07 00 01 02 03"), "5 7 01 02 03",
       "TFiscalPrinterDevice.ReadFiscInfo((1)"},
      // Tables through the command objects.
      {"DoWriteTable",
       [](auto& d) {
         // Table 01, row 258 as 02 01, field 03, then the data as given. The log shows the data as
         // hex without spaces.
         d.DoWriteTable(1, 258, 3, Bytes("01 02"));
         return std::string();
       },
       Bytes("1E") + kPw + Bytes("01 02 01 03 01 02"), none, none,
       "TFiscalPrinterDevice.DoWriteTable(1,258,3,0102)"},
      {"ReadTableBin", [](auto& d) { return StrToHex(d.ReadTableBin(2, 1, 1)); },
       Bytes("1F") + kPw + Bytes("02 01 00 01"), Bytes("41 42 00"), "41 42 00",
       "TFiscalPrinterDevice.ReadTableBin(2,1,1)"},
      {"GetDumpBlock",
       [](auto& d) {
         // The answer is 32 data bytes, then the block number 02 01 (258), then one device-code
         // byte, 3.
         const TDumpBlock b = d.GetDumpBlock();
         return std::to_string(b.Data.size()) + " " + std::to_string(b.Number) + " " +
                std::to_string(b.DeviceCode);
       },
       Bytes("02") + kPw, Zeros(32) + Bytes("02 01 03"), "32 258 3",
       "TFiscalPrinterDevice.GetDumpBlock"},
      // Small ones.
      {"FeedPaper",
       [](auto& d) {
         // Both arguments are sent as one byte each.
         d.FeedPaper(2, 5);
         return std::string();
       },
       Bytes("29") + kPw + Bytes("02 05"), none, none, "TFiscalPrinterDevice.FeedPaper(2,5)"},
      {"PartialCut",
       [](auto& d) {
         // The cut type 01 follows the password; the log names CutPaper(1), not PartialCut.
         d.PartialCut();
         return std::string();
       },
       Bytes("25") + kPw + Bytes("01"), none, none, "TFiscalPrinterDevice.CutPaper(1)"},
      {"PrintZReport",
       [](auto& d) {
         // The Z report sends only the code and the password.
         d.PrintZReport();
         return std::string();
       },
       Bytes("41") + kPw, none, none, "TFiscalPrinterDevice.PrintZReport"},
      {"PrintGraphics2", [](auto& d) { return std::to_string(d.PrintGraphics2(1, 300)); },
       Bytes("C3") + kPw + Bytes("01 00 2C 01"), Bytes("04"), "4",
       "TFiscalPrinterDevice.PrintGraphics2"},
  };
  // The rows run in table order against the same device and the same log.
  RunTable(table);
}

TEST_F(RequestLayoutTest, TextFieldsFollowTheDetectedPrintWidth) {
  // Any model number finds nothing in the empty list: the default model, 36 characters.
  link_->Answer(Bytes("FC 00 01 02 03 04 05 06"));
  device_.UpdateModel();
  ASSERT_EQ(device_.PrintWidth(), 36);
  const std::string none;
  // The PrintString field stays 40 bytes even though the text is cut to 36, so 4 zeros follow.
  // PrintBoldString cuts at 18, half the width, inside a 20-byte field. An empty answer returns 0,
  // and the answer 1E returns 30.
  RunTable({
      {"PrintString",
       [](auto& d) {
         d.PrintString(2, Repeat('X', 40));
         return std::string();
       },
       Bytes("17") + kPw + Bytes("02") + Repeat('X', 36) + Zeros(4), none, none,
       "TFiscalPrinterDevice.PrintString(2,'" + Repeat('X', 40) + "')"},
      {"PrintBoldString", [](auto& d) { return std::to_string(d.PrintBoldString(2, "B")); },
       Bytes("12") + kPw + Bytes("02") + "B" + Zeros(19), none, "0",
       "TFiscalPrinterDevice.PrintBoldString(2,'B')"},
      {"PrintBoldString usual answer: the operator",
       [](auto& d) { return std::to_string(d.PrintBoldString(2, "B")); },
       Bytes("12") + kPw + Bytes("02") + "B" + Zeros(19), Bytes("1E"), "30",
       "TFiscalPrinterDevice.PrintBoldString(2,'B')"},
      {"PrintBoldString cut to half the width",
       [](auto& d) { return std::to_string(d.PrintBoldString(2, Repeat('B', 25))); },
       Bytes("12") + kPw + Bytes("02") + Repeat('B', 18) + Zeros(2), none, "0",
       "TFiscalPrinterDevice.PrintBoldString(2,'" + Repeat('B', 25) + "')"},
      // A graphics line is binary and 40 bytes whatever the text width.
      {"LoadGraphics",
       [](auto& d) { return std::to_string(d.LoadGraphics(5, Repeat('\xFF', 45))); },
       Bytes("C0") + kPw + Bytes("05") + Repeat('\xFF', 40), Bytes("00"), "0",
       "TFiscalPrinterDevice.LoadGraphics"},
  });
}

// Each case answers first with one zero byte too few, then with exactly enough. Only the shorter
// answer may throw, and it must throw before any decoding. ReportOnDateRange with three numbers
// sends 0x67, unlike the date form that sends 0x66.
TEST_F(RequestLayoutTest, ShortAnswersAreRefusedBeforeDecoding) {
  const struct {
    const char* name;
    std::function<void(TFiscalPrinterDevice&)> run;
    uint8_t code;
    size_t minimum;
  } cases[] = {
      {"ReadTableInfo", [](auto& d) { d.ReadTableInfo(1); }, 0x2D, 43},
      {"ReadFieldInfo", [](auto& d) { d.ReadFieldInfo(1, 1); }, 0x2E, 42},
      {"ReadFMTotals", [](auto& d) { d.ReadFMTotals(0); }, 0x62, 27},
      {"ReadFMLastRecordDate", [](auto& d) { d.ReadFMLastRecordDate(); }, 0x63, 5},
      {"ReadDaysRange", [](auto& d) { d.ReadDaysRange(); }, 0x64, 10},
      {"Fiscalization", [](auto& d) { d.Fiscalization(1, 2, 3); }, 0x65, 7},
      {"ReportOnDateRange", [](auto& d) { d.ReportOnDateRange(0, 1, 2); }, 0x67, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head{static_cast<char>(c.code), '\0'};
    // The frame data is code + result + (minimum − 1) zeros, one byte below the passing answer at
    // 898.
    link_->Answer(head + Zeros(c.minimum - 1));
    try {
      c.run(device_);
      ADD_FAILURE() << "no error";
    } catch (const ECommunicationError& e) {
      EXPECT_STREQ(e.what(), "Answer data length is too short");
    }
    link_->Answer(head + Zeros(c.minimum));
    EXPECT_NO_THROW(c.run(device_));
  }
}

// Each sum makes four 0x1A reads. The register number is the last byte of each request, and the
// result is r0 + r1 − r2 − r3.
TEST_F(RequestLayoutTest, RegisterSumsReadTheirRegistersInTheFormulasOrder) {
  const struct {
    const char* name;
    std::function<int64_t(TFiscalPrinterDevice&)> sum;
    std::vector<uint8_t> registers;  // in the order of the formula: r0 + r1 - r2 - r3
  } cases[] = {
      {"A", [](auto& d) { return d.ReadRegisterSumA(); }, {185, 188, 186, 187}},
      {"B", [](auto& d) { return d.ReadRegisterSumB(); }, {64, 67, 65, 66}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link_->frames.clear();
    // Each answer fits only the register read in its place.
    for (const int64_t value : {1000, 20, 300, 4}) {
      // Each value takes 6 bytes after the code, the result and the 1E byte; with these values the
      // sum is 716.
      link_->Answer(Bytes("1A 00 00") + IntToBin(value, 6));
    }
    EXPECT_EQ(c.sum(device_), 1000 + 20 - 300 - 4);
    std::vector<uint8_t> read;
    for (const auto& request : link_->Requests()) read.push_back(request.back());
    EXPECT_EQ(read, c.registers);
  }
}

TEST_F(RequestLayoutTest, UncheckedCommandsReturnTheResultCode) {
  std::string answer;
  link_->Answer(Bytes("BA 33 01 02"));
  // A nonzero result code is returned rather than thrown, and the answer data after code and
  // result is handed back.
  EXPECT_EQ(device_.SendCommandBA(5, answer), 0x33);
  EXPECT_EQ(answer, Bytes("01 02"));
  link_->Answer(Bytes("B3 34"));
  EXPECT_EQ(device_.SendCommandB3(answer), 0x34);
  link_->Answer(Bytes("AC 35 01"));
  EXPECT_EQ(device_.SendCommandAC(), 0x35);

  TEJStatus status;
  link_->Answer(Bytes("AC 36"));
  // With result 0x36 the status is not filled, so Total keeps its default of 0.
  EXPECT_EQ(device_.ReadEJStatus(status), 0x36);
  EXPECT_EQ(status.Total, 0);
  link_->Answer(Bytes("AC 00 10 27 00 00 00 01 02 03 04 05 06 07 08 09 01 00 00 00 00 F1"));
  EXPECT_EQ(device_.ReadEJStatus(status), 0);
  // Total comes from the 5 bytes 10 27 00 00 00, and Number and Code from the bytes that follow.
  EXPECT_EQ(status.Total, 10000);
  EXPECT_EQ(status.Number, Bytes("06 07 08 09"));
  EXPECT_EQ(status.Code, 1);
  EXPECT_EQ(status.Flags, (std::array<int, 7>{1, 0, 0, 1, 1, 1, 1}));

  const auto requests = link_->Requests();
  // The argument 5 is sent in two bytes, as 05 00.
  EXPECT_EQ(requests[0], Bytes("BA") + kPw + Bytes("05 00"));
  EXPECT_EQ(requests[1], Bytes("B3") + kPw);
  EXPECT_EQ(requests[2], Bytes("AC") + kPw);
}

TEST_F(RequestLayoutTest, SomeOperationsExchangeNothing) {
  // Neither call sends a frame, and both still write their debug lines.
  EXPECT_EQ(device_.StartDump(3), 0);
  device_.SlipClose();
  EXPECT_TRUE(link_->frames.empty());
  const auto lines = log_.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[DEBUG] TFiscalPrinterDevice.StartDump(3)"),
            lines.end());
  EXPECT_EQ(LastDeviceLine(), "[DEBUG] TFiscalPrinterDevice.SlipClose");
}

TEST_F(RequestLayoutTest, LinkPassThroughs) {
  // Each call goes straight to the link with its arguments, in the order made.
  device_.Connect(19200, 50);
  device_.Reserved4(7);
  device_.Disconnect();
  device_.Close();
  EXPECT_EQ(link_->calls,
            (std::vector<std::string>{"Connect 19200 50", "Reserved4 7", "Disconnect", "Close"}));
}

// The same bytes through the real serial link, handshake and all.
TEST(RequestLayoutOverTheLine, SaleThroughAPseudoTerminal) {
  // The scripted printer sits behind a pseudo-terminal, so the bytes pass through the real serial
  // port code.
  testing_support::TScriptedPrinter printer;
  fiscal::link::TSerialPort port(47, printer.Path());
  auto link = std::make_shared<fiscal::link::TLocalConnection>(port);
  TFiscalPrinterDevice device(link);
  device.Connect(115200, 500);
  // Password 1 puts 01 00 00 00 into the expected request.
  device.SetPassword(1);
  // The expected request carries quantity 1000, price 100 (64 00 00 00 00), department 02, and
  // "Хлеб" as D5 EB E5 E1, padded to 40.
  const std::string request = TPrinterFrame::Encode(
      Bytes("80 01 00 00 00 E8 03 00 00 00 64 00 00 00 00 02 00 00 00 00 D5 EB E5 E1") + Zeros(36));
  // Each step pairs what the printer expects with what it replies. ENQ (05) gets NAK (15). The
  // request frame gets ACK (06) and the answer frame. The device's closing ACK gets no reply.
  printer.Run({{Bytes("05"), Bytes("15")},
               {request, Bytes("06") + TPrinterFrame::Encode(Bytes("80 00 01"))},
               {Bytes("06"), ""}});
  // The answer data 80 00 01 has result 00, and its last byte, 1, is what Sale returns.
  EXPECT_EQ(device.Sale({1000, 100, 2, 0, 0, 0, 0, "Хлеб"}), 1);
  // Every byte the device wrote to the line must match the script, handshake bytes included.
  EXPECT_EQ(StrToHex(printer.Received()), StrToHex(printer.Expected()));
}

}  // namespace
