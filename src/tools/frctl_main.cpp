// frctl: runs one typed operation on a fiscal printer, on a local serial line or through a
// print server, for a person or a script.
#include <CLI/CLI.hpp>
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
constexpr int kReceiptStation = 2;
constexpr uint8_t kStillPrinting = 0x50;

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
};

struct TTableAddress {
  int table = 0;
  int row = 0;
  int field = 0;
};

// The link to the printer and the serial port it may need, kept alive together.
struct TPrinterLink {
  std::unique_ptr<fiscal::link::TSerialPort> port;
  std::shared_ptr<fiscal::link::IPrinterConnection> connection;
};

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
      const auto colon = options.tovik.rfind(':');
      if (colon == std::string::npos) throw std::runtime_error("--tovik needs HOST:PORT");
      client = std::make_unique<fiscal::remote::TTovikClient>(
          options.tovik.substr(0, colon), std::stoi(options.tovik.substr(colon + 1)));
    }
    link.connection =
        std::make_shared<fiscal::remote::TTovikConnection>(std::move(client), options.com);
  } else {
    const auto colon = options.server.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("--server needs HOST:PORT");
    link.connection = std::make_shared<fiscal::remote::TRemoteConnection>(
        options.server.substr(0, colon), std::stoi(options.server.substr(colon + 1)), options.com);
  }
  return link;
}

// A printer busy with the previous line refuses the next one: wait for it, then send again.
void RepeatWhileStillPrinting(TFiscalPrinterDevice& device, fiscal::device::TCommandRec& command) {
  if (command.ResultCode != kStillPrinting) return;
  device.WaitForPrinting();
  command.Repeat = true;
}

void WaitAndReport(TFiscalPrinterDevice& device) {
  const auto status = device.WaitForPrintEnd();
  std::printf("Mode: %d (%s)\n", status.Mode, tools::ModeText(status.Mode).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"frctl: runs one operation on a fiscal printer."};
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
  deviceOption->excludes(serverOption)->excludes(tovikOption)->excludes(tovikSocketOption);
  serverOption->excludes(tovikOption)->excludes(tovikSocketOption);
  tovikOption->excludes(tovikSocketOption);
  for (auto* remote : {serverOption, tovikOption, tovikSocketOption}) remote->needs(comOption);
  app.add_option("--baud", options.baudRate, "baud rate")->capture_default_str();
  app.add_option("--timeout", options.timeoutMs, "byte time-out of the line in ms")
      ->capture_default_str();
  app.add_option("--password", options.password, "operator password")->capture_default_str();
  app.add_option("--log-dir", options.logDir, "write the daily log with every byte to DIR");
  app.add_option("--models", options.models,
                 "model list (default: Models.xml beside the program or in share/orvek)");
  app.set_version_flag("--version", common::VersionString());

  auto* status = app.add_subcommand("status", "show mode, submode, operator and flags");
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
  CLI11_PARSE(app, argc, argv);

  const bool remote =
      !options.server.empty() || !options.tovik.empty() || !options.tovikSocket.empty();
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
  if (!options.logDir.empty()) {
    common::Log().SetDirectory(options.logDir);
    common::Log().SetEnabled(true);
  }

  try {
    TPrinterLink link = OpenLink(options);
    fiscal::device::TDeviceOptions deviceOptions;
    deviceOptions.models = fiscal::device::LoadProgramModels(options.models);
    TFiscalPrinterDevice device(link.connection, deviceOptions);
    device.SetPassword(options.password);
    device.SetOnCommand(RepeatWhileStillPrinting);
    device.Connect(options.baudRate, options.timeoutMs);

    if (status->parsed()) {
      std::fputs(tools::StatusReport(device.GetLongStatus()).c_str(), stdout);
    } else if (print->parsed()) {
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
      const auto field = device.ReadFieldStructure(address.table, address.field);
      const std::string shown =
          field.FieldType == fiscal::device::kFieldTypeInteger
              ? std::to_string(device.ReadTableInt(address.table, address.row, address.field))
              : device.ReadTableStr(address.table, address.row, address.field);
      std::printf("%s\n", shown.c_str());
    } else if (writeTable->parsed()) {
      device.WriteTableStr(address.table, address.row, address.field, value);
    } else if (model->parsed()) {
      device.UpdateModel();
      std::fputs(tools::ModelReport(device.GetDeviceMetrics(), device.GetModel()).c_str(), stdout);
    }
    device.Close();
  } catch (const fiscal::link::ESerialPortError& error) {
    // The message is the one a network client gets; here a person wants the device and why.
    const std::string& detail = error.Detail();
    std::fprintf(stderr, "frctl: %s%s%s\n", error.what(), detail.empty() ? "" : ": ",
                 detail.c_str());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "frctl: %s\n", error.what());
    return 1;
  }
  return 0;
}
