#pragma once

#include <cstdint>

namespace fiscal::device {

// The printer's one-byte codes for the baud rate and the answer time-out of its ports.
// BaudRateToCode raises std::invalid_argument, naming the rate, for a rate the printer lacks.
uint8_t BaudRateToCode(int32_t baudRate);
int32_t CodeToBaudRate(uint8_t code);
// Up to 150 ms in steps of 1 ms, up to 15 s in steps of 150 ms, up to 105 s in steps of 15 s;
// longer time-outs get the largest code.
uint8_t TimeoutToCode(int32_t timeoutMs);
int32_t CodeToTimeout(uint8_t code);

}  // namespace fiscal::device
