/*
 * Turns a model number into its description. It searches the given model list first, then the
 * built-in models, then frsim's slip model. Any other number gets a default model with no name and
 * 40 characters.
 */
#include "emulator/model_catalogue.h"

namespace emulator {

namespace {

constexpr int kDefaultLineWidth = 40;

fiscal::device::TModelInfo SlipModel() {
  fiscal::device::TModelInfo model = fiscal::device::DefaultModel();
  model.ID = kSlipModel;
  model.Name = "FRSIM-SLIP";
  model.CapShortEcrStatus = true;
  model.CapSlpFullSlip = true;
  model.CapSlpEmptySensor = true;
  model.CapSlpFiscalDocument = true;
  model.CapSlpNearEndSensor = true;
  model.CapSlpPresent = true;
  model.PrintWidth = kDefaultLineWidth;
  return model;
}

}  // namespace

fiscal::device::TModelInfo FindModelInfo(int model, const fiscal::device::TPrinterModels* models) {
  if (models != nullptr) {
    if (const auto* found = models->Find(model)) return found->Info();
  }
  for (const auto& info : fiscal::device::BuiltInModels()) {
    if (info.ID == model) return info;
  }
  // The built-in list is searched first, so a built-in entry with the same number would win over
  // the slip model.
  if (model == kSlipModel) return SlipModel();
  fiscal::device::TModelInfo unknown = fiscal::device::DefaultModel();
  unknown.ID = model;
  // An empty name makes JournalShiftTotals fall back to the configured device name.
  unknown.Name.clear();
  unknown.PrintWidth = kDefaultLineWidth;
  return unknown;
}

int LineWidth(const fiscal::device::TModelInfo& model) {
  return model.PrintWidth > 0 ? model.PrintWidth : kDefaultLineWidth;
}

}  // namespace emulator
