// The C API from a C program: three operators and a payment on frsim through the demo gateway.
#include <gtest/gtest.h>

#include <algorithm>

#include "emulator/frsim.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// Runs the C host program with a configuration path that does not exist yet, the demo gateway with
// a state file, and frsim's device as a local printer.
TEST(CHostTest, CProgramTakesAPaymentPrintedOnTheTape) {
  emulator::TFrsimOptions options;
  options.model = 0;
  options.lineTimeMs = 0;
  // A line time of 0 makes frsim print without delay.
  emulator::TFrsim sim(options);
  testing_support::TTempDir dir;
  const auto run = testing_support::RunProgram(
      {ZENPA_C_HOST, (dir.Path() / "zenpa.xml").string(), ZENPA_DEMO_GATEWAY,
       "state=" + (dir.Path() / "gateway.txt").string(), "local:" + sim.Path()});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Each expected line must appear somewhere in the output, followed by a newline; their order is
  // not checked.
  const std::vector<std::string> expected = {
      "REFUSED Неверное значение процента комиссии.\r\nДопустимые значения: 0..100",
      "STEP Заполнение полей: -3 Необходимо задать 10 цифр номера.",
      "STEP Проверка ФР: 0 Ошибок нет",
      "STEP Печать слипа: 0 Ошибок нет",
      "STEP Отправка платежа: 0 Ошибок нет",
      "STEP Печать чека: 0 Ошибок нет",
      "RESULT 0 Ошибок нет",
      "PAYMENT 00000001",
      "0 failed",
  };
  for (const std::string& line : expected) {
    EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\n" << run.out;
  }
  const std::vector<std::string> tape = sim.Tape();
  // Each line must equal a whole tape line, found anywhere on the tape.
  for (const std::string& line : std::vector<std::string>{
           "ООО \"Ромашка\"", "  Терминал          : KASSA-1", "  Будет зачислено   : 97.50 Руб",
           "  " + std::string(32, '_'), "  Номер платежа     : 00000001",
           "НАЛИЧНЫМИ                    =100.00"}) {
    EXPECT_NE(std::find(tape.begin(), tape.end(), line), tape.end()) << line;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "zenpa.xml"));  // written at the end
}

}  // namespace
