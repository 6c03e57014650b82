/*
 * Turns a TModelInfo into (name, text) pairs, one per member, in the struct's member order. A
 * generic lambda appends each pair and chooses a Text overload by the value's type, so flags
 * become True or False and numbers become decimal text.
 */
#include "fiscal/device/model_fields.h"

#include <cstdint>

namespace fiscal::device {

namespace {

std::string Text(bool value) { return value ? "True" : "False"; }
std::string Text(int64_t value) { return std::to_string(value); }
std::string Text(const std::string& value) { return value; }

}  // namespace

std::vector<std::pair<std::string, std::string>> ModelFields(const TModelInfo& m) {
  std::vector<std::pair<std::string, std::string>> fields;
  // The generic parameter passes the value's own type to Text, which overload resolution then
  // matches.
  auto add = [&fields](const char* name, const auto& value) {
    fields.emplace_back(name, Text(value));
  };
  // Each number is wrapped in int64_t{...} so it matches the int64_t overload exactly. A bare
  // int32_t or uint8_t converts equally well to bool and to int64_t, which makes the call
  // ambiguous. Brace initialisation only widens here, so no value changes.
  add("ID", int64_t{m.ID});
  add("Name", m.Name);
  add("CapShortEcrStatus", m.CapShortEcrStatus);
  add("CapCoverSensor", m.CapCoverSensor);
  add("CapJrnPresent", m.CapJrnPresent);
  add("CapJrnEmptySensor", m.CapJrnEmptySensor);
  add("CapJrnNearEndSensor", m.CapJrnNearEndSensor);
  add("CapRecPresent", m.CapRecPresent);
  add("CapRecEmptySensor", m.CapRecEmptySensor);
  add("CapRecNearEndSensor", m.CapRecNearEndSensor);
  add("CapSlpFullSlip", m.CapSlpFullSlip);
  add("CapSlpEmptySensor", m.CapSlpEmptySensor);
  add("CapSlpFiscalDocument", m.CapSlpFiscalDocument);
  add("CapSlpNearEndSensor", m.CapSlpNearEndSensor);
  add("CapSlpPresent", m.CapSlpPresent);
  add("CapSetHeader", m.CapSetHeader);
  add("CapSetTrailer", m.CapSetTrailer);
  add("CapRecLever", m.CapRecLever);
  add("CapJrnLever", m.CapJrnLever);
  add("CapFixedTrailer", m.CapFixedTrailer);
  add("CapDisableTrailer", m.CapDisableTrailer);
  add("DisableTrailerField", int64_t{m.DisableTrailerField});
  add("NumHeaderLines", int64_t{m.NumHeaderLines});
  add("NumTrailerLines", int64_t{m.NumTrailerLines});
  add("StartHeaderLine", int64_t{m.StartHeaderLine});
  add("StartTrailerLine", int64_t{m.StartTrailerLine});
  // BaudRates is already text and goes out as it stands.
  add("BaudRates", m.BaudRates);
  add("PrintWidth", int64_t{m.PrintWidth});
  add("CutTypeField", int64_t{m.CutTypeField});
  add("MaxGraphicsWidth", int64_t{m.MaxGraphicsWidth});
  add("MaxGraphicsHeight", int64_t{m.MaxGraphicsHeight});
  add("RecFormatEnabledField", int64_t{m.RecFormatEnabledField});
  add("CapFullCut", m.CapFullCut);
  add("CapPartialCut", m.CapPartialCut);
  return fields;
}

}  // namespace fiscal::device
