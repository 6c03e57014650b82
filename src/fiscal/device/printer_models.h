#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fiscal/device/model_info.h"

namespace fiscal::device {

class TPrinterModels;

class TPrinterModel {
 public:
  TPrinterModel(TPrinterModels& owner, const TModelInfo& info) : owner_(owner), info_(info) {}
  TPrinterModels& Owner() const { return owner_; }
  const TModelInfo& Info() const { return info_; }

 private:
  TPrinterModels& owner_;
  TModelInfo info_;
};

// The known printer models; it owns its items.
class TPrinterModels {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TPrinterModel& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  void Clear() { items_.clear(); }
  TPrinterModel& Add(const TModelInfo& info);
  // The first model with that ID, or nullptr.
  TPrinterModel* Find(int32_t id) const;

 private:
  std::vector<std::unique_ptr<TPrinterModel>> items_;
};

// The model used until a printer reports a known one.
const TModelInfo& DefaultModel();
// The models built into the program, the default model first.
const std::array<TModelInfo, 6>& BuiltInModels();

}  // namespace fiscal::device
