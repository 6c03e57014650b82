/*
 * Implements ITallix46 in memory so tests can script a fiscal device and check how it was driven.
 * Each operation goes through Op, which appends its name to calls and returns the next code queued
 * for that name in failures, or 0 once the queue is empty. Setters append "Name=value" to calls.
 * SetLineText is the exception: it only holds the text, and a successful PrintLine then copies
 * that text into printed. ReadStatus takes the next submode before it records itself, and the
 * getters answer from the public fields or from that submode. A test sets fields and scripts, runs
 * the code under test, then checks calls and printed.
 */
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "payment/tallix/tallix46.h"

namespace testing_support {

// A fiscal driver that answers from a script and records every member called, for the order of
// calls and the values written that a real printer does not show.
class TRecordingTallix final : public payment::tallix::ITallix46 {
 public:
  // Submodes ReadStatus reports in turn; the last one stays.
  std::deque<int32_t> submodes{0};
  // Mode() and ModeText() return this unchanged, and ReadStatus never alters it, so a test sets
  // the mode directly.
  int32_t mode = 2;
  // With 432 dots and 12 dots a character the printer reports 36 characters a line.
  int32_t fontLineWidth = 432;
  int32_t fontCharWidth = 12;
  // StatusValue(n) returns element n - 1, so these are status values 1 to 5 in order.
  std::array<int32_t, 5> statusValues{1, 0, 2, 0, 5};
  // Operation name to the result codes of its next calls, in turn (0 once they run out).
  std::map<std::string, std::deque<int32_t>> failures;
  // Operation names and "Name=value" setter records in call order; tests clear it between steps
  // that are checked separately.
  std::vector<std::string> calls;
  std::vector<std::string> printed;  // LineText of each successful PrintLine

  int32_t CloseReceipt() override { return Op("CloseReceipt"); }
  int32_t ContinuePrinting() override { return Op("ContinuePrinting"); }
  int32_t Cut() override { return Op("Cut"); }
  int32_t FeedLines() override { return Op("FeedLines"); }
  int32_t ReadShortStatus() override { return Op("ReadShortStatus"); }
  int32_t ReadStatus() override {
    // The submode moves on before Op runs, so it advances even when ReadStatus is scripted to
    // fail.
    submode_ = submodes.front();
    if (submodes.size() > 1) submodes.pop_front();
    return Op("ReadStatus");
  }
  int32_t PrepareReceipt() override { return Op("PrepareReceipt"); }
  int32_t PrintLine() override {
    const int32_t code = Op("PrintLine");
    // Only successful lines are kept, so printed matches what reached paper, and a line that is
    // retried appears twice.
    if (code == 0) printed.push_back(lineText_);
    return code;
  }
  int32_t ReadFontParams() override { return Op("ReadFontParams"); }
  int32_t RegisterSale() override { return Op("RegisterSale"); }

  void SetPrepareValue(int32_t v) override { Set("PrepareValue", std::to_string(v)); }
  void SetCutMode(int32_t v) override { Set("CutMode", std::to_string(v)); }
  void SetSaleDepartment(int32_t v) override { Set("SaleDepartment", std::to_string(v)); }
  void SetCloseAmount(int64_t v) override { Set("CloseAmount", std::to_string(v)); }
  void SetOperatorPassword(int32_t v) override { Set("OperatorPassword", std::to_string(v)); }
  void SetSalePrice(int64_t v) override { Set("SalePrice", std::to_string(v)); }
  void SetSaleQuantity(double v) override { Set("SaleQuantity", std::to_string(v)); }
  // This setter is not recorded in calls; its text reaches the record only through a successful
  // PrintLine.
  void SetLineText(const std::string& v) override { lineText_ = v; }
  void SetFeedCount(int32_t v) override { Set("FeedCount", std::to_string(v)); }
  void SetCloseSum(int n, int64_t v) override {
    Set("CloseSum" + std::to_string(n), std::to_string(v));
  }
  void SetCloseGroup(int n, int32_t v) override {
    Set("CloseGroup" + std::to_string(n), std::to_string(v));
  }
  // std::to_string on a bool promotes it to int, so these record "=1" or "=0".
  void SetPrintStationA(bool v) override { Set("PrintStationA", std::to_string(v)); }
  void SetPrintStationB(bool v) override { Set("PrintStationB", std::to_string(v)); }
  void SetPrintStationC(bool v) override { Set("PrintStationC", std::to_string(v)); }
  void SetFontNumber(int32_t v) override { Set("FontNumber", std::to_string(v)); }

  int32_t Submode() override { return submode_; }
  std::string SubmodeText() override { return "Подрежим " + std::to_string(submode_); }
  int32_t Mode() override { return mode; }
  std::string ModeText() override { return "Режим " + std::to_string(mode); }
  // Uses the code of the most recent operation: after PrintLine returns 114 this gives "Ошибка
  // 114".
  std::string ResultCodeText() override { return "Ошибка " + std::to_string(lastCode_); }
  // n is 1-based, and at() throws std::out_of_range for any n outside 1..5.
  int32_t StatusValue(int n) override { return statusValues.at(static_cast<size_t>(n - 1)); }
  int32_t FontLineWidth() override { return fontLineWidth; }
  int32_t FontCharWidth() override { return fontCharWidth; }

  // The calls of one name.
  size_t Count(const std::string& name) const {
    size_t count = 0;
    for (const std::string& call : calls) count += call == name;
    return count;
  }

 private:
  int32_t Op(const std::string& name) {
    calls.push_back(name);
    // The reset makes an unscripted operation succeed, and it makes ResultCodeText describe this
    // call rather than an earlier failure.
    lastCode_ = 0;
    auto found = failures.find(name);
    // A missing or empty queue means success. A scripted 0 is also a success, but it uses up one
    // entry.
    if (found != failures.end() && !found->second.empty()) {
      lastCode_ = found->second.front();
      found->second.pop_front();
    }
    return lastCode_;
  }
  void Set(const std::string& name, const std::string& value) {
    calls.push_back(name + "=" + value);
  }

  int32_t submode_ = 0;
  int32_t lastCode_ = 0;
  std::string lineText_;
};

}  // namespace testing_support
