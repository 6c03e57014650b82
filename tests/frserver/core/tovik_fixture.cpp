/*
 * Builds the core used by the frserver tests around an emulated printer whose clock is the
 * fixture's manual clock, and maps kCom to it. Client and port change notices are forwarded into
 * rows_ and portRows_. The destructor detaches both callbacks before a last executor Sync, so work
 * that still runs there reports into neither. The free helpers turn command data into the hex
 * frame text SendData takes.
 */
#include "tovik_fixture.h"

#include "fiscal/protocol/byte_utils.h"
#include "fiscal/protocol/printer_frame.h"

namespace frserver_testing {

namespace {

emulator::TFrsimOptions PrinterOptions(common::IClock& clock) {
  emulator::TFrsimOptions options;
  options.lineTimeMs = 0;
  options.clock = &clock;
  return options;
}

}  // namespace

TTovikFixture::TTovikFixture() : printer_(PrinterOptions(clock_)) {
  core_.PortMap().SetDevice(kCom, printer_.Path());
  core_.SetOnClientsChange([this](int32_t number, auto kind) { rows_.OnChange(number, kind); });
  core_.SetOnPortsChange([this](int32_t portId, auto kind) { portRows_.OnChange(portId, kind); });
}

TTovikFixture::~TTovikFixture() {
  core_.SetOnClientsChange(nullptr);
  core_.SetOnPortsChange(nullptr);
  core_.Executor().Sync();
}

// The list is searched under its lock, but the reference outlives it. The caller must name a port
// that exists.
frserver::core::TPort& TTovikFixture::Port(int portNumber) {
  auto lock = core_.Ports().EnterLock();
  return *core_.Ports().FindByNumber(portNumber);
}

// Changes only three fields of the current settings. ApplyTimerSettingsToAll then makes ports that
// already exist use them.
void TTovikFixture::SetSettings(bool autoPortClose, bool autoRecCancel, int32_t closeTimeoutMs) {
  frserver::core::TServerSettings settings = core_.Settings().Get();
  settings.AutoPortClose = autoPortClose;
  settings.AutoRecCancel = autoRecCancel;
  settings.CloseTimeout = closeTimeoutMs;
  core_.Settings().Set(settings);
  core_.Ports().ApplyTimerSettingsToAll();
}

// Encodes the command data as a printer frame and turns it into hex text.
std::string FrameText(const std::string& commandData) {
  return fiscal::protocol::StrToHexText(fiscal::protocol::TPrinterFrame::Encode(commandData));
}

std::string StatusRequestText() { return FrameText(std::string("\x10\x1E\x00\x00\x00", 5)); }

}  // namespace frserver_testing
