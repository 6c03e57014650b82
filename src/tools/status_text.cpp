/*
 * Turns the printer's status and model data into short text for a person to read. ModeText and
 * SubmodeText look a byte up in fixed tables. StatusReport and ModelReport build their reports
 * from Line, which pads each label to one column, and StatusReport also uses Digits for the date
 * and time and Hex16 for the flags word. Nothing is kept between calls.
 */
#include "tools/status_text.h"

#include <array>
#include <cstdio>

#include "fiscal/device/model_fields.h"
#include "fiscal/device/printer_status.h"

namespace tools {

namespace {

using fiscal::device::TLongPrinterStatus;

// The mode is in the low four bits; the high four tell the kind of an open document.
constexpr std::array<const char*, 16> kModes = {
    "ready",
    "data dump",
    "shift open",
    "shift open for more than 24 hours",
    "shift closed",
    "locked after a wrong tax inspector password",
    "waiting for the date to be confirmed",
    "decimal point may be moved",
    "document open",
    "technological reset allowed",
    "test run",
    "printing a full fiscal report",
    "printing a journal report",
    "slip document",
    "printing a slip document",
    "fiscal slip document ready",
};

// Indexed by the high four bits of the mode, and only when the low four bits are 8. A high value
// of 4 to 15 adds no kind.
constexpr std::array<const char*, 4> kDocumentKinds = {"sale", "buy", "sale return", "buy return"};

// Indexed by the submode byte itself. A value of 6 or more has no entry, and SubmodeText returns
// "unknown" for it.
constexpr std::array<const char*, 6> kSubmodes = {
    "paper present",
    "out of paper",
    "out of paper while printing",
    "paper loaded again, waiting for continue",
    "printing a long report",
    "printing",
};

// The label and its colon are left-justified in 15 columns, so "Mode" gives "Mode:" and ten
// spaces, and then the value. The 24-byte buffer would cut any label longer than 23 characters;
// the longest label used here is "Serial number:", at 14.
std::string Line(const char* label, const std::string& value) {
  char head[24];
  std::snprintf(head, sizeof head, "%-15s", (std::string(label) + ":").c_str());
  return head + value + "\n";
}

// Each byte is printed as two digits, and the bytes are joined by the separator in array order.
// With century set, the last byte gets 2000 added and is printed as four digits. For example, {5,
// 3, 24} with "." gives "05.03.2024", and {9, 7, 3} with ":" and no century gives "09:07:03".
template <size_t N>
std::string Digits(const std::array<uint8_t, N>& bytes, const char* separator, bool century) {
  std::string text;
  for (size_t i = 0; i < N; ++i) {
    char part[8];
    std::snprintf(part, sizeof part, i + 1 == N && century ? "%04d" : "%02d",
                  bytes[i] + (i + 1 == N && century ? 2000 : 0));
    text += (i ? separator : "") + std::string(part);
  }
  return text;
}

// Four upper-case hex digits followed by "h", so 0x0282 gives "0282h".
std::string Hex16(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", value);
  return text;
}

}  // namespace

// The low four bits pick the text, and the high four are ignored unless the mode is 8. For
// example, 0x18 gives "document open: buy", 0x48 gives only "document open", and 0x12 gives "shift
// open".
std::string ModeText(uint8_t mode) {
  std::string text = kModes[mode & 0x0F];
  if ((mode & 0x0F) == 8 && (mode >> 4) < kDocumentKinds.size()) {
    text += std::string(": ") + kDocumentKinds[mode >> 4];
  }
  return text;
}

std::string SubmodeText(uint8_t submode) {
  return submode < kSubmodes.size() ? kSubmodes[submode] : "unknown";
}

std::string StatusReport(const TLongPrinterStatus& s) {
  std::string flagsSet;
  // The indices of the entries that ExpandStatusFlags reports as set are listed separated by
  // spaces, or "none" if none is set, after the raw word in hex.
  const auto flags = fiscal::device::ExpandStatusFlags(s.Flags);
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) flagsSet += (flagsSet.empty() ? "" : " ") + std::to_string(i);
  }
  std::string report;
  report += Line("Mode", std::to_string(s.Mode) + " (" + ModeText(s.Mode) + ")");
  report += Line("Submode", std::to_string(s.Submode) + " (" + SubmodeText(s.Submode) + ")");
  report += Line("Operator", std::to_string(s.OperatorNumber));
  report += Line("Flags", Hex16(s.Flags) + ", set: " + (flagsSet.empty() ? "none" : flagsSet));
  report += Line("Date", Digits(s.Date, ".", true));
  report += Line("Time", Digits(s.Time, ":", false));
  report += Line("Document", std::to_string(s.DocumentNumber));
  report += Line("Shift", std::to_string(s.DayNumber));
  report += Line("Serial number", s.SerialNumber);
  report += Line("Fiscal ID", s.FiscalID);
  // The version bytes are copied as characters, with no separator, before the build number.
  report += Line("Firmware", std::string(s.SoftwareVersion.begin(), s.SoftwareVersion.end()) +
                                 " build " + std::to_string(s.SoftwareBuild));
  return report;
}

std::string ModelReport(const fiscal::device::TDeviceMetrics& metrics,
                        const fiscal::device::TModelInfo& model) {
  std::string report = Line("Device", metrics.Name);
  report += Line("Type", std::to_string(metrics.DeviceType) + "." +
                             std::to_string(metrics.DeviceSubtype) + ", protocol " +
                             std::to_string(metrics.ProtocolVersion) + "." +
                             std::to_string(metrics.ProtocolSubversion) + ", model number " +
                             std::to_string(metrics.Model));
  for (const auto& [name, value] : fiscal::device::ModelFields(model)) {
    // Model fields are indented by two spaces instead of going through Line, so long field names
    // are never cut.
    report += "  " + name + ": " + value + "\n";
  }
  return report;
}

}  // namespace tools
