// The payment driver's XML reader and the operator loader on any bytes: a parameter file, an
// operator list file or a download. Whatever is read must also be written and read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "payment/core/cell_operator.h"
#include "payment/xml/xml_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    payment::xml::TECXMLParser document;
    document.LoadFromBytes(bytes);
    payment::xml::TECXMLParser again;
    again.LoadFromBytes(document.SaveToBytes());
  } catch (const std::exception&) {
  }
  try {
    payment::core::TCellOperators operators;
    operators.LoadFromText(bytes);
    payment::xml::TECXMLParser document;
    operators.SaveToElement(document.Root());
    payment::core::TCellOperators again;
    again.LoadFromText(document.SaveToBytes());
  } catch (const std::exception&) {
  }
  return 0;
}
