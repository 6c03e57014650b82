// The C API: each function turns the handle into the object behind it and lets no exception
// out.
#include <cstring>
#include <new>
#include <stdexcept>

#include "payment/capi/table_tallix.h"
#include "payment/capi/zenpa.h"
#include "payment/core/operator_update.h"
#include "payment/core/texts.h"
#include "payment/tallix/fiscal_driver.h"
#include "zenpa/zenpa.h"

// Gives the functions C linkage and default symbol visibility, so they stay exported from a
// library built with hidden visibility.
#define ZENPA_EXPORT extern "C" __attribute__((visibility("default")))

// fileVersion keeps the string that zenpa_file_version hands out, so that pointer stays valid
// until the next call or until zenpa_destroy.
struct zenpa {
  explicit zenpa(payment::capi::TZenpaOptions options) : object(std::move(options)) {}
  payment::capi::TZenpa object;
  std::string fileVersion;
  zenpa_retry_fn ask = nullptr;
  void* askContext = nullptr;
};

// Owns the device driver, whether it was opened from an address or wraps a host table; closing the
// handle frees it.
struct zenpa_tallix {
  std::unique_ptr<payment::tallix::ITallix46> driver;
};

namespace {

using payment::core::TDriver;

// Every entry point goes through this for its text arguments, so a null pointer is read as an
// empty string.
std::string Text(const char* text) { return text ? text : ""; }

TDriver& Driver(zenpa* handle) { return handle->object.Driver(); }
// TZenpa::Driver is non-const, hence the cast; the const entry points call only getters through
// it.
const TDriver& Driver(const zenpa* handle) { return const_cast<zenpa*>(handle)->object.Driver(); }

// Runs an operation under the result convention of the driver.
template <typename TOperation>
int32_t Guarded(zenpa* handle, TOperation&& operation) {
  try {
    operation();
    return Driver(handle).SetSuccess();
  } catch (const std::exception& error) {
    return Driver(handle).SetError(error);
  }
}

// Returns null instead of letting Item's at() throw. For example, with 3 operators the indices 0
// to 2 are found, while -1 and 3 give null.
payment::core::TCellOperator* Operator(zenpa* handle, int32_t index) {
  auto& operators = Driver(handle).Operators();
  if (index < 0 || static_cast<size_t>(index) >= operators.Count()) return nullptr;
  return &operators.Item(static_cast<size_t>(index));
}

}  // namespace

