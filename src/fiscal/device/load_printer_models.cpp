/*
 * Builds a new model list and returns it read-only behind a shared pointer: one filled by the XML
 * model format from a file, the other holding the built-in models in their array order.
 */
#include "fiscal/device/load_printer_models.h"

#include "fiscal/device/printer_models.h"
#include "fiscal/device/xml_model_format.h"

namespace fiscal::device {

std::shared_ptr<const TPrinterModels> LoadPrinterModels(const std::filesystem::path& file) {
  auto models = std::make_shared<TPrinterModels>();
  TXmlModelFormat().LoadModels(file, *models);
  return models;
}

std::shared_ptr<const TPrinterModels> BuiltInPrinterModels() {
  auto models = std::make_shared<TPrinterModels>();
  for (const TModelInfo& model : BuiltInModels()) models->Add(model);
  return models;
}

}  // namespace fiscal::device
