/*
 * Turns an address into an opened fiscal driver. The text before the first colon picks a serial
 * link, a Lumora remote connection or a Tovik client connection, and the rest gives the device
 * path or HOST:PORT:COM. The link is wrapped in a fiscal printer device with the loaded program
 * models and the caller's clock, wait limit and password, and that device is then connected. The
 * port, connection and device travel together in one chain, which becomes a base of the returned
 * driver so that they outlive the TDeviceTallix built on the device.
 */
#include "payment/tallix/fiscal_driver.h"

#include <charconv>
#include <stdexcept>

#include "fiscal/device/fiscal_printer_device.h"
#include "fiscal/device/program_models.h"
#include "fiscal/link/local_connection.h"
#include "fiscal/link/serial_port.h"
#include "fiscal/remote/remote_connection.h"
#include "fiscal/remote/tovik_client.h"
#include "fiscal/remote/tovik_connection.h"
#include "payment/tallix/device_tallix.h"

namespace payment::tallix {

namespace {

// The port numbers the log names a port by; a local device has none of its own.
constexpr int kNoPortNumber = 0;

// The link and the device of an opened fiscal driver, made before and freed after it.
struct TDeviceChain {
  std::unique_ptr<fiscal::link::TSerialPort> port;
  std::shared_ptr<fiscal::link::IPrinterConnection> connection;
  std::unique_ptr<fiscal::device::TFiscalPrinterDevice> device;
};

// The base order matters. TDeviceChain is constructed first, so *device already points at the
// moved-in device when TDeviceTallix is built on it, and the chain is destroyed only after
// TDeviceTallix.
class TOpenedFiscalDriver final : private TDeviceChain, public TDeviceTallix {
 public:
  explicit TOpenedFiscalDriver(TDeviceChain chain)
      : TDeviceChain(std::move(chain)), TDeviceTallix(*device) {}
};

[[noreturn]] void BadAddress(const std::string& address) {
  throw std::invalid_argument("Неверный адрес фискального регистратора: " + address +
                              " (local:DEVICE, lumora:HOST:PORT:COM или tovik:HOST:PORT:COM)");
}

int Number(const std::string& text, const std::string& address) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects anything after the digits, a value that overflows int, zero and negatives: "4000"
  // gives 4000, but "40x", "0" and "-1" all raise.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) BadAddress(address);
  return value;
}

// HOST:PORT:COM of a server and the port on it.
struct TServerPort {
  std::string host;
  int port = 0;
  int com = 0;
};

TServerPort ServerPort(const std::string& rest, const std::string& address) {
  // Splits at the last two colons, so the host may itself hold colons: "srv:4000:3" gives host
  // srv, port 4000 and COM 3. A missing colon, or one at position 0, raises.
  const size_t comColon = rest.rfind(':');
  const size_t portColon = comColon == std::string::npos || comColon == 0
                               ? std::string::npos
                               : rest.rfind(':', comColon - 1);
  if (portColon == std::string::npos || portColon == 0) BadAddress(address);
  return {rest.substr(0, portColon),
          Number(rest.substr(portColon + 1, comColon - portColon - 1), address),
          Number(rest.substr(comColon + 1), address)};
}

}  // namespace

std::unique_ptr<ITallix46> OpenFiscalDriver(const std::string& address,
                                            const TFiscalDriverOptions& options) {
  TDeviceChain chain;
  const size_t colon = address.find(':');
  const std::string kind = address.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : address.substr(colon + 1);
  // An address of "local" with nothing after the colon, one with no colon at all, and an unknown
  // kind all end in BadAddress.
  if (kind == "local" && !rest.empty()) {
    chain.port = std::make_unique<fiscal::link::TSerialPort>(kNoPortNumber, rest);
    chain.connection = std::make_shared<fiscal::link::TLocalConnection>(*chain.port);
  } else if (kind == "lumora") {
    const TServerPort server = ServerPort(rest, address);
    chain.connection =
        std::make_shared<fiscal::remote::TRemoteConnection>(server.host, server.port, server.com);
  } else if (kind == "tovik") {
    const TServerPort server = ServerPort(rest, address);
    chain.connection = std::make_shared<fiscal::remote::TTovikConnection>(
        std::make_unique<fiscal::remote::TTovikClient>(server.host, server.port), server.com);
  } else {
    BadAddress(address);
  }
  fiscal::device::TDeviceOptions deviceOptions;
  deviceOptions.models = fiscal::device::LoadProgramModels();
  deviceOptions.clock = options.clock;
  deviceOptions.printWaitTimeoutMs = options.printWaitLimitMs;
  chain.device =
      std::make_unique<fiscal::device::TFiscalPrinterDevice>(chain.connection, deviceOptions);
  chain.device->SetPassword(options.password);
  chain.device->Connect(options.baudRate, options.timeoutMs);
  return std::make_unique<TOpenedFiscalDriver>(std::move(chain));
}

}  // namespace payment::tallix
