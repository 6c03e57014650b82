// The slip and the receipt of a payment, and the device check before it.
#include <cstdio>

#include "payment/core/driver.h"
#include "payment/core/texts.h"
#include "payment/tallix/slip_printer.h"

namespace payment::tallix {

namespace {

// Runs the step until it succeeds or the cashier declines to retry it.
template <typename TStep>
void WithRetry(core::TDriver& driver, const char* operation, TStep&& step) {
  // Loops until the step returns. Each std::exception the step raises goes to the cashier through
  // AskRetry, and a refusal rethrows that same exception to the caller.
  for (;;) {
    try {
      step();
      return;
    } catch (const std::exception& error) {
      if (!driver.AskRetry(operation, error.what())) throw;
    }
  }
}

// The short date and the long time of the Russian locale: 07.12.2026 and 10:59:14.
std::string DateText(const common::TLocalTime& time) {
  char text[16];
  // Day and month are padded to two digits and the year to four, so 7 December 2026 gives
  // 07.12.2026, which fits in 16 bytes.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", time.day, time.month, time.year);
  return text;
}

std::string TimeText(const common::TLocalTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
  return text;
}

std::string Money(core::TCurrency value) { return core::FormatCurrency(value) + " Руб"; }
std::string Percent(double value) { return core::FormatFixed2(value) + " %"; }

void PrintSlipBody(core::TDriver& driver, ITallix46& fiscal) {
  TSlipPrinter printer(driver, fiscal);
  // Stamps the operation time once; the date and time lines read it back from the driver. The
  // receipt prints this same stored time, because it sets no time of its own.
  driver.SetOperationTime(driver.Clock().LocalNow());
  fiscal.SetOperatorPassword(driver.Password());
  // Must run before any line is built, because AddCentered and the signature rule below take the
  // width it stores in the driver.
  printer.LineWidth();
  const core::TCellOperator& cellOperator = driver.CurrentOperator();
  const core::TCurrency sum = driver.SumValue();
  // The lines live in the driver and are only ever appended to, so they are cleared first; a retry
  // of the slip rebuilds them from nothing.
  driver.SlipLines().clear();
  printer.AddText(driver.SlipHeader());
  printer.AddLine("Терминал          : " + driver.TerminalID());
  printer.AddLine("Дата              : " + DateText(driver.OperationTime()));
  printer.AddLine("Время             : " + TimeText(driver.OperationTime()));
  printer.AddLine("Провайдер         : " + cellOperator.Caption());
  printer.AddLine("Номер абонента    : " + driver.PhoneNumber());
  printer.AddLine("Сумма             : " + Money(sum));
  printer.AddLine("Комиссия          : " + Percent(cellOperator.Percent()));
  printer.AddLine("Будет зачислено   : " + Money(driver.CreditedAmount(sum)));
  printer.AddLine("");
  printer.AddCentered("ОПЕРАЦИЮ ПОДТВЕРЖДАЮ");
  for (int i = 0; i < 3; ++i) printer.AddLine("");
  // A signature rule as wide as the line. The max keeps a negative width, which a margin wider
  // than half the printer would give, from becoming a huge size_t.
  printer.AddLine(std::string(static_cast<size_t>(std::max(driver.LineWidth(), 0)), '_'));
  printer.AddCentered("подпись клиента");
  printer.AddText(driver.SlipFooter());
  for (int i = 0; i < 5; ++i) printer.AddLine("");
  // A start of zero prints every line. A retry through PrintSlip reruns this whole function, so
  // the slip is printed again from the top.
  size_t start = 0;
  printer.PrintLines(driver.SlipLines(), start);
  printer.FinishSlip();
}

void PrintReceiptBody(core::TDriver& driver, ITallix46& fiscal) {
  TSlipPrinter printer(driver, fiscal);
  fiscal.SetOperatorPassword(driver.Password());
  printer.LineWidth();
  printer.CheckDriverCode(fiscal.ReadShortStatus());
  const int32_t operatorValue = fiscal.StatusValue(1);
  // When StatusValue1 from the short status is at least 1 and StatusValue3 is above 1,
  // PrepareReceipt runs first, and the line printing below keeps its place across retries.
  const bool resume = operatorValue >= 1 && fiscal.StatusValue(3) > 1;
  if (resume) {
    WithRetry(driver, core::kPrintingReceipt, [&] {
      fiscal.SetPrepareValue(0);
      printer.CheckDriverCode(fiscal.PrepareReceipt());
    });
  }
  const core::TCellOperator& cellOperator = driver.CurrentOperator();
  const core::TCurrency sum = driver.SumValue();
  driver.SlipLines().clear();
  printer.AddText(driver.SlipHeader());
  printer.AddLine("Терминал          : " + driver.TerminalID());
  printer.AddLine("Номер платежа     : " + driver.PaymentNumber());
  printer.AddLine("Дата              : " + DateText(driver.OperationTime()));
  printer.AddLine("Время             : " + TimeText(driver.OperationTime()));
  printer.AddLine("Провайдер         : " + cellOperator.Caption());
  printer.AddLine("Номер абонента    : " + driver.PhoneNumber());
  printer.AddLine("Сумма             : " + Money(sum));
  printer.AddLine("Комиссия          : " + Percent(cellOperator.Percent()));
  printer.AddLine("Зачислено         : " + Money(driver.CreditedAmount(sum)));
  printer.AddText(driver.SlipFooter());

  size_t start = 0;
  bool first = true;
  // On a retry, start goes back to 0 unless resume is set, so the lines print again from the
  // first; with resume, the retry begins at the index PrintLines left in start.
  WithRetry(driver, core::kPrintingReceipt, [&] {
    if (!first && !resume) start = 0;
    first = false;
    printer.PrintLines(driver.SlipLines(), start);
  });
  // One sale of the whole sum, in currency units of 1/10000, in the driver's department.
  fiscal.SetSaleQuantity(1.0);
  fiscal.SetSalePrice(sum);
  fiscal.SetLineText("");
  fiscal.SetSaleDepartment(driver.Department());
  WithRetry(driver, core::kPrintingReceipt, [&] {
    printer.WaitReady();
    printer.CheckDriverCode(fiscal.RegisterSale());
  });
  // The whole sum is closed into CloseSum1; the other three sums, the amount and all four groups
  // are written as zero.
  fiscal.SetCloseSum(1, sum);
  for (int number = 2; number <= 4; ++number) fiscal.SetCloseSum(number, 0);
  fiscal.SetCloseAmount(0);
  for (int number = 1; number <= 4; ++number) fiscal.SetCloseGroup(number, 0);
  fiscal.SetLineText("");
  WithRetry(driver, core::kPrintingReceipt, [&] {
    printer.WaitReady();
    printer.CheckDriverCode(fiscal.CloseReceipt());
  });
  // A last wait, so that success is reported only after the printer has left its printing
  // submodes.
  WithRetry(driver, core::kPrintingReceipt, [&] { printer.WaitReady(); });
}

}  // namespace

int32_t PreCheck(core::TDriver& driver, ITallix46& fiscal) {
  try {
    TSlipPrinter(driver, fiscal).PreCheck();
    return driver.SetSuccess();
  } catch (const std::exception& error) {
    return driver.SetError(error);
  }
}

int32_t PrintSlip(core::TDriver& driver, ITallix46& fiscal) {
  try {
    if (!driver.TestMode()) {
      // The retry wraps the whole body, so each retry rebuilds and reprints the full slip.
      WithRetry(driver, core::kPrintingSlip, [&] { PrintSlipBody(driver, fiscal); });
    }
    return driver.SetSuccess();
  } catch (const std::exception& error) {
    return driver.SetError(error);
  }
}

int32_t PrintReceipt(core::TDriver& driver, ITallix46& fiscal) {
  try {
    // No outer retry here: each step of the receipt retries on its own, and a step the cashier
    // gives up on ends the receipt with that step's error.
    if (!driver.TestMode()) PrintReceiptBody(driver, fiscal);
    return driver.SetSuccess();
  } catch (const std::exception& error) {
    return driver.SetError(error);
  }
}

}  // namespace payment::tallix
