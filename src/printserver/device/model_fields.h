#pragma once

#include <string>
#include <utility>
#include <vector>

#include "printserver/device/model_info.h"

namespace printserver::device {

// Every field of the model as (name, value text), in the record's order: numbers in decimal,
// flags as True or False.
std::vector<std::pair<std::string, std::string>> ModelFields(const TModelInfo& model);

}  // namespace printserver::device
