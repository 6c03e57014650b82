// Every typed operation of the device against frsim on a pseudo-terminal: each one is answered,
// none as an unknown command or with too short an answer, and the answers decode.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/clock.h"
#include "emulator/frsim.h"
#include "emulator/model_catalogue.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "support/log_capture.h"

namespace {

using namespace fiscal::device;

constexpr int kPort = 59;
// Station argument for the print steps.
constexpr int kReceipt = 2;

// A named step: the name labels its failures and the function runs against the one shared device.
struct TStep {
  const char* name;
  std::function<void(TFiscalPrinterDevice&)> run;
};

// Reused by the sale, return, buy and slip steps, so the expected sums further down depend on its
// numbers.
const TPriceReg kBread{2000, 1500, 1, 1, 0, 0, 0, "Хлеб"};
const TAmountOperation kTen{1000, 0, 0, 0, 0, 0, "Десять"};
const TCloseReceiptParams kCash{100000, 0, 0, 0, 0, 0, 0, 0, 0, "Спасибо"};
// One day after the clock's 07.12.2026; SetDate and ConfirmDate move the printer to it, and the
// date range reports ask for it.
const TPrinterDate kTomorrow{8, 12, 2026};

// In order on one printer: every code of the catalogue once at least, each with what it needs
// before it (a closed shift for the fiscal memory, a receipt for its copy, a slip model).
std::vector<TStep> Steps() {
  // State carries over from step to step, so an expected number can rest on earlier steps: the
  // register and fiscal memory sums add up the receipts before them, and the fiscal memory reads
  // follow the Z report. Moving, adding or dropping a step can change what later steps must see.
  std::vector<TStep> steps = {
      {"GetDeviceMetrics",
       [](auto& d) { EXPECT_EQ(d.GetDeviceMetrics().Model, emulator::kSlipModel); }},
      {"UpdateModel", [](auto& d) { d.UpdateModel(); }},
      {"GetShortStatus", [](auto& d) { EXPECT_EQ(d.GetShortStatus().size(), 11u); }},
      {"GetLongStatus", [](auto& d) { EXPECT_EQ(d.GetLongStatus().SerialNumber, "12345678"); }},
      {"Beep", [](auto& d) { EXPECT_EQ(d.Beep(), 30); }},
      {"GetLongSerial", [](auto& d) { EXPECT_EQ(d.GetLongSerial().substr(1, 3), "\x4E\x61\xBC"); }},
      {"ReadFontInfo", [](auto& d) { EXPECT_EQ(d.ReadFontInfo(1).size(), 5u); }},
      {"ReadTableInfo", [](auto& d) { EXPECT_EQ(d.ReadTableInfo(2).RowCount, 30); }},
      {"ReadFieldInfo", [](auto& d) { EXPECT_EQ(d.ReadFieldInfo(1, 3).MaxValue, 1000); }},
      {"WriteTableStr", [](auto& d) { d.WriteTableStr(4, 2, 1, "ЖДЕМ ВАС СНОВА"); }},
      {"ReadTableStr", [](auto& d) { EXPECT_EQ(d.ReadTableStr(4, 2, 1), "ЖДЕМ ВАС СНОВА"); }},
      {"WriteTableInt", [](auto& d) { d.WriteTableInt(1, 1, 1, 1); }},
      {"ReadTableInt", [](auto& d) { EXPECT_EQ(d.ReadTableInt(1, 1, 1), 1); }},
      {"DoWriteTable", [](auto& d) { d.DoWriteTable(1, 1, 3, std::string("\xC8\0", 2)); }},
      {"ReadTableBin", [](auto& d) { EXPECT_EQ(d.ReadTableBin(1, 1, 3), std::string("\xC8\0", 2)); }},
      {"InitializeTables", [](auto& d) { d.InitializeTables(); }},
      {"SetPointPosition", [](auto& d) { d.SetPointPosition(1); }},
      {"SetPortParams", [](auto& d) { d.SetPortParams(1, 19200, 1000); }},
      {"GetPortParams",
       [](auto& d) {
         const TPortParams params = d.GetPortParams(1);
         // SetPortParams above wrote 19200 for port 1.
         EXPECT_EQ(params.BaudRate, 19200);
         // Written as 1000, read back as 1050: the check pins what the emulator reports, not an
         // echo of the write.
         EXPECT_EQ(params.TimeoutMs, 1050);
       }},
      {"SetTime", [](auto& d) { d.SetTime({12, 30, 0}); }},
      {"SetDate", [](auto& d) { d.SetDate(kTomorrow); }},
      {"ConfirmDate", [](auto& d) { d.ConfirmDate(kTomorrow); }},
      {"StartTest", [](auto& d) { d.StartTest(1); }},
      {"StopTest", [](auto& d) { d.StopTest(); }},
      {"StartDump", [](auto& d) { EXPECT_EQ(d.StartDump(4), 0); }},
      {"GetDumpBlock", [](auto& d) { EXPECT_EQ(d.GetDumpBlock().DeviceCode, 4); }},
      {"StopDump", [](auto& d) { d.StopDump(); }},
      {"OpenDrawer", [](auto& d) { d.OpenDrawer(0); }},
      {"PrintString", [](auto& d) { d.PrintString(kReceipt, "Строка"); }},
      {"PrintBoldString", [](auto& d) { EXPECT_EQ(d.PrintBoldString(kReceipt, "Жирная"), 30); }},
      {"PrintStringFont", [](auto& d) { d.PrintStringFont(kReceipt, 3, "Мелкая"); }},
      {"PrintLines", [](auto& d) { d.PrintLines(kReceipt, 1, "Раз\nДва"); }},
      {"FeedPaper", [](auto& d) { d.FeedPaper(kReceipt, 1); }},
      {"FullCut", [](auto& d) { d.FullCut(); }},
      {"PartialCut", [](auto& d) { d.PartialCut(); }},
      {"CutPaper", [](auto& d) { d.CutPaper(0); }},
      {"PrintDocHeader", [](auto& d) { d.PrintDocHeader("НАКЛАДНАЯ", 17); }},
      {"PrintHeader", [](auto& d) { d.PrintHeader(); }},
      {"PrintTrailer", [](auto& d) { d.PrintTrailer(); }},
      {"PrintDocTrailer", [](auto& d) { d.PrintDocTrailer(1); }},
      {"LoadGraphics", [](auto& d) { EXPECT_EQ(d.LoadGraphics(0, std::string(40, '\xFF')), 30); }},
      {"PrintGraphics", [](auto& d) { EXPECT_EQ(d.PrintGraphics(1, 1), 30); }},
      {"LoadGraphics2", [](auto& d) { EXPECT_EQ(d.LoadGraphics2(1, std::string(40, '\x0F')), 30); }},
      {"PrintGraphics2", [](auto& d) { EXPECT_EQ(d.PrintGraphics2(1, 2), 30); }},
      {"PrintBarLine", [](auto& d) { EXPECT_EQ(d.PrintBarLine(20, std::string(40, '\xAA')), 30); }},
      {"PrintBarcode", [](auto& d) { EXPECT_EQ(d.PrintBarcode(460123456789), 30); }},
      // Receipts of the four types, with every receipt operation.
      {"OpenReceipt", [](auto& d) { EXPECT_EQ(d.OpenReceipt(0), 30); }},
      {"Sale", [](auto& d) { EXPECT_EQ(d.Sale(kBread), 30); }},
      {"Storno", [](auto& d) { EXPECT_EQ(d.Storno({1000, 1500, 1, 1, 0, 0, 0, ""}), 30); }},
      {"ReceiptDiscount", [](auto& d) { EXPECT_EQ(d.ReceiptDiscount(kTen), 30); }},
      {"ReceiptCharge", [](auto& d) { EXPECT_EQ(d.ReceiptCharge(kTen), 30); }},
      {"ReceiptStornoDiscount", [](auto& d) { EXPECT_EQ(d.ReceiptStornoDiscount(kTen), 30); }},
      {"ReceiptStornoCharge", [](auto& d) { EXPECT_EQ(d.ReceiptStornoCharge(kTen), 30); }},
      {"GetSubtotal", [](auto& d) { EXPECT_EQ(d.GetSubtotal(), 1500); }},
      {"ReceiptClose",
       [](auto& d) {  // operator 30, change 985.00
         // All six answer bytes are compared, so the layout of operator and change is fixed here.
         EXPECT_EQ(d.ReceiptClose(kCash), std::string("\x1E\xC4\x80\x01\0\0", 6));
       }},
      {"PrintReceiptCopy", [](auto& d) { EXPECT_EQ(d.PrintReceiptCopy(), 30); }},
      {"CashIn", [](auto& d) { d.CashIn(50000); }},
      {"CashOut", [](auto& d) { d.CashOut(1000); }},
      {"OpenReceipt(RetSale)", [](auto& d) { d.OpenReceipt(2); }},
      {"RetSale", [](auto& d) { EXPECT_EQ(d.RetSale(kBread), 30); }},
      {"ReceiptClose(RetSale)", [](auto& d) { d.ReceiptClose(kCash); }},
      {"OpenReceipt(Buy)", [](auto& d) { d.OpenReceipt(1); }},
      {"Buy", [](auto& d) { EXPECT_EQ(d.Buy(kBread), 30); }},
      {"ReceiptCancel", [](auto& d) { EXPECT_EQ(d.ReceiptCancel(), 30); }},
      {"OpenReceipt(RetBuy)", [](auto& d) { d.OpenReceipt(3); }},
      {"RetBuy", [](auto& d) { EXPECT_EQ(d.RetBuy(kBread), 30); }},
      {"ReceiptClose(RetBuy)", [](auto& d) { d.ReceiptClose(kCash); }},
      // A slip document on the slip station.
      {"OpenSlipDoc", [](auto& d) { EXPECT_EQ(d.OpenSlipDoc(std::string(21, '\0')).size(), 3u); }},
      {"SlipOperation", [](auto& d) { EXPECT_EQ(d.SlipOperation(std::string(22, '\0'), kBread), 30); }},
      {"SlipStdOperation", [](auto& d) { EXPECT_EQ(d.SlipStdOperation(1, kBread), 30); }},
      {"SlipDiscount",
       [](auto& d) {
         EXPECT_EQ(d.SlipDiscount(std::string(12, '\0'), {0, 0, 100, {}, "Скидка"}), 30);
       }},
      {"SlipStdDiscount", [](auto& d) { EXPECT_EQ(d.SlipStdDiscount({1, 0, 100, {}, ""}), 30); }},
      {"ReceiptClose(slip)", [](auto& d) { d.ReceiptClose(kCash); }},
      {"SlipClose", [](auto& d) { d.SlipClose(); }},
      {"EjectSlip", [](auto& d) { d.EjectSlip(0); }},
      {"OpenStdSlip", [](auto& d) { EXPECT_EQ(d.OpenStdSlip(std::string(8, '\0')).size(), 3u); }},
      {"ReceiptCancel(slip)", [](auto& d) { d.ReceiptCancel(); }},
      // Registers and reports; the Z report writes the shift into the fiscal memory.
      {"ReadCashRegister", [](auto& d) { EXPECT_EQ(d.ReadCashRegister(242), 50000); }},
      {"ReadOperatingRegister", [](auto& d) { EXPECT_EQ(d.ReadOperatingRegister(144), 2); }},
      {"ReadRegisterSumA", [](auto& d) { d.ReadRegisterSumA(); }},
      {"ReadRegisterSumB", [](auto& d) { d.ReadRegisterSumB(); }},
      {"ReadRegisterSumC", [](auto& d) { EXPECT_EQ(d.ReadRegisterSumC(), 1500 + 6000); }},
      {"ReadRegisterSumD", [](auto& d) { d.ReadRegisterSumD(); }},
      {"ReadRegisterSumE", [](auto& d) { EXPECT_EQ(d.ReadRegisterSumE(), 3000); }},
      {"ReadRegisterSumF", [](auto& d) { d.ReadRegisterSumF(); }},
      {"PrintXReport", [](auto& d) { d.PrintXReport(); }},
      {"PrintDepartmentsReport", [](auto& d) { d.PrintDepartmentsReport(); }},
      {"PrintTaxReport", [](auto& d) { d.PrintTaxReport(); }},
      {"PrintActnTotalizers", [](auto& d) { d.PrintActnTotalizers(); }},
      {"PrintZReport", [](auto& d) { d.PrintZReport(); }},
      {"WaitForPrintEnd", [](auto& d) { EXPECT_EQ(d.WaitForPrintEnd().Mode, 4); }},
      {"ReadFMTotals", [](auto& d) { EXPECT_EQ(d.ReadFMTotals(0).Total1, 1500 + 6000); }},
      {"ReadFMLastRecordDate",
       [](auto& d) { EXPECT_EQ(d.ReadFMLastRecordDate(), std::string("\x1E\x01\x08\x0C\x1A", 5)); }},
      {"ReadDaysRange",
       [](auto& d) {
         EXPECT_EQ(d.ReadDaysRange(), std::string("\x08\x0C\x1A\x08\x0C\x1A\x01\0\x01\0", 10));
       }},
      {"ReportOnDateRange(dates)",
       [](auto& d) { EXPECT_EQ(d.ReportOnDateRange(1, kTomorrow, kTomorrow).size(), 10u); }},
      {"ReportOnDateRange(numbers)",
       [](auto& d) { EXPECT_EQ(d.ReportOnDateRange(0, 1, 1).size(), 10u); }},
      {"InterruptReport", [](auto& d) { d.InterruptReport(); }},
      {"EJTotalsReport(dates)", [](auto& d) { d.EJTotalsReport(0, kTomorrow, kTomorrow); }},
      {"EJTotalsReport(numbers)", [](auto& d) { d.EJTotalsReport(1, 1, 1); }},
      {"SendCommandAC", [](auto& d) { EXPECT_EQ(d.SendCommandAC(), 0); }},
      {"ReadEJStatus",
       [](auto& d) {
         TEJStatus status;
         // ASSERT inside the lambda only leaves the lambda, so a non-zero result skips the field
         // checks while the loop goes on.
         ASSERT_EQ(d.ReadEJStatus(status), 0);
         EXPECT_EQ(status.Total, 6000);  // the slip document, the last receipt paid: a sale
         EXPECT_EQ(status.Flags[0], 0);
       }},
      {"SendCommandBA",
       [](auto& d) {
         std::string answer;
         // The text comes back through the answer argument.
         EXPECT_EQ(d.SendCommandBA(1, answer), 0);
         EXPECT_EQ(answer.substr(0, 10), "FRSIM-SLIP");
       }},
      {"SendCommandB3",
       [](auto& d) {
         std::string answer;
         EXPECT_EQ(d.SendCommandB3(answer), 0);
         EXPECT_EQ(answer.substr(0, 8), "\xD1\xCC\xC5\xCD\xC0 1 ");  // СМЕНА 1
       }},
      {"ContinuePrint", [](auto& d) { d.ContinuePrint(); }},
      // The fiscal memory itself: registration, clearing, a new memory.
      {"ResetTotalizers", [](auto& d) { d.ResetTotalizers(); }},
      {"Fiscalization",
       [](auto& d) { EXPECT_EQ(d.Fiscalization(30, 77, 7701).substr(0, 2), "\x02\x0E"); }},
      {"LongFisc", [](auto& d) { EXPECT_EQ(d.LongFisc(30, 78, 7702).Value4 & 0xFF, 3u); }},
      {"ReadFiscInfo",
       [](auto& d) {
         // Record 3 is the number LongFisc gave in the low byte of Value4, so it holds that call's
         // 78 and 7702 rather than the earlier 77 and 7701.
         const TFiscInfo info = d.ReadFiscInfo(3);
         EXPECT_EQ(info.RegistrationNumber, 78);
         EXPECT_EQ(info.TaxpayerID, 7702);
         EXPECT_EQ(info.DayNumber, 1);
       }},
      {"ResetFiscalMemory", [](auto& d) { d.ResetFiscalMemory(); }},
      {"InitFiscalMemory", [](auto& d) { d.InitFiscalMemory(); }},
      {"WriteSerial", [](auto& d) { d.WriteSerial(7654321); }},
      {"InitFiscalMemory(again)", [](auto& d) { d.InitFiscalMemory(); }},
      {"SetLongSerial", [](auto& d) { d.SetLongSerial(99999999999999); }},
      {"GetLongStatus(new memory)",
       [](auto& d) { EXPECT_EQ(d.GetLongStatus().SerialNumber, "????????"); }},
  };
  return steps;
}

TEST(DeviceCatalogueTest, EveryOperationIsAnsweredAndDecodes) {
  testing_support::TLogCapture log;
  // One manual clock drives both the emulator and the device, so the dates they exchange stay
  // fixed. It is declared before both, which receive its address, so it outlives them.
  common::TManualClock clock({2026, 12, 7, 10, 0, 0, 0});
  emulator::TFrsimOptions options;
  options.lineTimeMs = 0;
  // The slip model, which the first step checks and the slip document steps rely on.
  options.model = emulator::kSlipModel;
  options.clock = &clock;
  emulator::TFrsim sim(options);
  // The host's port opens the emulator's pseudo-terminal path.
  fiscal::link::TSerialPort port(kPort, sim.Path());
  auto link = std::make_shared<fiscal::link::TLocalConnection>(port);
  TDeviceOptions deviceOptions;
  // The device gets the same clock pointer as the emulator.
  deviceOptions.clock = &clock;
  TFiscalPrinterDevice device(link, deviceOptions);
  device.Connect(115200, 500);
  // 30 is also the value that many steps expect back as the operator.
  device.SetPassword(30);

  for (const TStep& step : Steps()) {
    // Names the step in every failure raised inside it.
    SCOPED_TRACE(step.name);
    // An exception from one step is recorded as a failure and the loop goes on. Later steps that
    // need its effect may then fail too.
    try {
      step.run(device);
    } catch (const std::exception& error) {
      ADD_FAILURE() << step.name << ": " << error.what();
    }
  }
}

}  // namespace
