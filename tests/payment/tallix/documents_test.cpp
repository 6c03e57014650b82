// Slip and receipt on a scripted fiscal driver: their text line for line, the calls that carry
// the sale, resuming after a failed line, the retry questions and test mode.
#include <gtest/gtest.h>

#include "payment/core/driver.h"
#include "payment/tallix/slip_printer.h"
#include "recording_tallix.h"
#include "support/temp_dir.h"

namespace {

using payment::tallix::PrintReceipt;
using payment::tallix::PrintSlip;

class DocumentsTest : public ::testing::Test {
 protected:
  // The driver runs on the manual clock, so the date and time on slip and receipt stay fixed. The
  // retry answers work as in the other fixtures: scripted answers in order, then no. Terminal T-01
  // appears on both documents.
  DocumentsTest() {
    payment::core::TDriverOptions options;
    options.paramsFile = dir_.Path() / "zenpa.xml";
    options.clock = &clock_;
    options.askRetry = [this](const std::string&, const std::string& text) {
      questions_.push_back(text);
      const bool yes = !answers_.empty() && answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return yes;
    };
    driver_ = std::make_unique<payment::core::TDriver>(options);
    payment::core::SetOperator(driver_->Operators().Add(), "mts", "МТС", 2.5);
    driver_->SetPhoneNumber("9161234567");
    driver_->SetSumText("100");
    driver_->SetTerminalID("T-01");
    fiscal_.fontCharWidth = 0;  // line width 32
  }

