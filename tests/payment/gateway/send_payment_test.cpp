// The payment through the real demo gateway plugin: numbers, values sent, failures and retries.
#include <gtest/gtest.h>

#include <fstream>

#include "payment/core/driver.h"
#include "payment/gateway/mobile_operator.h"
#include "support/temp_dir.h"

namespace {

using payment::core::TDriver;
using payment::gateway::SendPayment;
using payment::gateway::TGatewayOptions;
using payment::gateway::TMobileOperator;

// Each test gets a fresh temp directory, so the parameter file and the demo gateway's state file
// start out absent. Two operators are set up: mts at 2.5 percent and beeline at 0. The phone has
// ten digits and the sum is 100.
class SendPaymentTest : public ::testing::Test {
 protected:
  SendPaymentTest() {
    payment::core::TDriverOptions options;
    options.paramsFile = dir_.Path() / "zenpa.xml";
    // Answers retry questions from answers_ in order and says no once the list runs out. A test
    // that scripts no answers therefore gets exactly one question before a failure ends the
    // payment. Every question text is kept in questions_.
    options.askRetry = [this](const std::string&, const std::string& text) {
      questions_.push_back(text);
      const bool yes = !answers_.empty() && answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return yes;
    };
    driver_ = std::make_unique<TDriver>(options);
    payment::core::SetOperator(driver_->Operators().Add(), "mts", "МТС", 2.5);
    payment::core::SetOperator(driver_->Operators().Add(), "beeline", "Билайн", 0);
    driver_->SetPhoneNumber("9161234567");
    driver_->SetSumText("100");
  }

  // Builds the plugin path and its config string. The state file always comes first, and a
  // non-empty failure script follows after a semicolon, e.g.
  // "state=<dir>/demo-state.txt;fail=Send;times=2".
  TGatewayOptions Gateway(const std::string& failure = "") const {
    return {ZENPA_DEMO_GATEWAY,
            "state=" + State().string() + (failure.empty() ? "" : ";" + failure)};
  }
  std::filesystem::path State() const { return dir_.Path() / "demo-state.txt"; }
  // The last payment the demo gateway recorded: "phone;operator;sum;amount".
  std::string LastPayment() const {
    std::ifstream file(State());
    std::string number, payment;
    // The first line is read only to skip it; the recorded payment is on the second.
    std::getline(file, number);
    std::getline(file, payment);
    return payment;
  }

