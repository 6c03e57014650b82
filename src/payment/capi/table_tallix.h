/*
 * Adapts a function table supplied by the host to ITallix46, so the payment steps can drive a
 * fiscal device that the host controls. Each override forwards to one table member and hands it
 * the stored context. Actions and number getters go through Code, text getters through Text, and
 * setters pass their status to Check. zenpa_tallix_wrap builds one only after Complete accepts the
 * table, because the overrides call each member without testing it for null.
 */
#pragma once

#include "payment/tallix/tallix46.h"
#include "zenpa/zenpa.h"

namespace payment::capi {

// ITallix46 over a host's table of members; a member that does not return 0 raises
// std::runtime_error naming it.
class TTableTallix final : public tallix::ITallix46 {
 public:
  // Whether every member of the table is there.
  static bool Complete(const zenpa_tallix_ops& ops);
  // ops_ is a value member, so the table is copied and the host's struct need not outlive this
  // object. The context is not owned; it is passed back unchanged as the first argument of every
  // member.
  TTableTallix(const zenpa_tallix_ops& ops, void* context) : ops_(ops), context_(context) {}

  // The actions have the same signature as the number getters, an int32_t out-parameter after the
  // context, so they run through Code as well.
  int32_t CloseReceipt() override { return Code("CloseReceipt", ops_.close_receipt); }
  int32_t ContinuePrinting() override { return Code("ContinuePrinting", ops_.continue_printing); }
  int32_t Cut() override { return Code("Cut", ops_.cut); }
  int32_t FeedLines() override { return Code("FeedLines", ops_.feed_lines); }
  int32_t ReadShortStatus() override { return Code("ReadShortStatus", ops_.read_short_status); }
  int32_t ReadStatus() override { return Code("ReadStatus", ops_.read_status); }
  int32_t PrepareReceipt() override { return Code("PrepareReceipt", ops_.prepare_receipt); }
  int32_t PrintLine() override { return Code("PrintLine", ops_.print_line); }
  int32_t ReadFontParams() override { return Code("ReadFontParams", ops_.read_font_params); }
  int32_t RegisterSale() override { return Code("RegisterSale", ops_.register_sale); }

  // Each setter hands the member's status to Check under the property name without "Set". Check
  // raises for any status but 0, so a refused value stops the caller's step.
  void SetPrepareValue(int32_t v) override {
    Check("PrepareValue", ops_.set_prepare_value(context_, v));
  }
  void SetCutMode(int32_t v) override { Check("CutMode", ops_.set_cut_mode(context_, v)); }
  void SetSaleDepartment(int32_t v) override {
    Check("SaleDepartment", ops_.set_sale_department(context_, v));
  }
  void SetCloseAmount(int64_t v) override {
    Check("CloseAmount", ops_.set_close_amount(context_, v));
  }
  void SetOperatorPassword(int32_t v) override {
    Check("OperatorPassword", ops_.set_operator_password(context_, v));
  }
  void SetSalePrice(int64_t v) override { Check("SalePrice", ops_.set_sale_price(context_, v)); }
  void SetSaleQuantity(double v) override {
    Check("SaleQuantity", ops_.set_sale_quantity(context_, v));
  }
  // The pointer from c_str() is valid only for the duration of the call, so a member that keeps
  // the text must copy it.
  void SetLineText(const std::string& v) override {
    Check("LineText", ops_.set_line_text(context_, v.c_str()));
  }
  void SetFeedCount(int32_t v) override { Check("FeedCount", ops_.set_feed_count(context_, v)); }
  // n is passed through unchanged as the member's second argument.
  void SetCloseSum(int n, int64_t v) override {
    Check("CloseSum", ops_.set_close_sum(context_, n, v));
  }
  void SetCloseGroup(int n, int32_t v) override {
    Check("CloseGroup", ops_.set_close_group(context_, n, v));
  }
  void SetPrintStationA(bool v) override {
    Check("PrintStationA", ops_.set_print_station_a(context_, v));
  }
  void SetPrintStationB(bool v) override {
    Check("PrintStationB", ops_.set_print_station_b(context_, v));
  }
  void SetPrintStationC(bool v) override {
    Check("PrintStationC", ops_.set_print_station_c(context_, v));
  }
  void SetFontNumber(int32_t v) override { Check("FontNumber", ops_.set_font_number(context_, v)); }

  int32_t Submode() override { return Code("Submode", ops_.get_submode); }
  std::string SubmodeText() override { return Text("SubmodeText", ops_.get_submode_text); }
  int32_t Mode() override { return Code("Mode", ops_.get_mode); }
  std::string ModeText() override { return Text("ModeText", ops_.get_mode_text); }
  std::string ResultCodeText() override {
    return Text("ResultCodeText", ops_.get_result_code_text);
  }
  // This getter cannot use Code because it also takes n. If Check raises, value is never returned.
  int32_t StatusValue(int n) override {
    int32_t value = 0;
    Check("StatusValue", ops_.get_status_value(context_, n, &value));
    return value;
  }
  int32_t FontLineWidth() override { return Code("FontLineWidth", ops_.get_font_line_width); }
  int32_t FontCharWidth() override { return Code("FontCharWidth", ops_.get_font_char_width); }

 private:
  // Check is static because it needs only the member name and the status, not the table or the
  // context.
  static void Check(const char* member, int status);
  int32_t Code(const char* member, int (*call)(void*, int32_t*));
  std::string Text(const char* member, int (*call)(void*, const char**));

  zenpa_tallix_ops ops_;
  void* context_;
};

}  // namespace payment::capi
