// The parameter file: Root, Zenpa, its Params attributes and the operator list.
#include <stdexcept>
#include <system_error>

#include "payment/core/driver.h"
#include "payment/xml/xml_parser.h"

namespace payment::core {

namespace {

constexpr const char* kDriverElement = "Zenpa";
constexpr const char* kParamsElement = "Params";
constexpr const char* kNoFileName = "Имя файла параметров не задано";

}  // namespace

int32_t TDriver::LoadParamsFrom(const std::filesystem::path& path) {
  try {
    if (path.empty()) throw std::runtime_error(kNoFileName);
    xml::TECXMLParser document;
    try {
      document.LoadFromFile(path);
    } catch (...) {
      // The error_code overload keeps exists() from raising inside this handler. The file is kept
      // only when it is the driver's own file and it exists. A missing file is not kept, so the
      // destructor writes a new one.
      std::error_code error;
      keepParamsFile_ = path == paramsFile_ && std::filesystem::exists(path, error);
      // Rethrown to the outer handler, which turns it into the result code.
      throw;
    }
    if (path == paramsFile_) keepParamsFile_ = false;
    xml::TXMLItem* driver = document.Root().FindElement(kDriverElement);
    // A document without Zenpa counts as success and changes nothing.
    if (driver == nullptr) return SetSuccess();
    if (const xml::TXMLItem* params = driver->FindElement(kParamsElement)) {
      // A missing attribute becomes an empty string, not the reset default.
      terminalID_ = params->Attribute("TerminalID").value_or("");
      slipHeader_ = params->Attribute("SlipHeader").value_or("");
      slipFooter_ = params->Attribute("SlipFooter").value_or("");
    }
    operators_.LoadFromElement(*driver);
    return SetSuccess();
  } catch (const std::exception& error) {
    return SetError(error);
  }
}

int32_t TDriver::SaveParamsTo(const std::filesystem::path& path) {
  try {
    if (path.empty()) throw std::runtime_error(kNoFileName);
    xml::TECXMLParser document;
    document.Root().SetName("Root");
    xml::TXMLItem& driver = document.Root().AddChild();
    driver.SetName(kDriverElement);
    xml::TXMLItem& params = driver.AddChild();
    params.SetName(kParamsElement);
    params.SetAttribute("TerminalID", terminalID_);
    params.SetAttribute("SlipHeader", slipHeader_);
    params.SetAttribute("SlipFooter", slipFooter_);
    // The operator list goes into a third child of Zenpa, after Params, and LoadParamsFrom reads
    // it back from Zenpa.
    operators_.SaveToElement(driver.AddChild());
    document.SaveToFile(path);
    // After a good save the file holds the driver's own values, so the destructor may overwrite
    // it.
    if (path == paramsFile_) keepParamsFile_ = false;
    return SetSuccess();
  } catch (const std::exception& error) {
    return SetError(error);
  }
}

}  // namespace payment::core
