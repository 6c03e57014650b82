#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fiscal/device/model_info.h"

namespace fiscal::device {

// Every field of the model as (name, value text), in the record's order: numbers in decimal,
// flags as True or False.
std::vector<std::pair<std::string, std::string>> ModelFields(const TModelInfo& model);

}  // namespace fiscal::device
