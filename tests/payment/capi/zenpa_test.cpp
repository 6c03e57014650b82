// The payment driver object: its members and the headless payment.
#include <gtest/gtest.h>

#include <regex>

#include "emulator/frsim.h"
#include "payment/capi/zenpa.h"
#include "payment/tallix/fiscal_driver.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using payment::capi::TZenpa;

// Each test gets a fresh temporary directory, so the parameter file named in Options does not
// exist yet and a new TZenpa starts with result -199.
class ZenpaTest : public ::testing::Test {
 protected:
  payment::capi::TZenpaOptions Options(const std::string& failure = "") {
    payment::capi::TZenpaOptions options;
    options.paramsFile = dir_.Path() / "zenpa.xml";
    // The gateway config is "state=" plus a file in the temp directory, a semicolon, then the
    // optional failure spec. For example:
    // "state=<dir>/gateway.txt;fail=Send;code=5;text=...;times=1".
    options.gateway = {ZENPA_DEMO_GATEWAY,
                       "state=" + (dir_.Path() / "gateway.txt").string() + ";" + failure};
    // Every TZenpa built from these options gets the fixture's manual clock.
    options.clock = &clock_;
    return options;
  }
  static emulator::TFrsimOptions SimOptions() {
    emulator::TFrsimOptions options;
    options.model = 0;
    options.lineTimeMs = 0;
    return options;
  }

  testing_support::TLogCapture log_;
  testing_support::TTempDir dir_;
  common::TManualClock clock_;
};

// Two objects built from identical options still keep separate properties.
TEST_F(ZenpaTest, MembersActOnTheDriverAndTwoObjectsAreIndependent) {
  TZenpa first(Options());
  TZenpa second(Options());
  EXPECT_EQ(first.ResultCode(), -199);  // no parameter file yet
  first.SetTestMode(5);
  EXPECT_EQ(first.TestMode(), -1);
  EXPECT_EQ(second.TestMode(), 0);
  first.SetTestMode(0);
  EXPECT_EQ(first.TestMode(), 0);
  first.SetDepartment(3);
  first.SetPassword(30);
  first.SetParentWnd(77);
  EXPECT_EQ(second.Department(), 1);
  EXPECT_EQ(second.Password(), 79);
  EXPECT_EQ(first.ParentWnd(), 77);
  EXPECT_EQ(first.ResultCode(), -199);  // properties leave the result alone
  EXPECT_TRUE(std::regex_match(first.FileVersion(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));

  EXPECT_EQ(first.ShowPayDialog(nullptr), -199);
  EXPECT_EQ(first.ResultDescription(), "Фискальный драйвер не задан");
  EXPECT_EQ(first.ShowProperties(), -199);  // no windows in this build
  bool shown = false;
  // The callback receives the parent window set above, so shown becomes true only if the 77 from
  // SetParentWnd reaches it.
  first.SetPropertiesDialog([&](payment::core::TDriver&, payment::tallix::ITallix46*, int32_t wnd) {
    shown = wnd == 77;
  });
  EXPECT_EQ(first.ShowProperties(), 0);
  EXPECT_TRUE(shown);
}

TEST_F(ZenpaTest, XmlParamsGoToAndComeFromTheNamedFile) {
  TZenpa zenpa(Options());
  zenpa.Driver().SetTerminalID("77");
  const std::string named = (dir_.Path() / "named.xml").string();
  EXPECT_EQ(zenpa.XMLSaveParams(named), 0);
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "zenpa.xml"));
  zenpa.Driver().SetTerminalID("other");
  EXPECT_EQ(zenpa.XMLLoadParams(named), 0);
  EXPECT_EQ(zenpa.Driver().TerminalID(), "77");
  EXPECT_EQ(zenpa.XMLLoadParams((dir_.Path() / "missing.xml").string()), -199);
  EXPECT_EQ(zenpa.XMLSaveParams(""), -199);
}

TEST_F(ZenpaTest, HeadlessPaymentRunsTheStepsInOrderAndStopsAtAFailure) {
  emulator::TFrsim sim(SimOptions());
  auto fiscal = payment::tallix::OpenFiscalDriver("local:" + sim.Path());
  TZenpa zenpa(Options("fail=Send;code=5;text=Нет средств;times=1"));
  payment::core::SetOperator(zenpa.Driver().Operators().Add(), "mts", "МТС", 2.5);
  std::vector<std::string> steps;
  auto report = [&](const std::string& step, int32_t code, const std::string& text) {
    steps.push_back(step + " " + std::to_string(code) + " " + text);
  };

  // A sum of 9 is below the 10 rouble minimum, so Pay stops at the field step with -2. The
  // simulator tape stays empty because nothing is printed before the input is accepted.
  EXPECT_EQ(zenpa.Pay(*fiscal, "9161234567", "9", "mts", report), -2);
  EXPECT_EQ(steps.back(), "Заполнение полей -2 Сумма оплаты может быть от 10 до 30 000 руб.");
  EXPECT_TRUE(sim.Tape().empty());

  steps.clear();
  // The demo gateway fails the send with code 5, and with no retry question installed Pay returns
  // that code after the slip is already printed. Lower-case "мтс" still finds the operator.
  EXPECT_EQ(zenpa.Pay(*fiscal, "9161234567", "100", "мтс", report), 5);  // no retry wanted
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "Проверка ФР 0 Ошибок нет", "Заполнение полей 0 Ошибок нет",
                       "Печать слипа 0 Ошибок нет",
                       "Отправка платежа 5 Ошибка Mobile Operator.\r\n(5) Нет средств"}));
  // This is the tape length after the slip, so the search below only looks at lines printed by the
  // next payment.
  const size_t slipLines = sim.Tape().size();

  steps.clear();
  int asked = 0;
  // This callback would answer yes to the first question only. asked stays 0 because this time the
  // send does not fail.
  zenpa.SetRetryQuestion([&](const std::string&, const std::string&) { return ++asked == 1; });
  EXPECT_EQ(zenpa.Pay(*fiscal, "9161234567", "100", "mts", report), 0);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(steps.back(), "Печать чека 0 Ошибок нет");
  // The payment number is padded to eight digits, and the same text must appear among the newly
  // printed tape lines.
  EXPECT_EQ(zenpa.Driver().PaymentNumber(), "00000001");
  const std::vector<std::string> tape = sim.Tape();
  EXPECT_NE(std::find(tape.begin() + static_cast<long>(slipLines), tape.end(),
                      "  Номер платежа     : 00000001"),
            tape.end());

  steps.clear();
  // An unknown operator passes the device and field steps and fails only at the slip step with
  // -199, so the operator is resolved when the slip is printed.
  EXPECT_EQ(zenpa.Pay(*fiscal, "9161234567", "100", "unknown", report), -199);
  EXPECT_EQ(steps.back(), "Печать слипа -199 Неверный индекс оператора.");
}

}  // namespace
