// Slip and receipt through our fiscal driver on frsim's paper tape.
#include <gtest/gtest.h>

#include <algorithm>

#include "emulator/frsim.h"
#include "payment/core/driver.h"
#include "payment/tallix/fiscal_driver.h"
#include "payment/tallix/slip_printer.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using payment::tallix::OpenFiscalDriver;

// Members initialize in declaration order. sim_ therefore exists, and clock_ can be passed to it,
// before fiscal_ opens the simulator's path with the real fiscal driver. driver_ is built in the
// constructor body, after all of them.
class FrsimDocumentsTest : public ::testing::Test {
 protected:
  FrsimDocumentsTest() {
    payment::core::TDriverOptions options;
    options.paramsFile = dir_.Path() / "zenpa.xml";
    options.clock = &clock_;
    // Answers yes to the first two questions and no to the third. Each time, the simulated
    // paper-out is cleared before answering.
    options.askRetry = [this](const std::string&, const std::string& text) {
      questions_.push_back(text);
      sim_.SetPaperOut(false);  // the cashier puts paper in and answers yes
      return questions_.size() < 3;
    };
    driver_ = std::make_unique<payment::core::TDriver>(options);
    payment::core::SetOperator(driver_->Operators().Add(), "mts", "МТС", 2.5);
    driver_->SetPhoneNumber("9161234567");
    driver_->SetSumText("100");
    // A fixed payment number, so the receipt line can be matched exactly.
    driver_->SetPaymentNumber("00000042");
  }
  static emulator::TFrsimOptions SimOptions() {
    emulator::TFrsimOptions options;
    options.model = 0;  // 36 characters a line
    options.lineTimeMs = 0;
    return options;
  }
  std::vector<std::string> Tape() const { return sim_.Tape(); }
  static bool Has(const std::vector<std::string>& tape, const std::string& line) {
    return std::find(tape.begin(), tape.end(), line) != tape.end();
  }

  testing_support::TLogCapture log_;
  testing_support::TTempDir dir_;
  common::TManualClock clock_;
  emulator::TFrsim sim_{SimOptions()};
  // Opens the simulator through the "local:" prefix with operator password 30. The 60 s print wait
  // limit is measured on the manual clock, so waiting does not take real time.
  std::unique_ptr<payment::tallix::ITallix46> fiscal_ =
      OpenFiscalDriver("local:" + sim_.Path(), {.baudRate = 115200,
                                                .timeoutMs = 500,
                                                .password = 30,
                                                .printWaitLimitMs = 60000,
                                                .clock = &clock_});
  std::unique_ptr<payment::core::TDriver> driver_;
  std::vector<std::string> questions_;
};

TEST_F(FrsimDocumentsTest, SlipAndReceiptArePrintedOnTheTape) {
  ASSERT_EQ(payment::tallix::PreCheck(*driver_, *fiscal_), 0) << driver_->ResultDescription();
  ASSERT_EQ(payment::tallix::PrintSlip(*driver_, *fiscal_), 0) << driver_->ResultDescription();
  // Model 0 prints 36 characters a line; less two characters for each margin that leaves 32.
  EXPECT_EQ(driver_->LineWidth(), 32);
  const std::vector<std::string> slip = Tape();
  EXPECT_TRUE(Has(slip, "  Будет зачислено   : 97.50 Руб"));
  EXPECT_TRUE(Has(slip, "  " + std::string(32, '_')));
  EXPECT_TRUE(Has(slip, "           подпись клиента"));
  EXPECT_EQ(std::count(slip.begin(), slip.end(), std::string("  ")), 9);  // empty slip lines
  EXPECT_EQ(std::count(slip.begin(), slip.end(), std::string()), 11);     // fed past the knife

  ASSERT_EQ(payment::tallix::PrintReceipt(*driver_, *fiscal_), 0) << driver_->ResultDescription();
  const std::vector<std::string> all = Tape();
  // Tape() returns the whole tape, so the receipt is what follows the slip's lines.
  const std::vector<std::string> receipt(all.begin() + static_cast<long>(slip.size()), all.end());
  EXPECT_TRUE(Has(receipt, "  Номер платежа     : 00000042"));
  EXPECT_TRUE(Has(receipt, "  Зачислено         : 97.50 Руб"));
  EXPECT_EQ(sim_.Mode(), 2);                 // the receipt is closed and the shift open
  EXPECT_EQ(sim_.CashRegister(121), 10000);  // the sale in kopecks, department 1
  EXPECT_TRUE(questions_.empty());
}

TEST_F(FrsimDocumentsTest, ReceiptResumesAtTheFourthLineAfterPaperRunsOutAtTheFifth) {
  driver_->SetTerminalID("T-01");
  // Paper runs out after four receipt lines, so the fifth line, Провайдер, fails. After the yes
  // answer the receipt reprints the fourth line, Время, which leaves tape positions 3 and 4 equal,
  // with Провайдер at position 5.
  sim_.PaperOutAfterLines(4);
  ASSERT_EQ(payment::tallix::PrintReceipt(*driver_, *fiscal_), 0) << driver_->ResultDescription();
  ASSERT_EQ(questions_.size(), 1u);
  // rfind with position 0 checks that the question starts with the receipt's error prefix.
  EXPECT_EQ(questions_[0].rfind("Ошибка при печати чека: ", 0), 0u) << questions_[0];
  const std::vector<std::string> tape = Tape();
  ASSERT_GE(tape.size(), 6u);
  const std::vector<std::string> first(tape.begin(), tape.begin() + 6);
  EXPECT_EQ(first[3], first[4]) << testing::PrintToString(tape);
  EXPECT_EQ(first[3].rfind("  Время", 0), 0u) << testing::PrintToString(tape);
  EXPECT_EQ(first[5].rfind("  Провайдер", 0), 0u) << testing::PrintToString(tape);
}

}  // namespace
