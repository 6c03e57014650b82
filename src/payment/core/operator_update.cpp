/*
 * Downloads the operator list with libcurl into a memory buffer capped at kMaxOperatorListBytes.
 * It maps curl failures and the HTTP status to the driver's error texts. The body is parsed into a
 * separate list and merged only after every check passes, so any failure leaves the caller's list
 * as it was.
 */
#include "payment/core/operator_update.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

#include "payment/core/texts.h"

namespace payment::core {

namespace {

constexpr long kConnectTimeoutS = 30;
constexpr long kTransferTimeoutS = 120;

struct TBody {
  std::string bytes;
  bool tooLong = false;
};

// Returning less than the given length makes libcurl abort the transfer with a write error. The
// tooLong flag tells that case apart, and it is tested before the curl result.
size_t Collect(char* data, size_t size, size_t count, void* target) {
  auto& body = *static_cast<TBody*>(target);
  const size_t length = size * count;
  if (body.bytes.size() + length > kMaxOperatorListBytes) {
    body.tooLong = true;
    return 0;  // ends the transfer
  }
  body.bytes.append(data, length);
  return length;
}

}  // namespace

void UpdateOperators(TCellOperators& list, const std::string& host) {
  const std::string address = "http://" + host + kOperatorListPath;
  // The handle is released on every path, including each throw below.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw std::runtime_error(kNoConnection + host);
  TBody body;
  curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTransferTimeoutS);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);  // the host's signals are its own
  curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  // Only http is allowed, and a refused scheme is reported as no connection below.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http");
  const CURLcode result = curl_easy_perform(curl.get());
  if (body.tooLong) {
    throw std::runtime_error("Файл '" + address + "' на сервере больше " +
                             std::to_string(kMaxOperatorListBytes) + " байт");
  }
  // Failures to reach the host become kNoConnection; any other curl error, or a non-2xx status,
  // becomes kNotOnServer.
  if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
      result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_OPERATION_TIMEDOUT ||
      result == CURLE_URL_MALFORMAT || result == CURLE_UNSUPPORTED_PROTOCOL) {
    throw std::runtime_error(kNoConnection + host);
  }
  long status = 0;
  // The status stays 0 when no response arrived, which also fails the 2xx test.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // Redirects are not followed: the body of a 3xx is a page, not the list.
  if (result != CURLE_OK || status < 200 || status >= 300) {
    throw std::runtime_error(FillText(kNotOnServer, {address}));
  }
  TCellOperators downloaded;
  // A parse error raises here, before Merge, so the caller's list is untouched.
  downloaded.LoadFromText(body.bytes);
  list.Merge(downloaded);
}

}  // namespace payment::core
