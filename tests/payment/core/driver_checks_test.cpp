// Input checks, the commission arithmetic and the result convention.
#include <gtest/gtest.h>

#include "common/driver_error.h"
#include "payment/core/driver.h"
#include "payment/core/number_text.h"
#include "support/temp_dir.h"

namespace {

using payment::core::TDriver;

// Builds options that set only the parameter file; everything else keeps its default.
payment::core::TDriverOptions At(const std::filesystem::path& file) {
  payment::core::TDriverOptions options;
  options.paramsFile = file;
  return options;
}

class DriverChecksTest : public ::testing::Test {
 protected:
  testing_support::TTempDir dir_;
  // driver_ is declared after dir_, so the temporary directory exists before the driver is built
  // from a path inside it.
  TDriver driver_{At(dir_.Path() / "zenpa.xml")};
};

// Phone errors give -3 and sum errors give -2. When both the phone and the sum are wrong, only the
// phone message is reported.
TEST_F(DriverChecksTest, PhoneAndSumAreCheckedPhoneFirst) {
  const std::string notNumber =
      "Неверное значение суммы оплаты.\r\nНевозможно преобразовать в число.";
  const std::string range = "Сумма оплаты может быть от 10 до 30 000 руб.";
  struct TCase {
    std::string phone, sum;
    int32_t code;
    std::string description;
  };
  const std::vector<TCase> cases = {
      {"912345678", "100", -3, "Необходимо задать 10 цифр номера."},
      {"91234567890", "100", -3, "Необходимо задать 10 цифр номера."},
      {"912345678a", "100", -3, "В номере телефона допустимы только цифры."},
      {"912345678ж", "100", -3, "В номере телефона допустимы только цифры."},  // 11 bytes
      {"912345678", "abc", -3, "Необходимо задать 10 цифр номера."},  // only the phone error
      {"9123456789", "10", 0, "Ошибок нет"},
      {"9123456789", "30000", 0, "Ошибок нет"},
      {"9123456789", "30000.0000", 0, "Ошибок нет"},
      {"9123456789", "9.99", -2, range},
      {"9123456789", "30000.01", -2, range},
      {"9123456789", "-100", -2, range},
      {"9123456789", "abc", -2, notNumber},
      {"9123456789", "", -2, notNumber},
      {"9123456789", "10,5", -2, notNumber},  // the separator is "."
      {"9123456789", "99999999999999999999", -2, notNumber},
  };
  // Each case sets both fields before CheckInput, so nothing carries over from the previous case.
  // The returned code must equal the stored ResultCode.
  for (const TCase& c : cases) {
    driver_.SetPhoneNumber(c.phone);
    driver_.SetSumText(c.sum);
    EXPECT_EQ(driver_.CheckInput(), c.code) << c.phone << " " << c.sum;
    EXPECT_EQ(driver_.ResultCode(), c.code);
    EXPECT_EQ(driver_.ResultDescription(), c.description) << c.phone << " " << c.sum;
  }
}

// Sums are in units of 0.0001 rouble, so 1000000 is 100 roubles. At 2.5 percent, 1000000 × 0.975 =
// 975000 is credited, which formats as "97.50".
TEST_F(DriverChecksTest, CreditedAmountRoundsToTheUnitTiesToEven) {
  auto& list = driver_.Operators();
  payment::core::SetOperator(list.Add(), "a", "A", 2.5);
  payment::core::SetOperator(list.Add(), "b", "B", 0);
  payment::core::SetOperator(list.Add(), "c", "C", 50);
  payment::core::SetOperator(list.Add(), "d", "D", 100);
  struct TCase {
    int index;
    int64_t sum, credited;
  };
  const std::vector<TCase> cases = {
      {0, 1000000, 975000},  // 100 roubles at 2.5 percent: 97.50
      {1, 1000000, 1000000},
      {2, 1, 0},  // 0.5 of a unit goes to the even 0
      {2, 3, 2},  // 1.5 goes to 2
      {2, 5, 2},  // 2.5 goes to 2
      {3, 300000000, 0},
  };
  for (const TCase& c : cases) {
    driver_.SetOperatorIndex(c.index);
    EXPECT_EQ(driver_.CreditedAmount(c.sum), c.credited) << c.index << " " << c.sum;
  }
  driver_.SetOperatorIndex(0);
  EXPECT_EQ(payment::core::FormatCurrency(driver_.CreditedAmount(1000000)), "97.50");
  // The four operators sit at indexes 0..3, so 4 is out of range. -1 is also out of range and
  // carries the message checked below.
  driver_.SetOperatorIndex(4);
  EXPECT_THROW(driver_.CreditedAmount(1000000), std::out_of_range);
  driver_.SetOperatorIndex(-1);
  try {
    driver_.CurrentOperator();
    FAIL();
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "Неверный индекс оператора.");
  }
}

