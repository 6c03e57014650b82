/*
 * Substitutes values into a pattern from left to right; a placeholder with no value left, and any
 * other "%", is copied as written.
 */
#include "payment/core/texts.h"

namespace payment::core {

std::string FillText(const char* pattern, std::initializer_list<std::string> values) {
  std::string text;
  auto value = values.begin();
  for (const char* c = pattern; *c != '\0'; ++c) {
    if (c[0] == '%' && (c[1] == 's' || c[1] == 'd') && value != values.end()) {
      text += *value++;
      ++c;
    } else {
      text += *c;
    }
  }
  return text;
}

}  // namespace payment::core
