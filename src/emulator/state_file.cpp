/*
 * Turns a printer's state into line-oriented text and back. SaveState writes a header line, then
 * one line per entry: a key followed by space-separated values. LoadState checks the header and
 * hands every later non-blank line to LoadLine, which accepts the entries in any order. TWriter
 * builds the lines; TReader splits one line into words and checks each value's count, format and
 * range, raising EStateFile with the line number and key. Byte strings travel as hexadecimal and
 * dates as year-month-day. ReadStateFile and WriteStateFile move the text to and from disk.
 */
#include "emulator/state_file.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "common/replace_file.h"
#include "emulator/result_codes.h"
#include "fiscal/protocol/byte_utils.h"

namespace emulator {

namespace {

// The years a printer's three-byte dates can hold.
constexpr int kFirstYear = 2000;
// 2000 plus 255, the largest value a one-byte year offset can hold.
constexpr int kLastYear = 2255;

// LoadState compares the whole first line to this exactly, so trailing spaces or a carriage return
// after it make the load fail.
constexpr const char* kHeader = "frsim-state 1";

// Numbers are not zero-padded, so month 3 is written as 3, not 03; TReader::Date reads the dashes
// back as separators.
std::string DateField(const TDate& date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
         std::to_string(date.day);
}

// Byte strings can hold spaces, zero bytes or newlines, so they are written as hex to stay one
// word on one line.
std::string Hex(const std::string& bytes) { return fiscal::protocol::StrToHexText(bytes); }

// Collects the whole text in memory; nothing reaches disk until WriteStateFile.
class TWriter {
 public:
  template <typename... TValues>
  void Line(const char* key, const TValues&... values) {
    // Values go through operator<<, where a uint8_t would print as a character rather than a
    // number, which is why callers cast byte fields to int before passing them.
    out_ << key;
    ((out_ << ' ' << values), ...);
    out_ << '\n';
  }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// The words of one line, read with checks; every failure names the line.
class TReader {
 public:
  // Splitting on any whitespace treats runs of spaces and tabs as one separator, and a trailing
  // carriage return disappears, so CRLF text loads too.
  TReader(const std::string& line, int number) : number_(number) {
    std::istringstream words(line);
    for (std::string word; words >> word;) words_.push_back(word);
  }

  // LoadState skips blank lines, so a reader always has at least this first word.
  const std::string& Key() const { return words_.at(0); }
  // The count excludes the key: "clock 5" has two words and passes ExpectCount(1).
  void ExpectCount(size_t count) const {
    if (words_.size() != count + 1) Fail("expects " + std::to_string(count) + " values");
  }
  // from_chars must consume the whole word and the value must lie in [low, high]. "12x", "+5" and
  // a number beyond int64 all fail, and so does "256" when high is 255.
  int64_t Int(size_t index, int64_t low, int64_t high) const {
    const std::string& word = words_.at(index);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) {
      Fail("holds a bad number: " + word);
    }
    return value;
  }
  // Only the words "0" and "1" are accepted.
  bool Flag(size_t index) const { return Int(index, 0, 1) == 1; }
  // Takes year, dash, month, dash, day with nothing after. The dashes must be '-', IsValidDate
  // must accept the result, and the year must lie in 2000..2255.
  TDate Date(size_t index) const {
    TDate date;
    char dash1 = 0;
    char dash2 = 0;
    std::istringstream text(words_.at(index));
    if (!(text >> date.year >> dash1 >> date.month >> dash2 >> date.day) || dash1 != '-' ||
        dash2 != '-' || !text.eof() || !IsValidDate(date) || date.year < kFirstYear ||
        date.year > kLastYear) {
      Fail("holds a bad date: " + words_.at(index));
    }
    return date;
  }
  // Needs an even count of hex digits in either case before HexToStr converts them.
  std::string Bytes(size_t index) const {
    const std::string& word = words_.at(index);
    if (word.size() % 2 != 0 ||
        word.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
      Fail("holds bad hexadecimal bytes");
    }
    return fiscal::protocol::HexToStr(word);
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw EStateFile("line " + std::to_string(number_) + " (" + Key() + ") " + what);
  }

