/*
 * Loads a payment gateway from a shared object and presents it as an IMobileOperator. LoadGateway
 * opens the library, looks up the entry function, and rejects a table that is null, of another
 * version or missing any operation. It then creates the gateway object from the configuration text
 * and wraps library, table and object in TPluginGateway. Each wrapped call turns a non-zero status
 * into std::runtime_error, while the gateway's own result codes are returned unchanged. Member
 * order keeps the library loaded until the object is destroyed, and every failure raises with the
 * path and a reason.
 */
#include "payment/gateway/gateway_plugin.h"
#include "common/log_file.h"

#include <dlfcn.h>

#include <stdexcept>

#include "zenpa/gateway.h"

namespace payment::gateway {

namespace {

// The loaded shared object; unloaded after the gateway object it made is destroyed.
class TLibrary {
 public:
  explicit TLibrary(const std::filesystem::path& path)
      : handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    // Throwing from the constructor means the destructor never runs, so a null handle is never
    // passed to dlclose.
    if (handle_ == nullptr) Fail(path, ::dlerror());
  }
  ~TLibrary() { ::dlclose(handle_); }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  // A missing symbol gives null, which the caller checks.
  void* Symbol(const char* name) const { return ::dlsym(handle_, name); }
  [[noreturn]] static void Fail(const std::filesystem::path& path, const std::string& reason) {
    throw std::runtime_error("Шлюз платежей " + path.string() + " не загружен: " + reason);
  }

 private:
  void* handle_;
};

// IMobileOperator over the plugin's table of operations.
class TPluginGateway final : public IMobileOperator {
 public:
  TPluginGateway(std::unique_ptr<TLibrary> library, const zenpa_gateway_ops& ops,
                 zenpa_gateway* gateway)
      : library_(std::move(library)), ops_(ops), gateway_(gateway) {}
  // Runs before the members are destroyed, so library_ still holds the code that destroy calls.
  ~TPluginGateway() override { ops_.destroy(gateway_); }

  void SetAmountText(const std::string& text) override {
    Check("AmountText", ops_.set_amount_text(gateway_, text.c_str()));
  }
  void SetSumText(const std::string& text) override {
    Check("SumText", ops_.set_sum_text(gateway_, text.c_str()));
  }
  void SetPhoneNumber(const std::string& text) override {
    Check("PhoneNumber", ops_.set_phone_number(gateway_, text.c_str()));
  }
  void SetOperatorName(const std::string& text) override {
    Check("OperatorName", ops_.set_operator_name(gateway_, text.c_str()));
  }
  // The plugin's text is copied at once, and a null pointer becomes an empty string.
  std::string PaymentNumber() override { return Text("PaymentNumber", ops_.get_payment_number); }
  std::string ErrorText() override { return Text("ErrorText", ops_.get_error_text); }
  int32_t Start() override { return Code("Start", ops_.start); }
  int32_t BeginPayment() override { return Code("BeginPayment", ops_.begin_payment); }
  int32_t Send() override { return Code("Send", ops_.send); }

 private:
  // The status tells whether the call itself worked. It is separate from the code that Start,
  // BeginPayment and Send return.
  static void Check(const char* member, int status) {
    if (status != 0) {
      throw std::runtime_error("Шлюз платежей: вызов " + std::string(member) +
                               " не выполнен, статус " + std::to_string(status));
    }
  }
  std::string Text(const char* member, int (*call)(zenpa_gateway*, const char**)) {
    const char* text = nullptr;
    Check(member, call(gateway_, &text));
    return text ? std::string(text) : std::string();
  }
  int32_t Code(const char* member, int (*call)(zenpa_gateway*, int32_t*)) {
    int32_t code = 0;
    Check(member, call(gateway_, &code));
    return code;
  }

  std::unique_ptr<TLibrary> library_;  // outlives the gateway object: destroyed after it
  zenpa_gateway_ops ops_;
  zenpa_gateway* gateway_;
};

// Every pointer is checked once, so no wrapped call can go through a null function.
bool Complete(const zenpa_gateway_ops& ops) {
  return ops.create && ops.destroy && ops.set_amount_text && ops.set_sum_text &&
         ops.set_phone_number && ops.set_operator_name && ops.get_payment_number &&
         ops.get_error_text && ops.start && ops.begin_payment && ops.send;
}

}  // namespace

std::filesystem::path DefaultPluginPath() {
  // Looks up the file that holds this function, so the default plugin is found next to it.
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&DefaultPluginPath), &info) == 0 ||
      info.dli_fname == nullptr) {
    // A bare name, which dlopen looks up in its standard library search.
    return kDefaultPluginName;
  }
  const std::filesystem::path self(info.dli_fname);
  // Inside a program (not a shared library) the loader names it as it was started, which may be
  // a bare name found on PATH: the program's own directory is where it really is.
  if (!self.has_parent_path()) return common::ProgramDirectory() / kDefaultPluginName;
  return self.parent_path() / kDefaultPluginName;
}

std::unique_ptr<IMobileOperator> LoadGateway(const TGatewayOptions& options) {
  const std::filesystem::path path = options.plugin.empty() ? DefaultPluginPath() : options.plugin;
  // Held by unique_ptr, so each Fail below unloads the library as it throws.
  auto library = std::make_unique<TLibrary>(path);
  const auto entry = reinterpret_cast<zenpa_gateway_entry>(library->Symbol(ZENPA_GATEWAY_ENTRY));
  if (entry == nullptr) TLibrary::Fail(path, "нет функции " + std::string(ZENPA_GATEWAY_ENTRY));
  const zenpa_gateway_ops* ops = entry();
  // Short-circuit order: the version is checked before Complete reads the table's members.
  if (ops == nullptr || ops->version != ZENPA_GATEWAY_VERSION || !Complete(*ops)) {
    TLibrary::Fail(path, "неподходящая версия интерфейса");
  }
  zenpa_gateway* gateway = ops->create(options.config.c_str());
  if (gateway == nullptr) TLibrary::Fail(path, "объект шлюза не создан");
  // The table is copied into the wrapper, so the gateway no longer depends on the plugin's pointer
  // to it.
  return std::make_unique<TPluginGateway>(std::move(library), *ops, gateway);
}

}  // namespace payment::gateway
