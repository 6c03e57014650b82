// A gateway for demonstrations and tests: it approves every payment and numbers the payments,
// keeping in a file across runs the last number and, on its second line, the last payment
// ("phone;operator;sum;amount"). Its configuration text, "key=value" pairs
// separated by ";", can make one operation fail:
//   state=PATH   the file of the last payment number
//   fail=NAME    Start, BeginPayment or Send answers with a failure code
//   code=N       that code (default 1)
//   text=TEXT    and that error text (default "Отказ демонстрационного шлюза")
//   times=N      only the first N calls fail (default: every call)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/replace_file.h"
#include "zenpa/gateway.h"

namespace {

std::map<std::string, std::string> ParseConfig(const std::string& config) {
  std::map<std::string, std::string> values;
  size_t start = 0;
  while (start <= config.size()) {
    const size_t end = std::min(config.find(';', start), config.size());
    const std::string pair = config.substr(start, end - start);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos) values[pair.substr(0, equals)] = pair.substr(equals + 1);
    start = end + 1;
  }
  return values;
}

std::filesystem::path DefaultStateFile() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "state";
  } else {
    base = ".";
  }
  return base / "orvek" / "zenpa-demo-gateway.txt";
}

long ToNumber(const std::string& text, long fallback) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0' ? value : fallback;
}

struct TDemoGateway {
  std::filesystem::path stateFile;
  std::string failing;  // the operation that fails, or empty
  int32_t failCode = 1;
  std::string failText = "Отказ демонстрационного шлюза";
  long failuresLeft = -1;  // negative: every call
  std::string amount, sum, phone, operatorName, paymentNumber, errorText;

  // The code of the named operation: the configured failure while it lasts, else 0.
  int32_t Outcome(const std::string& operation) {
    if (operation != failing || failuresLeft == 0) return 0;
    if (failuresLeft > 0) --failuresLeft;
    errorText = failText;
    return failCode;
  }

  // The next number from the state file, under a lock so that several drivers count together.
  bool NextNumber(std::string& number, const std::string& payment) {
    std::error_code error;
    std::filesystem::create_directories(stateFile.parent_path(), error);
    const std::string lockPath = stateFile.string() + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
      if (lock >= 0) ::close(lock);
      return false;
    }
    long last = 0;
    std::ifstream(stateFile) >> last;
    char text[32];
    std::snprintf(text, sizeof text, "%08ld", last + 1);
    bool saved = true;
    try {
      common::ReplaceFile(stateFile, std::to_string(last + 1) + "\n" + payment + "\n");
    } catch (const std::exception&) {
      saved = false;
    }
    ::close(lock);
    number = text;
    return saved;
  }
};

TDemoGateway* Demo(zenpa_gateway* gateway) { return reinterpret_cast<TDemoGateway*>(gateway); }

zenpa_gateway* Create(const char* config) {
  const auto values = ParseConfig(config ? config : "");
  auto demo = std::make_unique<TDemoGateway>();
  auto value = [&](const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
  };
  demo->stateFile =
      value("state").empty() ? DefaultStateFile() : std::filesystem::path(value("state"));
  demo->failing = value("fail");
  if (!value("code").empty()) demo->failCode = static_cast<int32_t>(ToNumber(value("code"), 1));
  if (!value("text").empty()) demo->failText = value("text");
  if (!value("times").empty()) demo->failuresLeft = ToNumber(value("times"), -1);
  return reinterpret_cast<zenpa_gateway*>(demo.release());  // the driver owns it until destroy
}

void Destroy(zenpa_gateway* gateway) { std::unique_ptr<TDemoGateway>{Demo(gateway)}; }

int SetAmount(zenpa_gateway* g, const char* text) { return Demo(g)->amount = text, 0; }
int SetSum(zenpa_gateway* g, const char* text) { return Demo(g)->sum = text, 0; }
int SetPhone(zenpa_gateway* g, const char* text) { return Demo(g)->phone = text, 0; }
int SetOperator(zenpa_gateway* g, const char* text) { return Demo(g)->operatorName = text, 0; }

int GetPaymentNumber(zenpa_gateway* g, const char** text) {
  *text = Demo(g)->paymentNumber.c_str();
  return 0;
}

int GetErrorText(zenpa_gateway* g, const char** text) {
  *text = Demo(g)->errorText.c_str();
  return 0;
}

int Start(zenpa_gateway* g, int32_t* code) {
  *code = Demo(g)->Outcome("Start");
  return 0;
}

int BeginPayment(zenpa_gateway* g, int32_t* code) {
  TDemoGateway& demo = *Demo(g);
  demo.amount.clear();
  demo.sum.clear();
  demo.phone.clear();
  demo.operatorName.clear();
  *code = demo.Outcome("BeginPayment");
  return 0;
}

int Send(zenpa_gateway* g, int32_t* code) {
  TDemoGateway& demo = *Demo(g);
  *code = demo.Outcome("Send");
  if (*code != 0) return 0;
  if (demo.amount.empty() || demo.sum.empty() || demo.phone.empty() || demo.operatorName.empty()) {
    demo.errorText = "Не заданы данные платежа";
    *code = 2;
  } else if (!demo.NextNumber(demo.paymentNumber, demo.phone + ";" + demo.operatorName + ";" +
                                                      demo.sum + ";" + demo.amount)) {
    demo.errorText = "Номер платежа не сохранен в " + demo.stateFile.string();
    *code = 3;
  }
  return 0;
}

constexpr zenpa_gateway_ops kOps = {
    ZENPA_GATEWAY_VERSION, Create,           Destroy,      SetAmount, SetSum,       SetPhone,
    SetOperator,           GetPaymentNumber, GetErrorText, Start,     BeginPayment, Send};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zenpa_gateway_ops* zenpa_gateway_api() {
  return &kOps;
}
