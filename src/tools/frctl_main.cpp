// frctl: runs one typed operation on a fiscal printer, on a local serial line or through a
// print server, for a person or a script.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <memory>

#include "common/log_file.h"
#include "common/version.h"
#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/printer_tables.h"
#include "fiscal/device/program_models.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/remote/remote_connection.h"
#include "fiscal/remote/tovik_client.h"
#include "fiscal/remote/tovik_connection.h"
#include "tools/status_text.h"

namespace {

using fiscal::device::TFiscalPrinterDevice;

// --device names the line by its path; it has no COM number.
constexpr int kNoPortNumber = 0;
// Passed as the station argument of PrintLines by the print subcommand.
constexpr int kReceiptStation = 2;

// Filled in by CLI11 from the options. Here com 0 means --com was not given, which main relies on
// to reject --com with --device.
struct TOptions {
  std::string device;
  std::string server;
  std::string tovik;
  std::string tovikSocket;
  int com = 0;
  int baudRate = 115200;
  int timeoutMs = 100;
  int password = 30;
  int font = 1;
  std::string logDir;
  std::string models;
  int printWaitSeconds = 300;
};

// Shared by read-table and write-table. require_subcommand(1) lets only one of them fill it in.
struct TTableAddress {
  int table = 0;
  int row = 0;
  int field = 0;
};

// The link to the printer and the serial port it may need, kept alive together.
struct TPrinterLink {
  // Members are destroyed in reverse order, so the connection goes before the port it was made
  // from. The port is empty for remote links.
  std::unique_ptr<fiscal::link::TSerialPort> port;
  std::shared_ptr<fiscal::link::IPrinterConnection> connection;
};

struct THostPort {
  std::string host;
  int port = 0;
};

// Splits at the last colon, so the host may itself hold colons: "::1:211" gives host "::1" and
// port 211. The port has to be the whole rest of the text and lie from 1 to 65535, so "host:",
// "host:21x", "host:0", "host:70000" and "host" all throw. The text before the colon is not
// checked, so ":211" gives an empty host.
THostPort ParseHostPort(const std::string& option, const std::string& text) {
  const auto colon = text.rfind(':');
  int port = 0;
  if (colon != std::string::npos) {
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, port);
    if (error == std::errc() && end == last && first != last && port > 0 && port <= 65535) {
      return {text.substr(0, colon), port};
    }
  }
  throw std::runtime_error(option + " needs HOST:PORT with a port number from 1 to 65535, not '" +
                           text + "'");
}

// Tries --device first, then a tovik socket or address, then --server. The options exclude one
// another, and main has made sure at least one is set, so the last branch has a --server value to
// parse.
TPrinterLink OpenLink(const TOptions& options) {
  TPrinterLink link;
  if (!options.device.empty()) {
    link.port = std::make_unique<fiscal::link::TSerialPort>(kNoPortNumber, options.device);
    link.connection = std::make_shared<fiscal::link::TLocalConnection>(*link.port);
  } else if (!options.tovik.empty() || !options.tovikSocket.empty()) {
    std::unique_ptr<fiscal::remote::TTovikClient> client;
    if (!options.tovikSocket.empty()) {
      client = std::make_unique<fiscal::remote::TTovikClient>(
          fiscal::remote::TLocalSocket{options.tovikSocket});
    } else {
      // Used only when --tovik-socket is empty; a local socket would take precedence.
      const THostPort address = ParseHostPort("--tovik", options.tovik);
      client = std::make_unique<fiscal::remote::TTovikClient>(address.host, address.port);
    }
    // options.com is a real number here, because --tovik and --tovik-socket both need --com.
    link.connection =
        std::make_shared<fiscal::remote::TTovikConnection>(std::move(client), options.com);
  } else {
    const THostPort address = ParseHostPort("--server", options.server);
    link.connection = std::make_shared<fiscal::remote::TRemoteConnection>(
        address.host, address.port, options.com);
  }
  return link;
}

