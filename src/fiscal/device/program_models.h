#pragma once

#include <filesystem>
#include <memory>

namespace fiscal::device {

class TPrinterModels;

// Where a program finds "Models.xml": beside the program (a build tree, or a program copied
// somewhere with its list), else in the data directory of the installation it belongs to
// (<prefix>/share/orvek), else in the data directory it was built for. Empty when none has
// one: the built-in models serve alone.
std::filesystem::path FindModelFile();

// The model list a program loads once at start: the built-in models and the file the user chose
// (empty: the one FindModelFile finds). A chosen file that does not exist raises
// std::runtime_error naming it; one that cannot be read is logged and leaves the built-ins.
std::shared_ptr<const TPrinterModels> LoadProgramModels(const std::filesystem::path& chosen = {});

}  // namespace fiscal::device
