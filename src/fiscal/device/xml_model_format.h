#pragma once

#include <filesystem>

#include "fiscal/device/model_info.h"

namespace pugi {
class xml_node;
}

namespace fiscal::device {

class TPrinterModels;

// Reads the model file: <Root><Models><any>...one element per model field...</any></Models></Root>.
class TXmlModelFormat {
 public:
  // Fills the list from the file, then adds each built-in model whose ID the file did not use.
  // Never raises: a file that cannot be read is logged and leaves only the built-in models, a
  // model that cannot be read is logged and skipped.
  void LoadModels(const std::filesystem::path& fileName, TPrinterModels& models) const;
  // False (and the reason logged) when an element is missing or holds a bad value.
  bool ReadModel(const pugi::xml_node& node, TModelInfo& model) const;
};

}  // namespace fiscal::device
