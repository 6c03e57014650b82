#pragma once

#include <string>
#include <string_view>

namespace emulator {

class TFrsim;

// One line of the control channel, run on the printer:
//   paper-out | paper-in | paper-out-after N | nak N | bad-lrc | cut | silent N | baud B |
//   status | help
// Returns the reply line without its line break: "ok", the status ("mode M submode S drawer N",
// N the drawer pulses so far), the help, or "error: " and the reason.
std::string RunControlCommand(TFrsim& sim, std::string_view line);

}  // namespace emulator
