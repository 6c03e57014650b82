/*
 * Turns a pugixml document into a list of printer models. LoadModels parses the file and hands
 * each element child of Root/Models to ReadModel, adding each model that reads completely. Errors
 * are caught and logged rather than passed on. The built-in models then fill in every ID the file
 * left unused. The helpers below throw std::runtime_error naming the element, which ReadModel
 * turns into a false return.
 */
#include "fiscal/device/xml_model_format.h"

#include <pugixml.hpp>

#include <limits>
#include <stdexcept>

#include "common/log_file.h"
#include "fiscal/device/printer_models.h"
#include "fiscal/device/printer_tables.h"

namespace fiscal::device {

namespace {

// A present but empty element gives an empty string; only a missing element throws.
std::string ElementText(const pugi::xml_node& node, const char* name) {
  const pugi::xml_node element = node.child(name);
  if (!element) throw std::runtime_error(std::string("Element ") + name + " not found");
  return element.text().get();
}

template <typename T>
void ReadInt(const pugi::xml_node& node, const char* name, T& target) {
  // The text is parsed as a 32-bit integer first, then checked against the range of T, so a value
  // too big for a narrow field raises instead of wrapping. Example: 300 for an 8-bit unsigned T
  // exceeds 255 and is refused.
  const int32_t value = StrToInt(ElementText(node, name));
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
    throw std::runtime_error(std::string("Element ") + name + " is out of range");
  }
  target = static_cast<T>(value);
}

// Only the text "0" is false.
void ReadBool(const pugi::xml_node& node, const char* name, bool& target) {
  target = ElementText(node, name) != "0";
}

}  // namespace

void TXmlModelFormat::LoadModels(const std::filesystem::path& fileName,
                                 TPrinterModels& models) const {
  // Cleared first, so a second load never mixes with earlier contents.
  models.Clear();
  try {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(fileName.c_str());
    if (!parsed) {
      throw std::runtime_error("Cannot load " + fileName.string() + ": " + parsed.description());
    }
    const pugi::xml_node list = document.child("Root").child("Models");
    if (!list) throw std::runtime_error("Element Root/Models not found in " + fileName.string());
    for (const pugi::xml_node node : list.children()) {
      // Comments, text and other non-element nodes between models are skipped; the element's own
      // name is not checked.
      if (node.type() != pugi::node_element) continue;
      TModelInfo model;
      // A model that fails to read is dropped and the rest of the file still loads; a repeated ID
      // is left to Add.
      if (ReadModel(node, model)) models.Add(model);
    }
  } catch (const std::exception& error) {
    common::Log().Error(error.what());
  }
  // The built-in models are there whatever became of the file, which only adds and overrides.
  for (const TModelInfo& builtIn : BuiltInModels()) {
    if (models.Find(builtIn.ID) == nullptr) models.Add(builtIn);
  }
}

bool TXmlModelFormat::ReadModel(const pugi::xml_node& node, TModelInfo& model) const {
  try {
    // Fields go into a local copy and reach model only after every element has been read, so a
    // failure part-way leaves the caller's model untouched.
    TModelInfo m;
    ReadInt(node, "ID", m.ID);
    m.Name = ElementText(node, "Name");
    ReadBool(node, "CapShortEcrStatus", m.CapShortEcrStatus);
    ReadBool(node, "CapCoverSensor", m.CapCoverSensor);
    ReadBool(node, "CapJrnPresent", m.CapJrnPresent);
    ReadBool(node, "CapJrnEmptySensor", m.CapJrnEmptySensor);
    ReadBool(node, "CapJrnNearEndSensor", m.CapJrnNearEndSensor);
    ReadBool(node, "CapRecPresent", m.CapRecPresent);
    ReadBool(node, "CapRecEmptySensor", m.CapRecEmptySensor);
    ReadBool(node, "CapRecNearEndSensor", m.CapRecNearEndSensor);
    ReadBool(node, "CapSlpFullSlip", m.CapSlpFullSlip);
    ReadBool(node, "CapSlpEmptySensor", m.CapSlpEmptySensor);
    ReadBool(node, "CapSlpFiscalDocument", m.CapSlpFiscalDocument);
    ReadBool(node, "CapSlpNearEndSensor", m.CapSlpNearEndSensor);
    ReadBool(node, "CapSlpPresent", m.CapSlpPresent);
    ReadBool(node, "CapSetHeader", m.CapSetHeader);
    ReadBool(node, "CapSetTrailer", m.CapSetTrailer);
    ReadBool(node, "CapRecLever", m.CapRecLever);
    ReadBool(node, "CapJrnLever", m.CapJrnLever);
    ReadBool(node, "CapFixedTrailer", m.CapFixedTrailer);
    ReadBool(node, "CapDisableTrailer", m.CapDisableTrailer);
    ReadInt(node, "DisableTrailerField", m.DisableTrailerField);
    ReadInt(node, "NumHeaderLines", m.NumHeaderLines);
    ReadInt(node, "NumTrailerLines", m.NumTrailerLines);
    ReadInt(node, "StartHeaderLine", m.StartHeaderLine);
    ReadInt(node, "StartTrailerLine", m.StartTrailerLine);
    m.BaudRates = ElementText(node, "BaudRates");
    ReadInt(node, "PrintWidth", m.PrintWidth);
    ReadInt(node, "CutTypeField", m.CutTypeField);
    ReadInt(node, "MaxGraphicsWidth", m.MaxGraphicsWidth);
    ReadInt(node, "MaxGraphicsHeight", m.MaxGraphicsHeight);
    ReadInt(node, "RecFormatEnabledField", m.RecFormatEnabledField);
    model = m;
    return true;
  } catch (const std::exception& error) {
    common::Log().Error(error.what());
    return false;
  }
}

}  // namespace fiscal::device
