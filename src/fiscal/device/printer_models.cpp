/*
 * Holds the owning list of printer models and the six models built into the program. Each built-in
 * starts from Common, may gain the journal capabilities through WithJournal, and gets its ID, name
 * and sizes from a TShape through Make before its own overrides are applied. TPrinterModels owns
 * each model through a unique_ptr and gives each one a reference back to the list.
 */
#include "fiscal/device/printer_models.h"

namespace fiscal::device {

namespace {

constexpr const char* kAllBaudRates = "2400;4800;9600;19200;38400;57600;115200";
constexpr const char* kSlowBaudRates = "2400;4800;9600;19200";

// What every built-in model shares; the differences are set by Make.
TModelInfo Common() {
  TModelInfo m;
  m.CapShortEcrStatus = true;
  m.CapCoverSensor = true;
  m.CapRecPresent = m.CapRecEmptySensor = m.CapRecNearEndSensor = true;
  m.CapSetHeader = m.CapSetTrailer = true;
  m.NumHeaderLines = 4;
  m.NumTrailerLines = 3;
  m.StartTrailerLine = 1;
  m.BaudRates = kAllBaudRates;
  m.MaxGraphicsWidth = 320;
  m.CapFullCut = true;
  m.CapPartialCut = true;
  return m;
}

// Takes its argument by value and returns the changed copy, so the Common record of each caller
// stays untouched.
TModelInfo WithJournal(TModelInfo m) {
  m.CapJrnPresent = m.CapJrnEmptySensor = m.CapJrnNearEndSensor = true;
  m.CapRecLever = m.CapJrnLever = true;
  return m;
}

struct TShape {
  int32_t ID;
  const char* Name;
  int32_t StartHeaderLine;
  int32_t PrintWidth;
  uint8_t CutTypeField;
  uint16_t MaxGraphicsHeight;
  uint8_t RecFormatEnabledField;
};

// Sets only the fields listed in TShape; every other field keeps what the base record already had.
TModelInfo Make(TModelInfo m, const TShape& shape) {
  m.ID = shape.ID;
  m.Name = shape.Name;
  m.StartHeaderLine = shape.StartHeaderLine;
  m.PrintWidth = shape.PrintWidth;
  m.CutTypeField = shape.CutTypeField;
  m.MaxGraphicsHeight = shape.MaxGraphicsHeight;
  m.RecFormatEnabledField = shape.RecFormatEnabledField;
  return m;
}

std::array<TModelInfo, 6> MakeBuiltIns() {
  // ID -1 keeps the fallback apart from the IDs of real models in Find. The two lines below turn
  // off the short status and the cover sensor that Common enables.
  TModelInfo fallback = Make(Common(), {-1, "Default model", 4, 36, 8, 255, 25});
  fallback.CapShortEcrStatus = false;
  fallback.CapCoverSensor = false;

  TModelInfo kirsa = Make(WithJournal(Common()), {0, "KIRSA", 6, 36, 8, 200, 0});
  kirsa.CapDisableTrailer = true;
  kirsa.DisableTrailerField = 4;

  const TModelInfo melvo = Make(WithJournal(Common()), {4, "MELVO", 12, 36, 8, 200, 0});

  TModelInfo danto = Make(Common(), {7, "DANTO", 22, 50, 7, 499, 26});
  danto.BaudRates = kSlowBaudRates;
  danto.CapPartialCut = false;

  const TModelInfo perla = Make(Common(), {250, "PERLA", 11, 48, 7, 499, 25});

  TModelInfo sovin = Make(Common(), {252, "SOVIN", 12, 24, 7, 499, 25});
  sovin.NumHeaderLines = 3;

  return {fallback, kirsa, melvo, danto, perla, sovin};
}

}  // namespace

TPrinterModel& TPrinterModels::Add(const TModelInfo& info) {
  // Duplicate IDs are not checked: a model with a repeated ID is stored after the first, and Find
  // keeps returning the first one.
  return *items_.emplace_back(std::make_unique<TPrinterModel>(*this, info));
}

TPrinterModel* TPrinterModels::Find(int32_t id) const {
  for (const auto& item : items_) {
    if (item->Info().ID == id) return item.get();
  }
  return nullptr;
}

const std::array<TModelInfo, 6>& BuiltInModels() {
  // Built once, on the first call, and kept for the life of the program, so the references handed
  // out stay valid.
  static const std::array<TModelInfo, 6> models = MakeBuiltIns();
  return models;
}

// Index 0 is the fallback model, whose ID is -1.
const TModelInfo& DefaultModel() { return BuiltInModels()[0]; }

}  // namespace fiscal::device
