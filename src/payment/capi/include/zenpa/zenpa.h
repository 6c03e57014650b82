/* Zenpa, the payment driver: takes a payment for a mobile-phone account, prints the slip the
 * customer signs and the fiscal receipt on a fiscal printer, and passes the payment to the
 * payment gateway plugin.
 *
 * A host creates one handle per payment driver and destroys it when done; two handles share
 * nothing. Every call runs on the caller's thread; one handle serves one thread at a time.
 * Texts are UTF-8 and end with a zero byte. A text the library returns belongs to the handle and
 * stays valid until the next call on the same handle.
 *
 * Operations end in a result code (0 for success) and a description, kept in the handle until
 * the next operation: zenpa_result_code and zenpa_result_description. */
#ifndef ZENPA_ZENPA_H
#define ZENPA_ZENPA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zenpa zenpa;               /* a payment driver */
typedef struct zenpa_tallix zenpa_tallix; /* a fiscal driver the payment driver prints through */

/* ---- The payment driver ---- */

/* params_file: the parameter file, NULL for $XDG_CONFIG_HOME/orvek/zenpa.xml. gateway_plugin:
 * the gateway plugin, NULL for zenpa-gateway.so beside the library. gateway_config: handed to
 * the plugin, NULL for none. The parameter file is read at once; its outcome is the first result
 * (-199 while the file does not exist). NULL only when memory runs out. */
zenpa* zenpa_create(const char* params_file, const char* gateway_plugin, const char* gateway_config);
/* Writes the parameter file, then frees the handle. */
void zenpa_destroy(zenpa* handle);

/* The device check, then the payment dialog (a build with windows). -199 for a NULL tallix. */
int32_t zenpa_show_pay_dialog(zenpa* handle, zenpa_tallix* tallix);
/* The settings dialog (a build with windows). */
int32_t zenpa_show_properties(zenpa* handle);
int32_t zenpa_get_department(const zenpa* handle);
void zenpa_set_department(zenpa* handle, int32_t value);
/* "major.minor.release.build" */
const char* zenpa_file_version(zenpa* handle);
int32_t zenpa_get_parent_wnd(const zenpa* handle);
void zenpa_set_parent_wnd(zenpa* handle, int32_t value);
int32_t zenpa_get_password(const zenpa* handle);
void zenpa_set_password(zenpa* handle, int32_t value);
int32_t zenpa_result_code(const zenpa* handle);
const char* zenpa_result_description(const zenpa* handle);
/* -1 for true, 0 for false; any non-zero value sets it. In test mode nothing is printed or
 * paid. */
int16_t zenpa_get_test_mode(const zenpa* handle);
void zenpa_set_test_mode(zenpa* handle, int32_t value);
/* The parameters into or from the named file; the result code. */
int32_t zenpa_xml_save_params(zenpa* handle, const char* file_name);
int32_t zenpa_xml_load_params(zenpa* handle, const char* file_name);

/* ---- Parameters and operators, as the settings dialog edits them ---- */

const char* zenpa_get_terminal_id(zenpa* handle);
void zenpa_set_terminal_id(zenpa* handle, const char* value);
/* Lines separated by CR LF (LF is taken too). */
const char* zenpa_get_slip_header(zenpa* handle);
void zenpa_set_slip_header(zenpa* handle, const char* value);
const char* zenpa_get_slip_footer(zenpa* handle);
void zenpa_set_slip_footer(zenpa* handle, const char* value);
/* Writes the parameter file the handle was created with; the result code. */
int32_t zenpa_save_params(zenpa* handle);
int32_t zenpa_operator_count(const zenpa* handle);
/* name: on the payment server; caption: shown and printed; percent: commission, 0 to 100. The
 * result code; a refused value leaves the list as it was. */
int32_t zenpa_operator_add(zenpa* handle, const char* name, const char* caption, double percent);
int32_t zenpa_operator_edit(zenpa* handle, int32_t index, const char* name, const char* caption,
                            double percent);
int32_t zenpa_operator_remove(zenpa* handle, int32_t index);
/* NULL (and 0) for an index outside the list. */
const char* zenpa_operator_name(zenpa* handle, int32_t index);
const char* zenpa_operator_caption(zenpa* handle, int32_t index);
double zenpa_operator_percent(const zenpa* handle, int32_t index);
/* The operators of a file are added to the list (zenpa_operators_load) or the list is written
 * to one (zenpa_operators_save); the result code. */
