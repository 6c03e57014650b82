#pragma once

#include <filesystem>
#include <memory>

namespace fiscal::device {

class TPrinterModels;

// The built-in models, then those of the file, which add models and override built-in ones by ID.
// Never raises: what cannot be read is logged. A program loads this once and hands it to its
// devices.
std::shared_ptr<const TPrinterModels> LoadPrinterModels(const std::filesystem::path& file);

// The built-in models alone.
std::shared_ptr<const TPrinterModels> BuiltInPrinterModels();

}  // namespace fiscal::device
