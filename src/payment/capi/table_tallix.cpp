/*
 * Checks a host's table of fiscal driver members and calls through it. Complete tells whether each
 * listed member pointer is set; Check turns a non-zero status from a member into
 * std::runtime_error naming that member; Code and Text call a member that fills an int32_t or a
 * text through its last argument and return that value once the status is zero.
 */
#include "payment/capi/table_tallix.h"

#include <stdexcept>
#include <string>

namespace payment::capi {

bool TTableTallix::Complete(const zenpa_tallix_ops& ops) {
  // Cast to one pointer type so one loop can check them; a member left out of this array is never
  // checked.
  const void* members[] = {
      reinterpret_cast<const void*>(ops.close_receipt),
      reinterpret_cast<const void*>(ops.continue_printing),
      reinterpret_cast<const void*>(ops.cut),
      reinterpret_cast<const void*>(ops.feed_lines),
      reinterpret_cast<const void*>(ops.read_short_status),
      reinterpret_cast<const void*>(ops.read_status),
      reinterpret_cast<const void*>(ops.prepare_receipt),
      reinterpret_cast<const void*>(ops.print_line),
      reinterpret_cast<const void*>(ops.read_font_params),
      reinterpret_cast<const void*>(ops.register_sale),
      reinterpret_cast<const void*>(ops.set_prepare_value),
      reinterpret_cast<const void*>(ops.set_cut_mode),
      reinterpret_cast<const void*>(ops.set_sale_department),
      reinterpret_cast<const void*>(ops.set_close_amount),
      reinterpret_cast<const void*>(ops.set_operator_password),
      reinterpret_cast<const void*>(ops.set_sale_price),
      reinterpret_cast<const void*>(ops.set_sale_quantity),
      reinterpret_cast<const void*>(ops.set_line_text),
      reinterpret_cast<const void*>(ops.set_feed_count),
      reinterpret_cast<const void*>(ops.set_close_sum),
      reinterpret_cast<const void*>(ops.set_close_group),
      reinterpret_cast<const void*>(ops.set_print_station_a),
      reinterpret_cast<const void*>(ops.set_print_station_b),
      reinterpret_cast<const void*>(ops.set_print_station_c),
      reinterpret_cast<const void*>(ops.set_font_number),
      reinterpret_cast<const void*>(ops.get_submode),
      reinterpret_cast<const void*>(ops.get_submode_text),
      reinterpret_cast<const void*>(ops.get_mode),
      reinterpret_cast<const void*>(ops.get_mode_text),
      reinterpret_cast<const void*>(ops.get_result_code_text),
      reinterpret_cast<const void*>(ops.get_status_value),
      reinterpret_cast<const void*>(ops.get_font_line_width),
      reinterpret_cast<const void*>(ops.get_font_char_width),
  };
  // The first null member makes the table incomplete.
  for (const void* member : members) {
    if (member == nullptr) return false;
  }
  return true;
}

// Example: cut returning 5 raises an error that names cut and status 5.
void TTableTallix::Check(const char* member, int status) {
  if (status != 0) {
    throw std::runtime_error("Фискальный драйвер: вызов " + std::string(member) +
                             " не выполнен, статус " + std::to_string(status));
  }
}

// The value starts at 0, so a member that succeeds without writing yields 0.
int32_t TTableTallix::Code(const char* member, int (*call)(void*, int32_t*)) {
  int32_t value = 0;
  Check(member, call(context_, &value));
  return value;
}

// A null text becomes an empty string; the copy outlives the host's text, which need stay valid
// only until the next call.
std::string TTableTallix::Text(const char* member, int (*call)(void*, const char**)) {
  const char* value = nullptr;
  Check(member, call(context_, &value));
  return value ? std::string(value) : std::string();
}

}  // namespace payment::capi