// A failure to build the object, std::bad_alloc included, gives null.
ZENPA_EXPORT zenpa* zenpa_create(const char* params_file, const char* gateway_plugin,
                                 const char* gateway_config) {
  try {
    payment::capi::TZenpaOptions options;
    options.paramsFile = Text(params_file);
    options.gateway.plugin = Text(gateway_plugin);
    options.gateway.config = Text(gateway_config);
    return new zenpa(std::move(options));  // the host owns it until zenpa_destroy
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The temporary unique_ptr deletes the handle at the end of the statement; a null handle deletes
// nothing.
ZENPA_EXPORT void zenpa_destroy(zenpa* handle) { std::unique_ptr<zenpa>{handle}; }

// A null device reaches ShowPayDialog as null, which records the error without any dialog.
ZENPA_EXPORT int32_t zenpa_show_pay_dialog(zenpa* handle, zenpa_tallix* tallix) {
  return handle->object.ShowPayDialog(tallix ? tallix->driver.get() : nullptr);
}

ZENPA_EXPORT int32_t zenpa_show_properties(zenpa* handle) {
  return handle->object.ShowProperties();
}

ZENPA_EXPORT int32_t zenpa_get_department(const zenpa* handle) {
  return Driver(handle).Department();
}
ZENPA_EXPORT void zenpa_set_department(zenpa* handle, int32_t value) {
  Driver(handle).SetDepartment(value);
}

// The text is stored in the handle because a pointer into a local string would dangle once the
// function returns.
ZENPA_EXPORT const char* zenpa_file_version(zenpa* handle) {
  handle->fileVersion = handle->object.FileVersion();
  return handle->fileVersion.c_str();
}

ZENPA_EXPORT int32_t zenpa_get_parent_wnd(const zenpa* handle) {
  return handle->object.ParentWnd();
}
ZENPA_EXPORT void zenpa_set_parent_wnd(zenpa* handle, int32_t value) {
  handle->object.SetParentWnd(value);
}
ZENPA_EXPORT int32_t zenpa_get_password(const zenpa* handle) { return Driver(handle).Password(); }
ZENPA_EXPORT void zenpa_set_password(zenpa* handle, int32_t value) {
  Driver(handle).SetPassword(value);
}
ZENPA_EXPORT int32_t zenpa_result_code(const zenpa* handle) { return Driver(handle).ResultCode(); }
ZENPA_EXPORT const char* zenpa_result_description(const zenpa* handle) {
  return Driver(handle).ResultDescription().c_str();
}
ZENPA_EXPORT int16_t zenpa_get_test_mode(const zenpa* handle) { return handle->object.TestMode(); }
ZENPA_EXPORT void zenpa_set_test_mode(zenpa* handle, int32_t value) {
  handle->object.SetTestMode(value);
}
ZENPA_EXPORT int32_t zenpa_xml_save_params(zenpa* handle, const char* file_name) {
  return handle->object.XMLSaveParams(Text(file_name));
}
ZENPA_EXPORT int32_t zenpa_xml_load_params(zenpa* handle, const char* file_name) {
  return handle->object.XMLLoadParams(Text(file_name));
}

ZENPA_EXPORT const char* zenpa_get_terminal_id(zenpa* handle) {
  return Driver(handle).TerminalID().c_str();
}
ZENPA_EXPORT void zenpa_set_terminal_id(zenpa* handle, const char* value) {
  Driver(handle).SetTerminalID(Text(value));
}
ZENPA_EXPORT const char* zenpa_get_slip_header(zenpa* handle) {
  return Driver(handle).SlipHeader().c_str();
}
ZENPA_EXPORT void zenpa_set_slip_header(zenpa* handle, const char* value) {
  Driver(handle).SetSlipHeader(Text(value));
}
ZENPA_EXPORT const char* zenpa_get_slip_footer(zenpa* handle) {
  return Driver(handle).SlipFooter().c_str();
}
ZENPA_EXPORT void zenpa_set_slip_footer(zenpa* handle, const char* value) {
  Driver(handle).SetSlipFooter(Text(value));
}
ZENPA_EXPORT int32_t zenpa_save_params(zenpa* handle) { return Driver(handle).SaveParams(); }

ZENPA_EXPORT int32_t zenpa_operator_count(const zenpa* handle) {
  return static_cast<int32_t>(Driver(handle).Operators().Count());
}

// Add appends an empty operator before the checks run. If SetOperator refuses a value, the last
// element, the one just added, is deleted before rethrowing, so the list does not keep a
// half-filled entry. Guarded then records the error.
ZENPA_EXPORT int32_t zenpa_operator_add(zenpa* handle, const char* name, const char* caption,
                                        double percent) {
  return Guarded(handle, [&] {
    auto& operators = Driver(handle).Operators();
    try {
      payment::core::SetOperator(operators.Add(), Text(name), Text(caption), percent);
    } catch (...) {
      operators.Delete(operators.Count() - 1);
      throw;
    }
  });
}

// SetOperator sets the name before the caption and the percent, so a later refusal would leave the
// name already changed. The values are therefore checked on a copy first.
ZENPA_EXPORT int32_t zenpa_operator_edit(zenpa* handle, int32_t index, const char* name,
                                         const char* caption, double percent) {
  return Guarded(handle, [&] {
    payment::core::TCellOperator* item = Operator(handle, index);
    if (item == nullptr) throw std::out_of_range(payment::core::kBadOperatorIndex);
    // Checked on a copy first, so that a refused value changes nothing.
    payment::core::TCellOperators trial;
    // Assign copies through the setters, so the copy holds the same operators at the same indices.
    // Its duplicate checks exclude the operator at this index, just as they do in the live list.
    trial.Assign(Driver(handle).Operators());
    payment::core::SetOperator(trial.Item(static_cast<size_t>(index)), Text(name), Text(caption),
                               percent);
    payment::core::SetOperator(*item, Text(name), Text(caption), percent);
  });
}

// A bad index ends as an error result, and nothing is removed.
ZENPA_EXPORT int32_t zenpa_operator_remove(zenpa* handle, int32_t index) {
  return Guarded(handle, [&] {
    if (Operator(handle, index) == nullptr)
      throw std::out_of_range(payment::core::kBadOperatorIndex);
    Driver(handle).Operators().Delete(static_cast<size_t>(index));
  });
}

// Null for a bad index. Otherwise the pointer is into the operator's own string and stays valid
// until that operator is changed or removed.
ZENPA_EXPORT const char* zenpa_operator_name(zenpa* handle, int32_t index) {
  const payment::core::TCellOperator* item = Operator(handle, index);
  return item ? item->Name().c_str() : nullptr;
}
ZENPA_EXPORT const char* zenpa_operator_caption(zenpa* handle, int32_t index) {
  const payment::core::TCellOperator* item = Operator(handle, index);
  return item ? item->Caption().c_str() : nullptr;
}
// A bad index also gives 0.
ZENPA_EXPORT double zenpa_operator_percent(const zenpa* handle, int32_t index) {
  const payment::core::TCellOperator* item = Operator(const_cast<zenpa*>(handle), index);
  return item ? item->Percent() : 0;
}

// The file is read into a separate list, so a read or parse error is raised before the live list
// is touched. Merge then only adds entries whose name and caption are both new.
ZENPA_EXPORT int32_t zenpa_operators_load(zenpa* handle, const char* file_name) {
  return Guarded(handle, [&] {
    payment::core::TCellOperators loaded;
    loaded.LoadFromFile(Text(file_name));
    Driver(handle).Operators().Merge(loaded);
  });
}

ZENPA_EXPORT int32_t zenpa_operators_save(zenpa* handle, const char* file_name) {
  return Guarded(handle, [&] { Driver(handle).Operators().SaveToFile(Text(file_name)); });
}

// A null host falls back to kDefaultUpdateHost.
ZENPA_EXPORT int32_t zenpa_operators_update(zenpa* handle, const char* host) {
  return Guarded(handle, [&] {
    payment::core::UpdateOperators(Driver(handle).Operators(),
                                   host ? std::string(host) : payment::core::kDefaultUpdateHost);
  });
}

// A null callback clears the question. The wrapper turns a non-zero answer into true and passes
// the host's context back on each call.
ZENPA_EXPORT void zenpa_set_retry_callback(zenpa* handle, zenpa_retry_fn ask, void* context) {
  if (ask == nullptr) {
    handle->object.SetRetryQuestion(nullptr);
    return;
  }
  handle->object.SetRetryQuestion(
      [ask, context](const std::string& caption, const std::string& text) {
        return ask(context, caption.c_str(), text.c_str()) != 0;
      });
}

// The step callback is wrapped only when given, because Pay reports only when the report is
// non-empty. The step and description pointers are valid only during the callback.
ZENPA_EXPORT int32_t zenpa_pay(zenpa* handle, zenpa_tallix* tallix, const char* phone,
                               const char* sum, const char* operator_name, zenpa_step_fn on_step,
                               void* context) {
  // Without a device, ShowPayDialog(nullptr) records the missing-device error and returns its
  // code; no dialog is opened.
  if (tallix == nullptr) return handle->object.ShowPayDialog(nullptr);
  try {
    payment::capi::TStepReport report;
    if (on_step) {
      report = [on_step, context](const std::string& step, int32_t code, const std::string& text) {
        on_step(context, step.c_str(), code, text.c_str());
      };
    }
    return handle->object.Pay(*tallix->driver, Text(phone), Text(sum), Text(operator_name), report);
  } catch (const std::exception& error) {
    return Driver(handle).SetError(error);
  }
}

ZENPA_EXPORT const char* zenpa_payment_number(zenpa* handle) {
  return Driver(handle).PaymentNumber().c_str();
}

// On failure the message is copied into error, cut to error_size - 1 bytes and always terminated.
// For example, error_size 8 holds 7 bytes and a NUL. A null buffer or a size of 0 leaves the
// buffer untouched.
ZENPA_EXPORT zenpa_tallix* zenpa_tallix_open(const char* address, char* error, size_t error_size) {
  try {
    auto tallix = std::make_unique<zenpa_tallix>();
    tallix->driver = payment::tallix::OpenFiscalDriver(Text(address));
    return tallix.release();  // the host owns it until zenpa_tallix_close
  } catch (const std::exception& failure) {
    if (error != nullptr && error_size > 0) {
      std::strncpy(error, failure.what(), error_size - 1);
      error[error_size - 1] = '\0';
    }
    return nullptr;
  }
}

// A null or incomplete table gives null before anything is allocated. The table is copied, and the
// context stays the host's.
ZENPA_EXPORT zenpa_tallix* zenpa_tallix_wrap(const zenpa_tallix_ops* ops, void* context) {
  if (ops == nullptr || !payment::capi::TTableTallix::Complete(*ops)) return nullptr;
  try {
    auto tallix = std::make_unique<zenpa_tallix>();
    tallix->driver = std::make_unique<payment::capi::TTableTallix>(*ops, context);
    return tallix.release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Deleting the wrapper also deletes the driver through its unique_ptr.
ZENPA_EXPORT void zenpa_tallix_close(zenpa_tallix* tallix) {
  std::unique_ptr<zenpa_tallix>{tallix};
}
