#pragma once

#include <filesystem>
#include <string_view>

namespace common {

// Replaces the file atomically: writes a temporary file in the same directory (creating the
// directory), gives it the mode of the file it replaces, puts it on the disk and renames it over
// the target. A symbolic link stays a link: the file it points to is replaced. Raises
// std::runtime_error naming the path and the system's reason; the target is then left as it was.
void ReplaceFile(const std::filesystem::path& linkOrFile, std::string_view content);

}  // namespace common
