#pragma once

#include <memory>

#include "fiscal/device/model_info.h"
#include "fiscal/device/printer_models.h"

namespace emulator {

// frsim's own model with a slip station beside its receipt station, 40 characters wide. No
// printer reports it, so a host's model list knows it only when its model file adds it.
inline constexpr int kSlipModel = 64;

// What frsim knows of a model number: the entry of the given list (a model file with the
// built-in models), else of the built-in models and frsim's slip model; any other number is a
// receipt printer of 40 characters.
fiscal::device::TModelInfo FindModelInfo(int model,
                                         const fiscal::device::TPrinterModels* models = nullptr);

// Characters on one line of the model's paper.
int LineWidth(const fiscal::device::TModelInfo& model);

}  // namespace emulator