  testing_support::TTempDir dir_;
  std::unique_ptr<TDriver> driver_;
  std::vector<std::string> questions_;
  std::vector<bool> answers_;
};

TEST_F(SendPaymentTest, PaymentsAreNumberedAcrossBindingsWithTheValuesSent) {
  {
    TMobileOperator binding(Gateway());
    EXPECT_TRUE(binding.Started());
    EXPECT_EQ(SendPayment(*driver_, binding), 0);
    EXPECT_EQ(driver_->ResultDescription(), "Ошибок нет");
    EXPECT_EQ(driver_->PaymentNumber(), "00000001");
    // 2.5 percent of 100 leaves 97.50 to credit, while beeline at 0 percent credits the full
    // 100.00.
    EXPECT_EQ(LastPayment(), "9161234567;mts;100.00;97.50");
    driver_->SetOperatorIndex(1);
    EXPECT_EQ(SendPayment(*driver_, binding), 0);
    EXPECT_EQ(LastPayment(), "9161234567;beeline;100.00;100.00");
  }
  // The third payment gets 00000003 through a new binding, so the numbering outlives the first
  // binding.
  TMobileOperator next(Gateway());  // another run of the host
  EXPECT_EQ(SendPayment(*driver_, next), 0);
  EXPECT_EQ(driver_->PaymentNumber(), "00000003");
  EXPECT_TRUE(questions_.empty());
}

TEST_F(SendPaymentTest, TestModeCallsNoGatewayAndKeepsThePaymentNumber) {
  TMobileOperator missing({dir_.Path() / "none.so", ""});
  TMobileOperator failing(Gateway("fail=BeginPayment"));
  // In test mode the missing plugin, the failing gateway and operator index 7 (out of range for
  // two operators) all end in 0. No state file appears.
  driver_->SetTestMode(true);
  driver_->SetOperatorIndex(7);
  EXPECT_EQ(SendPayment(*driver_, missing), 0);
  EXPECT_EQ(SendPayment(*driver_, failing), 0);
  EXPECT_EQ(driver_->PaymentNumber(), "");
  EXPECT_FALSE(std::filesystem::exists(State()));
  EXPECT_TRUE(questions_.empty());
}

TEST_F(SendPaymentTest, FailuresEndInTheResultAfterTheRetryQuestion) {
  const std::string question = "Ошибка при отправке платежа: %s.\r\nПовторить операцию ?";
  struct TCase {
    std::string failure;
    std::vector<bool> answers;
    int32_t code;
    std::string description;
    size_t questions;
  };
  // In the second case Send fails twice and the third try succeeds after two yes answers. The
  // third case scripts no text, so its description carries the gateway's own text for code 9.
  const std::vector<TCase> cases = {
      {"fail=Send;code=5;text=Нет средств",
       {false},
       5,
       "Ошибка Mobile Operator.\r\n(5) Нет средств",
       1},
      {"fail=Send;code=5;text=Нет средств;times=2", {true, true}, 0, "Ошибок нет", 2},
      {"fail=BeginPayment;code=9",
       {true, false},
       9,
       "Ошибка Mobile Operator.\r\n(9) Отказ демонстрационного шлюза",
       2},
      {"fail=Start;code=4;text=Сервер недоступен",
       {false},
       4,
       "Ошибка Mobile Operator.\r\n(4) Сервер недоступен",
       1},
  };
  // The fixture and driver_ are shared by every case, so questions_ and answers_ are reset each
  // time, while a new binding takes the case's failure script.
  for (const TCase& c : cases) {
    questions_.clear();
    answers_ = c.answers;
    TMobileOperator binding(Gateway(c.failure));
    EXPECT_EQ(SendPayment(*driver_, binding), c.code) << c.failure;
    EXPECT_EQ(driver_->ResultDescription(), c.description) << c.failure;
    ASSERT_EQ(questions_.size(), c.questions) << c.failure;
    // In the case that ends in success the description is "Ошибок нет", so the first question is
    // expected to quote the Send failure with code 5.
    const std::string first =
        c.code == 0 ? "Ошибка Mobile Operator.\r\n(5) Нет средств" : c.description;
    std::string expected = question;
    expected.replace(expected.find("%s"), 2, first);
    EXPECT_EQ(questions_[0], expected) << c.failure;
  }
}

TEST_F(SendPaymentTest, StartFailingAtCreationIsSilentAndTriedAgainAtThePayment) {
  // With times=1, Start fails only at construction. Started() is then false without any error, and
  // SendPayment starts the binding again.
  TMobileOperator binding(Gateway("fail=Start;times=1"));
  EXPECT_FALSE(binding.Started());
  EXPECT_EQ(SendPayment(*driver_, binding), 0);
  EXPECT_TRUE(binding.Started());
  EXPECT_EQ(driver_->PaymentNumber(), "00000001");
}

TEST_F(SendPaymentTest, MissingPluginBadOperatorAndBadSumGiveTheirResults) {
  TMobileOperator missing({dir_.Path() / "none.so", ""});
  // answers_ is empty, so the single retry question is answered no. The missing plugin then ends
  // in -199, with the plugin's path in the description.
  EXPECT_EQ(SendPayment(*driver_, missing), -199);
  EXPECT_NE(driver_->ResultDescription().find("none.so"), std::string::npos);
  EXPECT_EQ(questions_.size(), 1u);  // asked before giving up

  questions_.clear();
  TMobileOperator binding(Gateway());
  // Index 2 is one past the last of the two operators.
  driver_->SetOperatorIndex(2);
  EXPECT_EQ(SendPayment(*driver_, binding), -199);
  EXPECT_EQ(driver_->ResultDescription(), "Неверный индекс оператора.");
  driver_->SetOperatorIndex(0);
  driver_->SetSumText("сто");
  // A sum that is not a number gives -2. Neither this nor the bad index asks a question or creates
  // the gateway's state file.
  EXPECT_EQ(SendPayment(*driver_, binding), -2);
  EXPECT_TRUE(questions_.empty());
  EXPECT_FALSE(std::filesystem::exists(State()));
}

}  // namespace
