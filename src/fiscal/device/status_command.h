#pragma once

namespace fiscal::device {

// Which status request the print wait polls with, process-wide: 0 by the printer model's
// short-status capability, 1 the short request (10h), 2 the long one (11h).
int StatusCommand();
void SetStatusCommand(int value);

}  // namespace fiscal::device