// A printer busy with the previous line refuses the next one: wait for it, then send again.
void WaitAndReport(TFiscalPrinterDevice& device) {
  // Blocks until printing ends, bounded by the --print-wait limit given in the device options, and
  // then prints the mode number with its text.
  const auto status = device.WaitForPrintEnd();
  std::printf("Mode: %d (%s)\n", status.Mode, tools::ModeText(status.Mode).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"frctl: runs one operation on a fiscal printer."};
  // Exactly one subcommand, so at most one of the parsed() branches below runs.
  app.require_subcommand(1);
  TOptions options;
  auto* deviceOption =
      app.add_option("--device", options.device, "serial device of the printer, e.g. /dev/ttyS0");
  auto* serverOption =
      app.add_option("--server", options.server, "print server HOST:PORT sharing the printer");
  auto* tovikOption =
      app.add_option("--tovik", options.tovik, "FR server (tovik) HOST:PORT sharing the printer");
  auto* tovikSocketOption = app.add_option("--tovik-socket", options.tovikSocket,
                                           "FR server (tovik) local socket sharing the printer");
  auto* comOption =
      app.add_option("--com", options.com, "the print server's or FR server's COM port number")
          ->check(CLI::Range(1, 255));
  // Together with the next two lines, these make the four link options mutually exclusive. None of
  // them is required, which is why main checks afterwards that one was given.
  deviceOption->excludes(serverOption)->excludes(tovikOption)->excludes(tovikSocketOption);
  serverOption->excludes(tovikOption)->excludes(tovikSocketOption);
  tovikOption->excludes(tovikSocketOption);
  // Only this direction is enforced. --com given alone or with --device passes CLI11 and is
  // rejected by main instead.
  for (auto* remote : {serverOption, tovikOption, tovikSocketOption}) remote->needs(comOption);
  app.add_option("--baud", options.baudRate, "baud rate")->capture_default_str();
  app.add_option("--timeout", options.timeoutMs, "byte time-out of the line in ms")
      ->capture_default_str();
  app.add_option("--password", options.password, "operator password")->capture_default_str();
  app.add_option("--log-dir", options.logDir, "write the daily log with every byte to DIR");
  app.add_option("--print-wait", options.printWaitSeconds,
                 "longest wait for the printer to finish printing, in seconds (0: no limit)")
      ->check(CLI::Range(0, 86400))
      ->capture_default_str();
  app.add_option("--models", options.models,
                 "model list (default: Models.xml beside the program or in share/orvek)");
  app.set_version_flag("--version", common::VersionString());

  auto* status = app.add_subcommand("status", "show mode, submode, operator and flags");
  // Bound outside the subcommand, so main can read it after parsing.
  std::string text;
  auto* print = app.add_subcommand("print", "print text on the receipt, line by line");
  print->add_option("TEXT", text, "the text; line breaks start new lines")->required();
  print->add_option("--font", options.font, "font number")->capture_default_str();
  auto* xreport = app.add_subcommand("xreport", "print the X report");
  auto* zreport = app.add_subcommand("zreport", "print the Z report and close the shift");
  TTableAddress address;
  std::string value;
  auto* readTable = app.add_subcommand("read-table", "print the value of one table field");
  auto* writeTable = app.add_subcommand("write-table", "set the value of one table field");
  for (auto* command : {readTable, writeTable}) {
    command->add_option("TABLE", address.table)->required();
    command->add_option("ROW", address.row)->required();
    command->add_option("FIELD", address.field)->required();
  }
  writeTable->add_option("VALUE", value)->required();
  auto* model = app.add_subcommand("model", "show what the printer reports and its model");
  // Returns from main on a parse error, or after --help or --version, with CLI11's exit code.
  CLI11_PARSE(app, argc, argv);

  const bool remote =
      !options.server.empty() || !options.tovik.empty() || !options.tovikSocket.empty();
  // Exit status 2 is for command-line errors, and 1 for a failed operation.
  if (options.device.empty() && !remote) {
    std::fprintf(stderr,
                 "frctl: give --device PATH, --server HOST:PORT --com N, --tovik HOST:PORT "
                 "--com N or --tovik-socket PATH --com N\n");
    return 2;
  }
  if (options.com != 0 && !remote) {
    std::fprintf(stderr, "frctl: --com goes with --server, --tovik or --tovik-socket\n");
    return 2;
  }
  // Set up before the link is opened and the device connects.
  if (!options.logDir.empty()) {
    common::Log().SetDirectory(options.logDir);
    common::Log().SetEnabled(true);
  }

  try {
    TPrinterLink link = OpenLink(options);
    fiscal::device::TDeviceOptions deviceOptions;
    deviceOptions.models = fiscal::device::LoadProgramModels(options.models);
    // Seconds become milliseconds, so the default 300 gives 300000. A value of 0 stays 0, which
    // the help text calls no limit.
    deviceOptions.printWaitTimeoutMs = int64_t{options.printWaitSeconds} * 1000;
    TFiscalPrinterDevice device(link.connection, deviceOptions);
    device.SetPassword(options.password);
    // A printer busy with the previous line refuses the next one: send it again once printed.
    device.SetOnCommand([](TFiscalPrinterDevice& self, fiscal::device::TCommandRec& command) {
      self.RepeatWhileStillPrinting(command);
    });
    device.Connect(options.baudRate, options.timeoutMs);

    if (status->parsed()) {
      std::fputs(tools::StatusReport(device.GetLongStatus()).c_str(), stdout);
    } else if (print->parsed()) {
      // Called by print and model only; status and the reports run without it.
      device.UpdateModel();
      device.PrintLines(kReceiptStation, options.font, text);
      WaitAndReport(device);
    } else if (xreport->parsed()) {
      device.PrintXReport();
      WaitAndReport(device);
    } else if (zreport->parsed()) {
      device.PrintZReport();
      WaitAndReport(device);
    } else if (readTable->parsed()) {
      // The field's structure is read first to choose how to read the value. A field of any type
      // other than integer is read as a string.
      const auto field = device.ReadFieldStructure(address.table, address.field);
      const std::string shown =
          field.FieldType == fiscal::device::kFieldTypeInteger
              ? std::to_string(device.ReadTableInt(address.table, address.row, address.field))
              : device.ReadTableStr(address.table, address.row, address.field);
      std::printf("%s\n", shown.c_str());
    } else if (writeTable->parsed()) {
      // The value is always written as a string, whatever the field's type.
      device.WriteTableStr(address.table, address.row, address.field, value);
    } else if (model->parsed()) {
      device.UpdateModel();
      std::fputs(tools::ModelReport(device.GetDeviceMetrics(), device.GetModel()).c_str(), stdout);
    }
    // Reached only when the operation did not throw.
    device.Close();
  } catch (const fiscal::link::ESerialPortError& error) {
    // The message is the one a network client gets; here a person wants the device and why.
    const std::string& detail = error.Detail();
    std::fprintf(stderr, "frctl: %s%s%s\n", error.what(), detail.empty() ? "" : ": ",
                 detail.c_str());
    return 1;
  } catch (const std::exception& error) {
    // Any other failure, including a bad --server or --tovik address from ParseHostPort.
    std::fprintf(stderr, "frctl: %s\n", error.what());
    return 1;
  }
  return 0;
}
