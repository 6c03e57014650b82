// The printer's ports and its cash drawer.
#include <sstream>

#include "emulator/command_checks.h"
#include "emulator/command_table.h"
#include "fiscal/device/port_codes.h"

namespace emulator {

using fiscal::protocol::TBinStream;

namespace {

constexpr uint8_t kHighestBaudCode = 6;
constexpr uint8_t kDrawers = 2;

// The model's list of baud rates ("2400;4800;...") names the rate; an empty list takes any.
bool ModelTakes(const fiscal::device::TModelInfo& model, int32_t baudRate) {
  if (model.BaudRates.empty()) return true;
  std::istringstream rates(model.BaudRates);
  for (std::string rate; std::getline(rates, rate, ';');) {
    if (rate == std::to_string(baudRate)) return true;
  }
  return false;
}

}  // namespace

void SetPortParams(TPrinterState& state, TRequest& request, TBinStream&) {
  const uint8_t port = request.Byte();
  const uint8_t baudCode = request.Byte();
  const uint8_t timeoutCode = request.Byte();
  Require(port < kPorts && baudCode <= kHighestBaudCode, kIncorrectParameters);
  const int32_t baudRate = fiscal::device::CodeToBaudRate(baudCode);
  Require(ModelTakes(state.model, baudRate), kIncorrectParameters);
  state.ports[port] = {baudCode, timeoutCode};
  // The answer still goes out at the old speed.
  if (port == kServedPort) state.newLineBaudRate = baudRate;
}

void GetPortParams(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t port = request.Byte();
  Require(port < kPorts, kIncorrectParameters);
  answer.WriteByte(state.ports[port].baudCode);
  answer.WriteByte(state.ports[port].timeoutCode);
}

void OpenDrawer(TPrinterState& state, TRequest& request, TBinStream& answer) {
  const uint8_t drawer = request.Byte();
  Require(drawer < kDrawers, kIncorrectParameters);
  ++state.drawerOpenings;
  answer.WriteByte(state.operatorNumber);
}

}  // namespace emulator
