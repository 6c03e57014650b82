/*
 * Maps the printer's one-byte result codes to its own English texts through a table filled once at
 * compile time. Codes without an entry, and codes outside 0 to 0xE4, read as "Unknown error".
 */
#include "fiscal/protocol/result_text.h"

#include <array>

namespace fiscal::protocol {

namespace {

// This is the highest code with an entry, and it sizes the table. A code added above it needs this
// raised too, or its assignment would write outside the table.
constexpr int kLastListedCode = 0xE4;

// The printer's own words for its result codes; gaps are codes it does not use.
constexpr std::array<const char*, kLastListedCode + 1> MakeTexts() {
  // Value-initialised with {}, so every slot not assigned below stays nullptr, which GetResultText
  // treats as an unlisted code.
  std::array<const char*, kLastListedCode + 1> texts{};
  // Indexing in hexadecimal keeps each index equal to the byte the printer sends; for example,
  // texts[0x50] answers result 80.
  texts[0x00] = "No errors";
  texts[0x01] = "FM1, FM2 or RTC error";
  texts[0x02] = "FM1 missing";
  texts[0x03] = "FM2 missing";
  texts[0x04] = "Incorrect parameters in FM command";
  texts[0x05] = "No data requested available";
  texts[0x06] = "FM is in data output mode";
  texts[0x07] = "Invalid FM command parameters";
  texts[0x08] = "Command is not supported by FM";
  texts[0x09] = "Invalid command length";
  texts[0x0A] = "Data format is not BCD";
  texts[0x0B] = "FM memory cell failure";
  // Codes 0x0C to 0x11 have no text and give "Unknown error". So do the other gaps, such as 0x28
  // to 0x2A, 0x95 to 0x9F, 0xAB to 0xAF, 0xB3 to 0xBF and 0xC9 to 0xDF.
  texts[0x12] = "Serial number is already entered";
  texts[0x13] = "Current date is less than last FM record date";
  texts[0x14] = "FM day sum area overflow";
  texts[0x15] = "Day is already opened";
  texts[0x16] = "Day is not opened";
  texts[0x17] = "First day number is larger than last day number";
  texts[0x18] = "First day date is larger than last day date";
  texts[0x19] = "No FM data available";
  // This is the same text as 0x1E. Several codes share a text (also 0x67 with 0x80 to 0x83, 0x68
  // with 0x6D, and 0x69 with 0x6E), so a text alone does not tell which code the printer sent.
  texts[0x1A] = "FM fiscal area overflow";
  texts[0x1B] = "Serial number is not assigned";
  texts[0x1C] = "There is corrupted record in the defined range";
  texts[0x1D] = "Last day sum record is corrupted";
  texts[0x1E] = "FM fiscal area overflow";
  texts[0x1F] = "Registers memory is missing";
  texts[0x20] = "Cash register overflow after add";
  texts[0x21] = "Subtract summ is larger then cash register value";
  texts[0x22] = "Invalid date";
  texts[0x23] = "Activation record is not found";
  texts[0x24] = "Activation area overflow";
  texts[0x25] = "Activation with requested number is not found";
  texts[0x26] = "Client pay sum is less than receipt sum";
  texts[0x27] = "FM CRC are corrupted";
  texts[0x2B] = "Unable to cancel previous command";
  texts[0x2C] = "ECR is zero out (re-clearing is not available)";
  texts[0x2D] = "Department receipt sum is less than void sum";
  texts[0x2F] = "EKLZ not answered";
  texts[0x30] = "ECR is blocked. Waiting for enter tax password";
  texts[0x32] = "Common clearing is needed";
  texts[0x33] = "Incorrect command parameters";
  texts[0x34] = "No data";
  texts[0x35] = "Incorrect command parameters for this settings";
  texts[0x36] = "Incorrect command parameters for this ECR implementation";
  texts[0x37] = "Command is not supported";
  texts[0x38] = "PROM error";
  texts[0x39] = "Internal software error";
  texts[0x3A] = "Day charge sum overflow";
  texts[0x3B] = "Day sum overflow";
  texts[0x3C] = "EKLZ: Invalid registration number";
  texts[0x3D] = "Day is closed. Command is invalid";
  texts[0x3E] = "Day Department sum overflow";
  texts[0x3F] = "Day discount sum overflow";
  texts[0x40] = "Discount range overflow";
  texts[0x41] = "Cash pay range overflow";
  texts[0x42] = "Pay type 2 range overflow";
  texts[0x43] = "Pay type 3 range overflow";
  texts[0x44] = "Pay type 4 range overflow";
  texts[0x45] = "All payment types sum is less than receipt sum";
  texts[0x46] = "No cash in ECR";
  texts[0x47] = "Day tax sum overflow";
  texts[0x48] = "Receipt sum overflow";
  texts[0x49] = "Command is invalid in opened receipt of this type";
  texts[0x4A] = "Receipt is opened. Command is invalid";
  texts[0x4B] = "Receipt buffer overflow";
  texts[0x4C] = "Day total tax sum overflow";
  texts[0x4D] = "Cashless sum is larger than receipt sum";
  texts[0x4E] = "24 hours over";
  texts[0x4F] = "Invalid password";
  // This code equals kResultStillPrinting, the one result the header marks for sending the same
  // command again.
  texts[0x50] = "Previous command is printing now";
  texts[0x51] = "Day cash sum overflow";
  texts[0x52] = "Day pay type 2 sum overflow";
  texts[0x53] = "Day pay type 3 sum overflow";
  texts[0x54] = "Day pay type 4 sum overflow";
  texts[0x55] = "Receipt is closed. Command is invalid";
  texts[0x56] = "There is no document to repeat";
  texts[0x57] = "Closed day count in EJ does not correspont to FM day count";
  texts[0x58] = "Waiting for continue print command";
  texts[0x59] = "Document is opened by another operator";
  texts[0x5A] = "Discount sum is larger than receipt sum";
  texts[0x5B] = "Charge range overflow";
  texts[0x5C] = "Low supply voltage, 24v";
  texts[0x5D] = "Table is undefined";
  texts[0x5E] = "Invalid command";
  texts[0x5F] = "Negative receipt sum";
  texts[0x60] = "Multiplication overflow";
  texts[0x61] = "Price range overflow";
  texts[0x62] = "Quantity range overflow";
  texts[0x63] = "Department range overflow";
  texts[0x64] = "FM is missing";
  texts[0x65] = "Insufficient cash in Department";
  texts[0x66] = "Department cash overflow";
  texts[0x67] = "FM connection error";
  texts[0x68] = "Insufficient tax sum";
  texts[0x69] = "Tax sum overflow";
  texts[0x6A] = "Supply error when I2C active";
  texts[0x6B] = "No receipt paper";
  texts[0x6C] = "No journal paper";
  texts[0x6D] = "Insufficient tax sum";
  texts[0x6E] = "Tax sum overflow";
  texts[0x6F] = "Day cash out overflow";
  texts[0x70] = "FM overflow";
  texts[0x71] = "Cutter failure";
  texts[0x72] = "Command is not supported in this submode";
  texts[0x73] = "Command is not supported in this mode";
  texts[0x74] = "RAM failure";
  texts[0x75] = "Supply failure";
  texts[0x76] = "Printer failure: no impulse from tachometer generator";
  texts[0x77] = "Printer failure: no signal from sensors";
  texts[0x78] = "Software replaced";
  texts[0x79] = "FM replaced";
  texts[0x7A] = "Field is not editable";
  texts[0x7B] = "Hardware failure";
  texts[0x7C] = "Date does not match";
  texts[0x7D] = "Invalid date format";
  texts[0x7E] = "Invalid value in length field";
  texts[0x7F] = "Receipt total sum range overflow";
  texts[0x80] = "FM connection error";
  texts[0x81] = "FM connection error";
  texts[0x82] = "FM connection error";
  texts[0x83] = "FM connection error";
  texts[0x84] = "Cash sum overflow";
  texts[0x85] = "Day sale sum overflow";
  texts[0x86] = "Day buy sum overflow";
  texts[0x87] = "Day return sale sum overflow";
  texts[0x88] = "Day return buy sum overflow";
  texts[0x89] = "Day cash in sum overflow";
  texts[0x8A] = "Receipt charge sum overflow";
  texts[0x8B] = "Receipt discount sum overflow";
  texts[0x8C] = "Negative receipt charge sum";
  texts[0x8D] = "Negative receipt discount sum";
  texts[0x8E] = "Zero receipt sum";
  texts[0x8F] = "ECR is not fiscal";
  texts[0x90] = "Field size is larger than settings value";
  texts[0x91] = "Out of printing field area for this font settings";
  texts[0x92] = "Field overlay";
  texts[0x93] = "RAM recovery successful";
  texts[0x94] = "Receipt operation count overflow";
  texts[0xA0] = "EJ connection error";
  texts[0xA1] = "EJ is missing";
  texts[0xA2] = "EJ: Invalid parameter or command format";
  texts[0xA3] = "Invalid EJ state";
  texts[0xA4] = "EJ failure";
  texts[0xA5] = "EJ cryptoprocessor failure";
  texts[0xA6] = "EJ Time limit exceeded";
  texts[0xA7] = "EJ overflow";
  texts[0xA8] = "EJ: invalid date and time";
  texts[0xA9] = "EJ: no requested data available";
  texts[0xAA] = "EJ overflow (negative document sum)";
  texts[0xB0] = "EJ: Quantity parameter overflow";
  texts[0xB1] = "EJ: Sum parameter overflow";
  texts[0xB2] = "EJ: Already activated";
  texts[0xC0] = "Date and time control(confirm date and time)";
  texts[0xC1] = "EJ: Z-report is not interruptable";
  texts[0xC2] = "Exceeding supply voltage";
  texts[0xC3] = "Receipt sum and EJ sum mismatch";
  texts[0xC4] = "Day numbers mismatch";
  texts[0xC5] = "Slip buffer is empty";
  texts[0xC6] = "Slip is missing";
  texts[0xC7] = "Field is not editable in this mode";
  texts[0xC8] = "No impulses from tachometer sensor";
  // The table ends at kLastListedCode; GetResultText rejects any code above it before indexing.
  texts[0xE0] = "Cash acceptor connection error";
  texts[0xE1] = "Cash acceptor is busy";
  texts[0xE2] = "Receipt sum does not correspond to cash acceptor sum";
  texts[0xE3] = "Cash acceptor error";
  texts[0xE4] = "Cash acceptor sum is not zero";
  return texts;
}

// It is built by a constexpr call, so the table is constant-initialised and has no start-up
// ordering against other translation units.
constexpr auto kTexts = MakeTexts();

}  // namespace

// Takes an int rather than a byte, so callers may pass negative or large values; both are
// range-checked before the table is read.
std::string GetResultText(int code) {
  // The range tests must come before kTexts[code], because a negative or too large index would
  // read outside the array. For example, -1 and 0x100 both give "Unknown error", and so does 0x0C,
  // which is inside the range but unset.
  if (code < 0 || code > kLastListedCode || kTexts[code] == nullptr) return "Unknown error";
  // Copies the literal into a new std::string, so the caller owns the result.
  return kTexts[code];
}

}  // namespace fiscal::protocol