int32_t zenpa_operators_load(zenpa* handle, const char* file_name);
int32_t zenpa_operators_save(zenpa* handle, const char* file_name);
/* Merges the list published on the update server (http://HOST/data/Velmar/ServiceProviders.xml);
 * host NULL for the documented default. The result code. */
int32_t zenpa_operators_update(zenpa* handle, const char* host);

/* ---- The payment without windows ---- */

/* Asked after a failed step: caption and text (lines separated by CR LF). Non-zero for yes. */
typedef int (*zenpa_retry_fn)(void* context, const char* caption, const char* text);
/* Told after each step of zenpa_pay: its name, result code and description. */
typedef void (*zenpa_step_fn)(void* context, const char* step, int32_t code,
                              const char* description);

/* The retry questions of the payment go to ask (NULL: every question is answered no). */
void zenpa_set_retry_callback(zenpa* handle, zenpa_retry_fn ask, void* context);
/* The device check and the input checks, then the slip, the payment through the gateway and the
 * fiscal receipt, stopping at the first failure. sum: roubles with a point ("100", "99.50");
 * operator_name: an operator's name or caption. on_step may be NULL. The result code. */
int32_t zenpa_pay(zenpa* handle, zenpa_tallix* tallix, const char* phone, const char* sum,
                  const char* operator_name, zenpa_step_fn on_step, void* context);
/* The number the gateway gave the last payment. */
const char* zenpa_payment_number(zenpa* handle);

/* ---- Fiscal drivers ---- */

/* Our fiscal driver on a printer: "local:/dev/ttyUSB0", "lumora:HOST:PORT:COM" (a Lumora print
 * server) or "tovik:HOST:PORT:COM" (a Tovik FR server over TCP). NULL on
 * failure, with the reason in error (error_size bytes, may be 0). */
zenpa_tallix* zenpa_tallix_open(const char* address, char* error, size_t error_size);

/* A host's own fiscal driver: a table of its members over the host's context. Each member
 * returns 0 when the call went through (anything else fails the step with -199); operations give
 * the fiscal driver's result code in *code; texts returned must stay valid until the next call.
 * Money is a count of 1/10000; index is 1 to 4 (CloseSum, CloseGroup) or 1 to 5 (StatusValue). */
typedef struct zenpa_tallix_ops {
  int (*close_receipt)(void* context, int32_t* code);
  int (*continue_printing)(void* context, int32_t* code);
  int (*cut)(void* context, int32_t* code);
  int (*feed_lines)(void* context, int32_t* code);
  int (*read_short_status)(void* context, int32_t* code);
  int (*read_status)(void* context, int32_t* code);
  int (*prepare_receipt)(void* context, int32_t* code);
  int (*print_line)(void* context, int32_t* code);
  int (*read_font_params)(void* context, int32_t* code);
  int (*register_sale)(void* context, int32_t* code);
  int (*set_prepare_value)(void* context, int32_t value);
  int (*set_cut_mode)(void* context, int32_t value);
  int (*set_sale_department)(void* context, int32_t value);
  int (*set_close_amount)(void* context, int64_t value);
  int (*set_operator_password)(void* context, int32_t value);
  int (*set_sale_price)(void* context, int64_t value);
  int (*set_sale_quantity)(void* context, double value);
  int (*set_line_text)(void* context, const char* value);
  int (*set_feed_count)(void* context, int32_t value);
  int (*set_close_sum)(void* context, int index, int64_t value);
  int (*set_close_group)(void* context, int index, int32_t value);
  int (*set_print_station_a)(void* context, int value);
  int (*set_print_station_b)(void* context, int value);
  int (*set_print_station_c)(void* context, int value);
  int (*set_font_number)(void* context, int32_t value);
  int (*get_submode)(void* context, int32_t* value);
  int (*get_submode_text)(void* context, const char** value);
  int (*get_mode)(void* context, int32_t* value);
  int (*get_mode_text)(void* context, const char** value);
  int (*get_result_code_text)(void* context, const char** value);
  int (*get_status_value)(void* context, int index, int32_t* value);
  int (*get_font_line_width)(void* context, int32_t* value);
  int (*get_font_char_width)(void* context, int32_t* value);
} zenpa_tallix_ops;

/* The table is copied; the context is the host's and is handed to every member. NULL when a
 * member is missing. */
zenpa_tallix* zenpa_tallix_wrap(const zenpa_tallix_ops* ops, void* context);
void zenpa_tallix_close(zenpa_tallix* tallix);

#ifdef __cplusplus
}
#endif

#endif /* ZENPA_ZENPA_H */
