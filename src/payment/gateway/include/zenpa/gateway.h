/* The payment gateway plugin of the Zenpa payment driver.
 *
 * A payment provider ships a shared object that exports one C function, zenpa_gateway_api,
 * returning a table of the operations below. The driver creates one gateway object per driver
 * handle, fills in each payment and asks the gateway to send it. Every operation runs on the
 * host's calling thread and may block as long as it needs.
 *
 * Each operation returns a status: 0 when the call itself went through, anything else when it
 * failed (the driver reports that as a failure of the call, code -199). The outcome of the work
 * comes back separately: Start, BeginPayment and Send give a result code, 0 for success, and
 * after a non-zero code the driver reads ErrorText to describe it.
 *
 * Texts are UTF-8 and end with a zero byte. A text the gateway returns must stay valid until the
 * next call on the same gateway object; the driver copies it at once. */
#ifndef ZENPA_GATEWAY_H
#define ZENPA_GATEWAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZENPA_GATEWAY_VERSION 1
#define ZENPA_GATEWAY_ENTRY "zenpa_gateway_api"

typedef struct zenpa_gateway zenpa_gateway; /* the provider's own object */

typedef struct zenpa_gateway_ops {
  int version; /* ZENPA_GATEWAY_VERSION */

  /* A new gateway object, or NULL when none can be made. The configuration text is the one the
   * host gave the driver (may be empty, never NULL); its meaning is the provider's. */
  zenpa_gateway* (*create)(const char* config);
  void (*destroy)(zenpa_gateway* gateway);

  /* The payment's values, written before each Send: the credited amount and the paid sum as
   * "%.2f" texts with a point ("97.50"), the subscriber's ten digits and the operator's name on
   * the payment server. */
  int (*set_amount_text)(zenpa_gateway* gateway, const char* text);
  int (*set_sum_text)(zenpa_gateway* gateway, const char* text);
  int (*set_phone_number)(zenpa_gateway* gateway, const char* text);
  int (*set_operator_name)(zenpa_gateway* gateway, const char* text);
  /* The number of the payment the last successful Send created. */
  int (*get_payment_number)(zenpa_gateway* gateway, const char** text);
  /* The text of the last failure. */
  int (*get_error_text)(zenpa_gateway* gateway, const char** text);
  /* Once, before the first payment; called again after it failed. */
  int (*start)(zenpa_gateway* gateway, int32_t* code);
  /* At the start of each attempt to send a payment. */
  int (*begin_payment)(zenpa_gateway* gateway, int32_t* code);
  int (*send)(zenpa_gateway* gateway, int32_t* code);
} zenpa_gateway_ops;

typedef const zenpa_gateway_ops* (*zenpa_gateway_entry)(void);

/* The one exported function. */
const zenpa_gateway_ops* zenpa_gateway_api(void);

#ifdef __cplusplus
}
#endif

#endif /* ZENPA_GATEWAY_H */