// FormatCurrency rounds units to kopecks with halves away from zero: 1000049 is 100.0049 and gives
// "100.00", 1000050 gives "100.01", and its negative gives "-100.01". ParseCurrency instead rounds
// halves to even.
TEST_F(DriverChecksTest, NumbersAreReadAndWrittenWithAPoint) {
  using namespace payment::core;
  EXPECT_EQ(FormatCurrency(975000), "97.50");
  EXPECT_EQ(FormatCurrency(1000049), "100.00");
  EXPECT_EQ(FormatCurrency(1000050), "100.01");
  EXPECT_EQ(FormatCurrency(-1000050), "-100.01");
  EXPECT_EQ(ParseCurrency("97.50"), 975000);
  EXPECT_EQ(ParseCurrency("0.00005"), 0);  // ties to even
  EXPECT_EQ(ParseCurrency("0.00015"), 2);
  EXPECT_EQ(ParseCurrency("0.000051"), 1);
  EXPECT_EQ(ParseCurrency("."), std::nullopt);
  // FormatDecimal keeps at most 15 significant digits, as the 1/3 case shows, and never writes an
  // exponent, so ParseDecimal reads its output back.
  EXPECT_EQ(FormatDecimal(2.5), "2.5");
  EXPECT_EQ(FormatDecimal(0), "0");
  EXPECT_EQ(FormatDecimal(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(FormatDecimal(0.00001), "0.00001");  // never an exponent: the reader refuses it
  EXPECT_EQ(ParseDecimal(FormatDecimal(0.0000123)), 0.0000123);
  EXPECT_EQ(FormatDecimal(1e20), "100000000000000000000");
  EXPECT_EQ(FormatFixed2(2.5), "2.50");
  // ParseDecimal also accepts a comma, unlike the sum check above, which refuses "10,5".
  EXPECT_EQ(ParseDecimal("2,5"), 2.5);
  EXPECT_EQ(ParseDecimal("inf"), std::nullopt);
}

TEST_F(DriverChecksTest, ResultConventionAndRetryQuestion) {
  // An EDriverError keeps its own code. Any other exception becomes -199 with its what() as the
  // description, and SetSuccess sets 0 and the no-error text.
  EXPECT_EQ(driver_.SetError(common::EDriverError(5, "five")), 5);
  EXPECT_EQ(driver_.ResultDescription(), "five");
  EXPECT_EQ(driver_.SetError(std::runtime_error("other")), -199);
  EXPECT_EQ(driver_.ResultDescription(), "other");
  EXPECT_EQ(driver_.SetSuccess(), 0);
  EXPECT_EQ(driver_.ResultDescription(), "Ошибок нет");

  EXPECT_FALSE(driver_.AskRetry("печати чека", "1, Ошибка"));  // no one to ask: no
  std::string caption, text;
  driver_.SetRetryQuestion([&](const std::string& c, const std::string& t) {
    caption = c;
    text = t;
    return true;
  });
  // The callback gets the fixed caption and the text "Ошибка при " + action + ": " + detail +
  // ".\r\nПовторить операцию ?", and its answer becomes AskRetry's result.
  EXPECT_TRUE(driver_.AskRetry("печати чека", "1, Ошибка"));
  EXPECT_EQ(caption, "Драйвер платежей");
  EXPECT_EQ(text, "Ошибка при печати чека: 1, Ошибка.\r\nПовторить операцию ?");
}

}  // namespace