  testing_support::TTempDir dir_;
  common::TManualClock clock_;
  std::unique_ptr<payment::core::TDriver> driver_;
  testing_support::TRecordingTallix fiscal_;
  std::vector<std::string> questions_;
  std::vector<bool> answers_;
};

TEST_F(DocumentsTest, SlipTextLineForLine) {
  driver_->SetSlipHeader("ООО Ромашка");
  EXPECT_EQ(PrintSlip(*driver_, fiscal_), 0);
  // The header set by SetSlipHeader follows a blank line and has no two-space margin. The data
  // lines carry the margin, and the trailing "  " lines are the slip's own blank lines.
  const std::vector<std::string> expected = {
      "",
      "ООО Ромашка",
      "  Терминал          : T-01",
      "  Дата              : 07.12.2026",
      "  Время             : 10:59:14",
      "  Провайдер         : МТС",
      "  Номер абонента    : 9161234567",
      "  Сумма             : 100.00 Руб",
      "  Комиссия          : 2.50 %",
      "  Будет зачислено   : 97.50 Руб",
      "  ",
      "        ОПЕРАЦИЮ ПОДТВЕРЖДАЮ",  // 2 + (32 - 20) / 2
      "  ",
      "  ",
      "  ",
      "  " + std::string(32, '_'),
      "           подпись клиента",  // 2 + 9
      "  ",
      "  ",
      "  ",
      "  ",
      "  ",
  };
  EXPECT_EQ(fiscal_.printed, expected);
  // The operator password is written before anything is printed, and the cut is the last call. The
  // slip feeds paper exactly once.
  EXPECT_EQ(fiscal_.calls.front(), "OperatorPassword=79");
  EXPECT_EQ(fiscal_.calls.back(), "Cut");
  EXPECT_EQ(fiscal_.Count("FeedLines"), 1u);
}

TEST_F(DocumentsTest, ReceiptTextAndTheSaleItCarries) {
  driver_->SetSlipFooter("Спасибо");
  driver_->SetDepartment(3);
  ASSERT_EQ(PrintSlip(*driver_, fiscal_), 0);
  clock_.Advance(65000);  // the receipt shows the slip's time
  fiscal_.calls.clear();
  fiscal_.printed.clear();
  ASSERT_EQ(PrintReceipt(*driver_, fiscal_), 0);
  const std::vector<std::string> expected = {
      "  Терминал          : T-01",
      "  Номер платежа     : ",
      "  Дата              : 07.12.2026",
      "  Время             : 10:59:14",
      "  Провайдер         : МТС",
      "  Номер абонента    : 9161234567",
      "  Сумма             : 100.00 Руб",
      "  Комиссия          : 2.50 %",
      "  Зачислено         : 97.50 Руб",
      "",
      "Спасибо",
  };
  EXPECT_EQ(fiscal_.printed, expected);
  // Returns the calls from the first occurrence of call to the end, or an empty vector when call
  // never occurs.
  auto after = [&](const std::string& call) {
    const auto at = std::find(fiscal_.calls.begin(), fiscal_.calls.end(), call);
    return std::vector<std::string>(at, fiscal_.calls.end());
  };
  // The quantity goes through std::to_string of a double, hence six decimals. CloseSum1 carries
  // the same value as SalePrice, and every other sum, amount and group is 0. The status is read
  // after the sale, before CloseReceipt and after it.
  EXPECT_EQ(after("SaleQuantity=1.000000"),
            (std::vector<std::string>{
                "SaleQuantity=1.000000", "SalePrice=1000000", "SaleDepartment=3", "ReadStatus",
                "RegisterSale", "CloseSum1=1000000", "CloseSum2=0", "CloseSum3=0", "CloseSum4=0",
                "CloseAmount=0", "CloseGroup1=0", "CloseGroup2=0", "CloseGroup3=0", "CloseGroup4=0",
                "ReadStatus", "CloseReceipt", "ReadStatus"}));
  EXPECT_EQ(fiscal_.Count("PrepareReceipt"), 1u);  // operator 1, mode 2: resuming allowed
}

TEST_F(DocumentsTest, ReceiptResumesFromTheLastPrintedLineOnlyWhenAllowed) {
  struct TCase {
    std::array<int32_t, 5> status;
    std::string firstAfterFailure;
  };
  const std::vector<TCase> cases = {
      {{1, 0, 2, 0, 5}, "  Время             : 00:00:00"},  // the fourth line again (no slip)
      {{0, 0, 2, 0, 5}, "  Терминал          : T-01"},      // no operator: from the top
      {{1, 0, 1, 0, 5}, "  Терминал          : T-01"},      // mode 1: from the top
  };
  // Status values 1 and 3 (status[0] and status[2]) decide where printing resumes. The fifth
  // PrintLine fails with 114 and the single yes answer retries. printed keeps only successful
  // lines, so printed[4] is the first line printed after the failure.
  for (const TCase& c : cases) {
    fiscal_.statusValues = c.status;
    fiscal_.printed.clear();
    fiscal_.failures["PrintLine"] = {0, 0, 0, 0, 114};
    questions_.clear();
    answers_ = {true};
    ASSERT_EQ(PrintReceipt(*driver_, fiscal_), 0);
    ASSERT_EQ(questions_.size(), 1u);
    // The question carries the code followed by the recording driver's ResultCodeText for it.
    EXPECT_EQ(questions_[0], "Ошибка при печати чека: 114, Ошибка 114.\r\nПовторить операцию ?");
    ASSERT_GT(fiscal_.printed.size(), 4u);
    EXPECT_EQ(fiscal_.printed[4], c.firstAfterFailure) << c.status[0] << " " << c.status[2];
  }
}

TEST_F(DocumentsTest, FailuresAskAndEndInTheResult) {
  answers_ = {true, false};
  // The third line fails with 50 and the answer is yes. The retried slip then fails at the fourth
  // line of its second run with 51, and the answer is no, so 51 and its text become the result.
  fiscal_.failures["PrintLine"] = {0, 0, 50, 0, 0, 0, 51};
  EXPECT_EQ(PrintSlip(*driver_, fiscal_), 51);
  EXPECT_EQ(driver_->ResultDescription(), "51, Ошибка 51");
  ASSERT_EQ(questions_.size(), 2u);
  EXPECT_EQ(questions_[0], "Ошибка при печати слипа: 50, Ошибка 50.\r\nПовторить операцию ?");
  // A retried slip starts again from its top.
  EXPECT_EQ(
      std::count(fiscal_.printed.begin(), fiscal_.printed.end(), "  Терминал          : T-01"), 2);

  questions_.clear();
  // RegisterSale fails twice, first with 78 and then with 79. After the yes, the no ends the
  // receipt before it is closed.
  fiscal_.failures["RegisterSale"] = {78, 79};
  answers_ = {true, false};
  EXPECT_EQ(PrintReceipt(*driver_, fiscal_), 79);
  EXPECT_EQ(fiscal_.Count("CloseReceipt"), 0u);
  EXPECT_EQ(questions_.size(), 2u);

  questions_.clear();
  // Index -1 is rejected with -199. The one question is answered no because no answers are left.
  driver_->SetOperatorIndex(-1);
  EXPECT_EQ(PrintSlip(*driver_, fiscal_), -199);
  EXPECT_EQ(driver_->ResultDescription(), "Неверный индекс оператора.");
  EXPECT_EQ(questions_.size(), 1u);
}

TEST_F(DocumentsTest, TestModeTouchesNoFiscalDriver) {
  driver_->SetTestMode(true);
  // Index 5 is out of range, yet test mode prints nothing and reports 0.
  driver_->SetOperatorIndex(5);
  EXPECT_EQ(PrintSlip(*driver_, fiscal_), 0);
  EXPECT_EQ(PrintReceipt(*driver_, fiscal_), 0);
  EXPECT_TRUE(fiscal_.calls.empty());
  EXPECT_EQ(payment::tallix::PreCheck(*driver_, fiscal_), 0);  // the device check still runs
  EXPECT_EQ(fiscal_.calls, std::vector<std::string>{"ReadStatus"});
}

}  // namespace
