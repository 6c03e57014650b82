#pragma once

#include <filesystem>

namespace fiscal::device {

// Where a program finds "Models.xml": beside the program (a build tree, or a program copied
// somewhere with its list), else in the data directory of the installation it belongs to
// (<prefix>/share/orvek), else in the data directory it was built for. Empty when none has
// one: the built-in models serve alone.
std::filesystem::path FindModelFile();

}  // namespace fiscal::device
