/*
 * Declares the record of one printer model: its capability flags, header and trailer line counts,
 * baud rates, print width and graphics limits. The model list stores this record, and the
 * defaulted operator compares it member by member.
 */
#pragma once

#include <cstdint>
#include <string>

namespace fiscal::device {

// What one printer model has and how wide it prints. Empty until a model is detected.
struct TModelInfo {
  int32_t ID = 0;
  std::string Name;
  bool CapShortEcrStatus = false;
  bool CapCoverSensor = false;
  bool CapJrnPresent = false;
  bool CapJrnEmptySensor = false;
  bool CapJrnNearEndSensor = false;
  bool CapRecPresent = false;
  bool CapRecEmptySensor = false;
  bool CapRecNearEndSensor = false;
  bool CapSlpFullSlip = false;
  bool CapSlpEmptySensor = false;
  bool CapSlpFiscalDocument = false;
  bool CapSlpNearEndSensor = false;
  bool CapSlpPresent = false;
  bool CapSetHeader = false;
  bool CapSetTrailer = false;
  bool CapRecLever = false;
  bool CapJrnLever = false;
  bool CapFixedTrailer = false;
  bool CapDisableTrailer = false;
  int32_t DisableTrailerField = 0;
  int32_t NumHeaderLines = 0;
  int32_t NumTrailerLines = 0;
  int32_t StartHeaderLine = 0;
  int32_t StartTrailerLine = 0;
  // Semicolon-separated rates as text, for example "2400;4800;9600;19200".
  std::string BaudRates;
  int32_t PrintWidth = 0;
  uint8_t CutTypeField = 0;
  uint16_t MaxGraphicsWidth = 0;
  uint16_t MaxGraphicsHeight = 0;
  uint8_t RecFormatEnabledField = 0;
  bool CapFullCut = false;
  bool CapPartialCut = false;

  // Compares every member in declaration order, including the Name and BaudRates texts.
  bool operator==(const TModelInfo&) const = default;
};

}  // namespace fiscal::device
