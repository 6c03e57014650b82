// The printer's state across a restart: everything a user counts on comes back, a file that is
// not a state is refused and left alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_bytes.h"
#include "common/clock.h"
#include "emulator/printer.h"
#include "emulator/state_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace emulator;
using namespace emulator_test;

// at(1) throws on an answer shorter than two bytes rather than reading past it.
uint8_t Result(const std::string& answer) { return static_cast<uint8_t>(answer.at(1)); }

// Reads the whole file so a test can compare it with exactly what it wrote.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

class StateTest : public ::testing::Test {
 protected:
  // Each call builds a printer that loads from and saves to file_ and writes no tape files; every
  // printer shares the one manual clock, so the long status shows the same time before and after a
  // restart.
  std::unique_ptr<TPrinter> Start(int model = kFortyColumnModel) {
    return std::make_unique<TPrinter>(
        TPrinterConfig{.model = model, .lineTimeMs = 0, .clock = &clock_},
        TPrinterFiles{.tape = "", .slipTape = "", .state = file_.string()});
  }

  // Declared before file_, which is built from dir_.Path() during member initialization.
  testing_support::TTempDir dir_;
  fs::path file_ = dir_.Path() / "fr.state";
  common::TManualClock clock_{{2026, 12, 7, 10, 0, 0, 0}};
};

TEST_F(StateTest, ARestartKeepsTheShiftTheReceiptAndTheMemory) {
  auto printer = Start();
  ASSERT_EQ(Result(printer->Execute(CashMove(0x50, 10000))), 0);
  ASSERT_EQ(Result(printer->Execute(Open(0))), 0);
  ASSERT_EQ(Result(printer->Execute(Item(0x80, 1000, 700, 2, "Чай"))), 0);
  ASSERT_EQ(Result(printer->Execute(Close(700))), 0);
  ASSERT_EQ(Result(printer->Execute(Simple(0x41))), 0);  // shift 1 into the fiscal memory
  ASSERT_EQ(Result(printer->Execute(TCommand(0x21, kAdmin).Byte(18).Byte(0).Byte(0))), 0);
  // Byte(3).Int(2, 1).Byte(1) addresses table 3, row 1, field 1, where "ABC" is read back after
  // the restart.
  ASSERT_EQ(Result(printer->Execute(TCommand(0x1E, kAdmin).Byte(3).Int(2, 1).Byte(1).Raw("ABC"))),
            0);
  ASSERT_EQ(Result(printer->Execute(TCommand(0x28, kAdmin).Byte(0))), 0);
  ASSERT_EQ(Result(printer->Execute(Open(0))), 0);
  ASSERT_EQ(Result(printer->Execute(Item(0x80, 2000, 500, 2))), 0);
  // A reference into the printer, so the registers are copied out before reset destroys it.
  const TPrinterState& before = printer->State();
  const auto cash = before.registers.cash;
  const auto counters = before.registers.counters;
  const std::string longStatus = printer->Execute(Simple(0x11));
  // The second receipt is still open here; the restart must bring it back as an open document.
  printer.reset();
  std::vector<std::string> names;  // no temporary file left beside the state
  for (const auto& entry : fs::directory_iterator(dir_.Path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"fr.state"});

  printer = Start();
  // Refers into the new printer, so it also sees the Close below: the reopened 2.000 × 5.00 = 1000
  // receipt joins the 10000 cash-in and the 700 sale in the drawer.
  const TPrinterState& after = printer->State();
  EXPECT_EQ(after.Mode(), kModeDocumentOpen);
  EXPECT_EQ(after.registers.cash, cash);
  EXPECT_EQ(after.registers.counters, counters);
  EXPECT_EQ(after.drawerOpenings, 1u);
  EXPECT_EQ(after.tables.TextValue(3, 1, 1), "ABC");
  EXPECT_EQ(printer->Execute(Simple(0x11)), longStatus) << "the clock, the shift, the serial";
  ASSERT_EQ(Result(printer->Execute(Close(1000))), 0);
  EXPECT_EQ(after.registers.cash[cash::kCashInDrawer], 10000 + 700 + 1000);
  ASSERT_EQ(Result(printer->Execute(Simple(0x41))), 0);
  const std::string range = printer->Execute(Simple(0x64));
  EXPECT_EQ(range.substr(8), std::string("\1\0\2\0", 4)) << "shifts 1 and 2 in the memory";
  ASSERT_EQ(Result(printer->Execute(Simple(0x8C))), 0) << "the copy of the last receipt";
}

// This printer has no state file, so the receipt it opens is lost when it leaves scope and the
// next one finds the shift closed.
TEST_F(StateTest, WithoutAStateFileThePrinterStartsFresh) {
  {
    TPrinter printer({.lineTimeMs = 0, .clock = &clock_});
    ASSERT_EQ(Result(printer.Execute(Open(0))), 0);
  }
  TPrinter printer({.lineTimeMs = 0, .clock = &clock_});
  EXPECT_EQ(printer.State().Mode(), kModeShiftClosed);
}

TEST_F(StateTest, AFileThatIsNoStateIsRefusedAndKept) {
  // Each content either lacks the first line the others share or breaks one line after it.
  for (const std::string content :
       {"receipts\n", "frsim-state 1\ncash 300 5\n", "frsim-state 1\ncash 5\n",
        "frsim-state 1\nshift 1 2026-02-30 0 0 0 0 0 0 0 0\n",
        "frsim-state 1\npending-date 32767-12-31\n",  // no three-byte date can hold the year
        "frsim-state 1\nmood good\n",
        "frsim-state 1\ntable 2 1 1 4142434445464748494A4B4C4D4E4F505152535455565758\n",
        "frsim-state 1\nreceipt-line 4G\n"}) {
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // Start reads it.
    std::ofstream(file_) << content;
    try {
      Start();
      // ADD_FAILURE rather than FAIL keeps going, so the file check below and the remaining
      // contents still run.
      ADD_FAILURE() << "accepted " << content;
    } catch (const EStateFile& error) {
      EXPECT_NE(std::string(error.what()).find(file_.string()), std::string::npos) << error.what();
    }
    // A refused file must come back unchanged, neither rewritten nor removed.
    EXPECT_EQ(ReadFile(file_), content);
  }
}

}  // namespace