 private:
  std::vector<std::string> words_;
  int number_;
};

// Callers use -kMaxInt64 as the low bound, so the most negative int64 is refused.
constexpr int64_t kMaxInt64 = std::numeric_limits<int64_t>::max();
// Dates run from 2000 to 2255, so the printer's clock is never further than that from any other.
constexpr int64_t kMaxClockOffset = int64_t{300} * 366 * 86400;

// Each branch first checks how many values its key takes, then parses and stores them. An unknown
// key fails the load instead of being skipped.
void LoadLine(const TReader& line, TPrinterState& state) {
  const std::string& key = line.Key();
  if (key == "clock") {
    line.ExpectCount(1);
    // Restore takes the offset and the pending date together. Each of the two entries therefore
    // passes the clock's present value for the other, and their order in the file does not matter.
    state.clock.Restore(line.Int(1, -kMaxClockOffset, kMaxClockOffset), state.clock.PendingDate());
  } else if (key == "pending-date") {
    line.ExpectCount(1);
    state.clock.Restore(state.clock.OffsetSeconds(), line.Date(1));
  } else if (key == "shift-open") {
    line.ExpectCount(1);
    state.shiftOpen = line.Flag(1);
  } else if (key == "receipt") {
    line.ExpectCount(3);
    state.receiptType = static_cast<uint8_t>(line.Int(1, 0, kOperationTypes - 1));
    // Stays false on a model without a slip station, whatever the file says.
    state.slipDocument = line.Flag(2) && state.HasSlipStation();
    state.receiptOperations = static_cast<uint16_t>(line.Int(3, 0, 0xFFFF));
  } else if (key == "receipt-line" || key == "last-receipt") {
    // Both keys append in file order, and LoadState does not clear these lists beforehand.
    line.ExpectCount(1);
    (key == "receipt-line" ? state.receiptLines : state.lastReceipt).push_back(line.Bytes(1));
  } else if (key == "operator") {
    line.ExpectCount(1);
    state.operatorNumber = static_cast<uint8_t>(line.Int(1, 0, kSystemAdministrator));
  } else if (key == "cash") {
    line.ExpectCount(2);
    // The register number is a byte, 0..255. Registers that were zero were not saved, so they keep
    // whatever value the printer started with.
    state.registers.cash[line.Int(1, 0, 255)] = line.Int(2, -kMaxInt64, kMaxInt64);
  } else if (key == "counter") {
    line.ExpectCount(2);
    state.registers.counters[line.Int(1, 0, 255)] = static_cast<uint16_t>(line.Int(2, 0, 0xFFFF));
  } else if (key == "table") {
    line.ExpectCount(4);
    // Goes through the same Write as the table command, so the table descriptions judge the value.
    // A table, row or field the model lacks, or a value Write refuses, fails the load.
    const uint8_t result = state.tables.Write(
        static_cast<uint8_t>(line.Int(1, 0, 255)), static_cast<uint16_t>(line.Int(2, 0, 0xFFFF)),
        static_cast<uint8_t>(line.Int(3, 0, 255)), line.Bytes(4));
    if (result != kOk) line.Fail("names no field or holds a value it does not take");
  } else if (key == "serial") {
    line.ExpectCount(1);
    // At most 14 decimal digits.
    state.fiscalMemory.serial = line.Int(1, 0, 99999999999999);
  } else if (key == "registration") {
    line.ExpectCount(5);
    // LoadState emptied the fiscal memory first, so this counts only the registrations read from
    // this file.
    if (state.fiscalMemory.registrations.size() >= TFiscalMemory::kMaxRegistrations) {
      line.Fail("is one too many");
    }
    // The value order matches SaveState: password, registration number, taxpayer id, last shift,
    // date.
    state.fiscalMemory.registrations.push_back(
        {static_cast<uint32_t>(line.Int(1, 0, 0xFFFFFFFF)), line.Int(2, 0, kMaxInt64),
         line.Int(3, 0, kMaxInt64), static_cast<uint16_t>(line.Int(4, 0, 0xFFFF)), line.Date(5)});
  } else if (key == "shift") {
    line.ExpectCount(10);
    if (state.fiscalMemory.shifts.size() >= TFiscalMemory::kMaxShifts) line.Fail("is one too many");
    TShiftRecord shift;
    shift.number = static_cast<uint16_t>(line.Int(1, 1, 0xFFFF));
    shift.date = line.Date(2);
    // After the number and date, each operation type t puts its total at word 3+t and its receipt
    // count at word 7+t, matching SaveState's four totals followed by four counts.
    for (int t = 0; t < kOperationTypes; ++t) {
      shift.totals[t] = line.Int(3 + t, -kMaxInt64, kMaxInt64);
      shift.receipts[t] = static_cast<uint16_t>(line.Int(7 + t, 0, 0xFFFF));
    }
    state.fiscalMemory.shifts.push_back(shift);
  } else if (key == "last-document") {
    line.ExpectCount(7);
    TJournalDocument& last = state.lastDocument;
    last.total = line.Int(1, -kMaxInt64, kMaxInt64);
    last.time.date = line.Date(2);
    last.time.hour = static_cast<int>(line.Int(3, 0, 23));
    last.time.minute = static_cast<int>(line.Int(4, 0, 59));
    last.time.second = static_cast<int>(line.Int(5, 0, 59));
    last.number = static_cast<uint16_t>(line.Int(6, 0, 0xFFFF));
    last.type = static_cast<uint8_t>(line.Int(7, 0, kOperationTypes - 1));
  } else if (key == "port") {
    line.ExpectCount(3);
    // The port index must be below kPorts; the baud code runs 0..6 and the timeout code may be any
    // byte.
    state.ports[line.Int(1, 0, kPorts - 1)] = {static_cast<uint8_t>(line.Int(2, 0, 6)),
                                               static_cast<uint8_t>(line.Int(3, 0, 255))};
  } else if (key == "drawer") {
    line.ExpectCount(1);
    state.drawerOpenings = static_cast<uint32_t>(line.Int(1, 0, 0xFFFFFFFF));
  } else if (key == "two-decimals") {
    line.ExpectCount(1);
    state.twoDecimals = line.Flag(1);
  } else {
    line.Fail("is not a state entry");
  }
}

// Reads errno when called, so it has to follow the failing call directly, before anything else can
// change errno.
[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path) {
  throw EStateFile(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

// Writes entries in a fixed order. Zero registers and an absent pending date, receipt or serial
// are left out, so on loading those keep the printer's present values.
std::string SaveState(const TPrinterState& state) {
  TWriter out;
  out.Line(kHeader);
  out.Line("clock", state.clock.OffsetSeconds());
  if (const auto& date = state.clock.PendingDate()) out.Line("pending-date", DateField(*date));
  out.Line("shift-open", state.shiftOpen ? 1 : 0);
  // The receipt line appears only while a receipt is open.
  if (state.receiptType) {
    out.Line("receipt", static_cast<int>(*state.receiptType), state.slipDocument ? 1 : 0,
             state.receiptOperations);
  }
  for (const auto& line : state.receiptLines) out.Line("receipt-line", Hex(line));
  for (const auto& line : state.lastReceipt) out.Line("last-receipt", Hex(line));
  out.Line("operator", static_cast<int>(state.operatorNumber));
  for (size_t n = 0; n < state.registers.cash.size(); ++n) {
    if (state.registers.cash[n] != 0) out.Line("cash", n, state.registers.cash[n]);
  }
  for (size_t n = 0; n < state.registers.counters.size(); ++n) {
    if (state.registers.counters[n] != 0) out.Line("counter", n, state.registers.counters[n]);
  }
  // Writes every field of every row, with rows and fields counted from 1, so a load restores each
  // whole table, not only its changed values.
  for (const auto& [number, table] : state.tables.Tables()) {
    for (uint16_t row = 1; row <= table.rows; ++row) {
      for (uint8_t field = 1; field <= table.fields.size(); ++field) {
        out.Line("table", static_cast<int>(number), row, static_cast<int>(field),
                 Hex(state.tables.Value(number, row, field)));
      }
    }
  }
  const TFiscalMemory& memory = state.fiscalMemory;
  if (memory.serial) out.Line("serial", *memory.serial);
  for (const auto& r : memory.registrations) {
    out.Line("registration", r.password, r.registrationNumber, r.taxpayerId, r.lastShift,
             DateField(r.date));
  }
  for (const auto& s : memory.shifts) {
    out.Line("shift", s.number, DateField(s.date), s.totals[0], s.totals[1], s.totals[2],
             s.totals[3], s.receipts[0], s.receipts[1], s.receipts[2], s.receipts[3]);
  }
  const TJournalDocument& last = state.lastDocument;
  // Always written, even when no document has been printed yet.
  out.Line("last-document", last.total, DateField(last.time.date), last.time.hour, last.time.minute,
           last.time.second, last.number, static_cast<int>(last.type));
  for (size_t port = 0; port < state.ports.size(); ++port) {
    out.Line("port", port, static_cast<int>(state.ports[port].baudCode),
             static_cast<int>(state.ports[port].timeoutCode));
  }
  out.Line("drawer", state.drawerOpenings);
  out.Line("two-decimals", state.twoDecimals ? 1 : 0);
  return out.Text();
}

void LoadState(const std::string& text, TPrinterState& state) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHeader) {
    throw EStateFile("line 1 is not \"" + std::string(kHeader) + "\"");
  }
  state.fiscalMemory = TFiscalMemory{};
  for (int number = 2; std::getline(lines, line); ++number) {
    // Lines made only of spaces, tabs or carriage returns are skipped, including an empty last
    // line.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    LoadLine(TReader(line, number), state);
  }
}

// exists() with an error_code returns false when the check itself fails, so that case also counts
// as no file.
std::optional<std::string> ReadStateFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  // Binary mode keeps the bytes exactly as stored, carriage returns included.
  std::ifstream in(path, std::ios::binary);
  if (!in) ThrowErrno("Cannot read the state file", path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// ReplaceFile's runtime_error is rethrown as EStateFile, so callers only need to catch one type.
void WriteStateFile(const std::string& path, const std::string& text) {
  try {
    common::ReplaceFile(path, text);
  } catch (const std::runtime_error& error) {
    throw EStateFile(error.what());
  }
}

}  // namespace emulator
