// The device against the virtual printer: composites, caches and model detection end to end.
#include <gtest/gtest.h>

#include <memory>

#include "emulator/frsim.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "support/log_capture.h"

namespace {

using namespace fiscal::device;

// Port number handed to the serial link together with the simulator's path; all tests in the
// fixture use the same one.
constexpr int kPortNumber = 48;
constexpr int kReceipt = 2;

class DeviceFrsimTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so sim_ exists before port_ reads its path and device_
  // gets the finished link; only then does the body connect at 115200 baud with a 500 ms time-out
  // and set password 30. Model 252 is the default, and a subclass passes another number.
  explicit DeviceFrsimTest(int model = 252) : sim_(Options(model)) {
    device_.Connect(115200, 500);
    device_.SetPassword(30);
  }
  static emulator::TFrsimOptions Options(int model) {
    emulator::TFrsimOptions options;
    options.lineTimeMs = 0;
    options.model = model;
    return options;
  }
  testing_support::TLogCapture log_;
  emulator::TFrsim sim_;
  fiscal::link::TSerialPort port_{kPortNumber, sim_.Path()};
  std::shared_ptr<fiscal::link::TLocalConnection> link_ =
      std::make_shared<fiscal::link::TLocalConnection>(port_);
  TFiscalPrinterDevice device_{link_};
};

// Detection of model 252 gives a print width of 24. The first text line has 33 characters, so it
// is cut after 24 ("…уважаемый п") and the remaining 9 go on a new line. FormatLine pads "Сумма"
// and "5.00" apart to exactly 24 characters: 5 + 15 spaces + 4.
TEST_F(DeviceFrsimTest, RussianLinesComeBackFromTheTapeCutToTheModelWidth) {
  device_.UpdateModel();
  ASSERT_EQ(device_.GetModel().Name, "SOVIN");
  ASSERT_EQ(device_.PrintWidth(), 24);
  device_.PrintLines(kReceipt, 1, "Добрый день, уважаемый покупатель\nИтого: 100");
  device_.PrintString(kReceipt, device_.FormatLine("Сумма", "5.00"));
  const std::vector<std::string> expected = {"Добрый день, уважаемый п", "окупатель", "Итого: 100",
                                             "Сумма               5.00"};
  EXPECT_EQ(sim_.Tape(), expected);
}

TEST_F(DeviceFrsimTest, BoldLineReturnsTheOperatorTheVirtualPrinterAnswers) {
  device_.UpdateModel();
  // The 30 returned is the operator byte in the simulator's answer, and the same number as the
  // password set in the constructor.
  EXPECT_EQ(device_.PrintBoldString(kReceipt, "Итого"), 30);
  EXPECT_EQ(sim_.Tape(), std::vector<std::string>{"Итого"});
}

// Each distinct (table, field) pair is described once and then cached. Reading (2,1,1) and (1,1,3)
// leaves two field descriptions, and ReadTableStructure(2) leaves one table description. The
// cached minimum of 10 is what rejects the write of 5.
TEST_F(DeviceFrsimTest, TablesAreDescribedOnceAndConverted) {
  EXPECT_EQ(device_.ReadTableStr(2, 1, 1), "Оператор 1");
  device_.WriteTableStr(2, 1, 1, "Кассир Иванов");
  EXPECT_EQ(device_.ReadTableStr(2, 1, 1), "Кассир Иванов");
  device_.WriteTableInt(1, 1, 3, 250);
  EXPECT_EQ(device_.ReadTableInt(1, 1, 3), 250);
  const TPrinterFieldRec pulse = device_.ReadFieldStructure(1, 3);
  EXPECT_EQ(pulse.Size, 2);
  EXPECT_EQ(pulse.MinValue, 10);
  EXPECT_EQ(pulse.MaxValue, 1000);
  EXPECT_EQ(device_.Fields().Count(), 2);
  EXPECT_THROW(device_.WriteTableInt(1, 1, 3, 5), EFiscalPrinterException);  // below minimum
  const TPrinterTableRec operators = device_.ReadTableStructure(2);
  EXPECT_EQ(operators.RowCount, 30);
  EXPECT_EQ(operators.FieldCount, 1);
  EXPECT_EQ(device_.Tables().Count(), 1);
}

TEST_F(DeviceFrsimTest, RegisterSumsFollowAReceipt) {
  // The total 3700 is 2000/1000 × 1500 plus 1000/1000 × 700. The 5000 passed to ReceiptClose does
  // not appear in the sales sum.
  device_.OpenReceipt(0);
  device_.Sale({2000, 1500, 1, 0, 0, 0, 0, "Хлеб"});
  device_.Sale({1000, 700, 3, 0, 0, 0, 0, "Молоко"});
  device_.ReceiptClose({5000, 0, 0, 0, 0, 0, 0, 0, 0, ""});
  EXPECT_EQ(device_.ReadRegisterSumC(), 3700);  // the shift's sales over all departments
  EXPECT_EQ(device_.ReadRegisterSumC(), sim_.CashRegister(121) + sim_.CashRegister(129));
  EXPECT_EQ(device_.ReadRegisterSumE(), 0);  // no returns
  device_.CashIn(10000);
  EXPECT_EQ(device_.ReadCashRegister(242), 10000);
}

class DeviceFrsimModelTest : public DeviceFrsimTest {
 protected:
  // Here the simulator reports model 7 instead of 252.
  DeviceFrsimModelTest() : DeviceFrsimTest(7) {}
};

TEST_F(DeviceFrsimModelTest, UpdateModelFindsTheReportedModel) {
  // Before detection the device uses the empty model's width of 40. Model ID 7 is at index 3 of
  // the built-in ID list {-1, 0, 4, 7, 250, 252}, and its width is 50.
  EXPECT_EQ(device_.PrintWidth(), 40);
  device_.UpdateModel();
  EXPECT_EQ(device_.GetModel(), BuiltInModels()[3]);
  EXPECT_EQ(device_.PrintWidth(), 50);
  const auto block = testing_support::LastBetweenSeparators(log_.Lines());
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(block[0], "[DEBUG] Model.ID: 7");
  EXPECT_EQ(block[1], "[DEBUG] Model.Name: DANTO");
}

}  // namespace
