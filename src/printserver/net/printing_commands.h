#pragma once

namespace printserver::net {

// Commands after which the printer may still be printing when the next command arrives.
bool IsPrintingCommand(int code);

}  // namespace printserver::net
