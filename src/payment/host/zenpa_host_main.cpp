// zenpa-host: the payment driver from the shell. Takes a payment on a fiscal printer, keeps the
// operator list and the slip texts of a parameter file.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "common/version.h"
#include "payment/capi/zenpa.h"
#include "payment/core/number_text.h"
#include "payment/core/operator_update.h"
#include "payment/tallix/fiscal_driver.h"

namespace {

using payment::capi::TZenpa;
using payment::core::TCellOperator;
using payment::core::TCellOperators;

// One struct holds the values of every subcommand; only the fields of the parsed subcommand are
// read. The optional fields tell "not given" from an empty text, so params set changes only what
// was given.
struct TOptions {
  std::string paramsFile;
  std::string gatewayPlugin;
  std::string gatewayConfig;
  // pay
  std::string phone, sum, operatorName, fiscal;
  bool testMode = false;
  int retries = 0;
  // operators
  std::string name, caption, percent, newName, file, host = payment::core::kDefaultUpdateHost;
  // params set
  std::optional<std::string> terminalID, header, footer;
};

// Prints the outcome of an operation and gives the exit code.
int Outcome(int32_t code, const std::string& description) {
  std::printf("result: %d %s\n", code, description.c_str());
  // Any non-zero result code gives exit status 1, whatever its value.
  return code == 0 ? 0 : 1;
}

int Failure(const std::string& text) {
  std::fprintf(stderr, "zenpa-host: %s\n", text.c_str());
  return 1;
}

std::optional<double> Percent(const std::string& text) {
  // Empty text gives nullopt without parsing, otherwise ParseDecimal's own answer; callers treat
  // nullopt as "not a number". For add an empty percent is refused, while edit checks for empty
  // first and keeps the old commission.
  return text.empty() ? std::nullopt : payment::core::ParseDecimal(text);
}

TCellOperator* FindOperator(TCellOperators& list, const std::string& name) {
  TCellOperator* found = list.FindByName(name);
  // The server name is tried before the caption, so a name match wins even when another operator
  // has that text as its caption.
  return found ? found : list.FindByCaption(name);
}

size_t IndexOf(const TCellOperators& list, const TCellOperator* item) {
  for (size_t i = 0; i < list.Count(); ++i) {
    if (&list.Item(i) == item) return i;
  }
  // Count() means not found. Callers pass a pointer FindOperator took from the same list, so they
  // get a valid index.
  return list.Count();
}

void PrintOperators(const TCellOperators& list) {
  for (size_t i = 0; i < list.Count(); ++i) {
    const TCellOperator& item = list.Item(i);
    std::printf("%zu\t%s\t%s\t%s\n", i, item.Name().c_str(), item.Caption().c_str(),
                payment::core::FormatDecimal(item.Percent()).c_str());
  }
}

int Pay(TZenpa& zenpa, const TOptions& options) {
  std::unique_ptr<payment::tallix::ITallix46> fiscal;
  try {
    // The fiscal printer is opened before anything is set on zenpa; if that fails, the error goes
    // to stderr and the exit status is 1.
    fiscal = payment::tallix::OpenFiscalDriver(options.fiscal);
  } catch (const std::exception& error) {
    return Failure(error.what());
  }
  int retriesLeft = options.retries;
  zenpa.SetRetryQuestion([&](const std::string& caption, const std::string& text) {
    // Post-decrement answers yes to the first options.retries questions: with --retry 2 the
    // answers are yes, yes, then no for every later question.
    const bool yes = retriesLeft-- > 0;
    std::printf("%s: %s -> %s\n", caption.c_str(), text.c_str(), yes ? "да" : "нет");
    return yes;
  });
  zenpa.SetTestMode(options.testMode ? 1 : 0);
  // The step callback prints "выполнено" for a step with code 0 and the step's description
  // otherwise.
  const int32_t code = zenpa.Pay(
      *fiscal, options.phone, options.sum, options.operatorName,
      [](const std::string& step, int32_t stepCode, const std::string& description) {
        std::printf("%s: %s\n", step.c_str(), stepCode == 0 ? "выполнено" : description.c_str());
      });
  // The payment number is printed only when the whole payment succeeded.
  if (code == 0) std::printf("payment number: %s\n", zenpa.Driver().PaymentNumber().c_str());
  return Outcome(code, zenpa.ResultDescription());
}

int Operators(TZenpa& zenpa, const std::string& action, const TOptions& options) {
  payment::core::TDriver& driver = zenpa.Driver();
  TCellOperators& list = driver.Operators();
  try {
    if (action == "list") {
      PrintOperators(list);
      return 0;
    }
    if (action == "add") {
      const std::optional<double> percent = Percent(options.percent);
      if (!percent) return Failure("--percent: not a number: " + options.percent);
      TCellOperators trial;  // a refused value leaves the list as it was
      trial.Assign(list);
      payment::core::SetOperator(trial.Add(), options.name, options.caption, *percent);
      // The copy replaces the driver's list only after SetOperator returned. If it throws, the
      // catch below reports the error and the list stays unchanged.
      list.Assign(trial);
    } else if (action == "edit" || action == "remove") {
      TCellOperator* item = FindOperator(list, options.name);
      if (item == nullptr) return Failure("no operator " + options.name);
      // The index, not the pointer, is carried into the copy, because item points into the
      // original list.
      const size_t index = IndexOf(list, item);
      if (action == "remove") {
        list.Delete(index);
      } else {
        TCellOperators trial;
        trial.Assign(list);
        TCellOperator& edited = trial.Item(index);
        // Each empty option keeps the current value, so edit changes only what was given.
        if (!options.newName.empty()) edited.SetName(options.newName);
        if (!options.caption.empty()) edited.SetCaption(options.caption);
        if (!options.percent.empty()) {
          const std::optional<double> percent = Percent(options.percent);
          if (!percent) return Failure("--percent: not a number: " + options.percent);
          edited.SetPercent(*percent);
        }
        list.Assign(trial);
      }
    } else if (action == "load") {
      TCellOperators loaded;
      // The file is read into a separate list first, so a read error leaves the driver's list
      // untouched before Merge.
      loaded.LoadFromFile(options.file);
      list.Merge(loaded);
    } else if (action == "save") {
      list.SaveToFile(options.file);
    } else if (action == "update") {
      payment::core::UpdateOperators(list, options.host);
    }
  } catch (const std::exception& error) {
    // Any exception of an action becomes the driver's result; Outcome prints it and gives exit
    // status 1 when the code is non-zero.
    return Outcome(driver.SetError(error), driver.ResultDescription());
  }
  // add, edit, remove, load and update write the parameter file, and a write failure becomes the
  // exit result. save writes only options.file, and list has already returned above.
  if (action != "save" && driver.SaveParams() != 0) {
    return Outcome(driver.ResultCode(), driver.ResultDescription());
  }
  PrintOperators(list);
  return 0;
}

int Params(TZenpa& zenpa, const std::string& action, const TOptions& options) {
  payment::core::TDriver& driver = zenpa.Driver();
  // Only set changes values; show goes straight to the printout, which set also ends with.
  if (action == "set") {
    if (options.terminalID) driver.SetTerminalID(*options.terminalID);
    if (options.header) driver.SetSlipHeader(*options.header);
    if (options.footer) driver.SetSlipFooter(*options.footer);
    if (driver.SaveParams() != 0) return Outcome(driver.ResultCode(), driver.ResultDescription());
  }
  std::printf("file: %s\nterminal: %s\nheader: %s\nfooter: %s\noperators: %zu\nversion: %s\n",
              driver.ParamsFile().c_str(), driver.TerminalID().c_str(), driver.SlipHeader().c_str(),
              driver.SlipFooter().c_str(), driver.Operators().Count(), zenpa.FileVersion().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  CLI::App app{"Takes mobile payments through the Zenpa payment driver and keeps its settings."};
  app.set_version_flag("--version", common::VersionString());
  app.require_subcommand(1);
  app.add_option("--params", options.paramsFile,
                 "parameter file (default: $XDG_CONFIG_HOME/orvek/zenpa.xml)");
  app.add_option("--gateway", options.gatewayPlugin,
                 "payment gateway plugin (default: zenpa-gateway.so beside this program)");
  app.add_option("--gateway-config", options.gatewayConfig, "text handed to the gateway plugin");

  CLI::App* pay = app.add_subcommand("pay", "take a payment: slip, payment, receipt");
  pay->add_option("--phone", options.phone, "the subscriber's ten digits")->required();
  pay->add_option("--sum", options.sum, "roubles, 10 to 30000, with a point")->required();
  pay->add_option("--operator", options.operatorName, "an operator's name or caption")->required();
  pay->add_option("--fr", options.fiscal,
                  "the fiscal printer: local:DEVICE, lumora:HOST:PORT:COM or tovik:HOST:PORT:COM")
      ->required();
  pay->add_flag("--test-mode", options.testMode, "print nothing and pay nothing");
  pay->add_option("--retry", options.retries,
                  "answer yes to this many retry questions (default 0)");

  CLI::App* operators = app.add_subcommand("operators", "the operator list");
  operators->require_subcommand(1);
  operators->add_subcommand("list", "show the operators");
  CLI::App* add = operators->add_subcommand("add", "add an operator");
  add->add_option("name", options.name, "name on the payment server")->required();
  add->add_option("caption", options.caption, "caption shown and printed")->required();
  add->add_option("percent", options.percent, "commission, 0 to 100")->required();
  CLI::App* edit = operators->add_subcommand("edit", "change an operator");
  edit->add_option("operator", options.name, "its name or caption")->required();
  edit->add_option("--name", options.newName, "new name");
  edit->add_option("--caption", options.caption, "new caption");
  edit->add_option("--percent", options.percent, "new commission");
  operators->add_subcommand("remove", "remove an operator")
      ->add_option("operator", options.name, "its name or caption")
      ->required();
  operators->add_subcommand("load", "add the new operators of a file")
      ->add_option("file", options.file)
      ->required();
  operators->add_subcommand("save", "write the operators to a file")
      ->add_option("file", options.file)
      ->required();
  operators->add_subcommand("update", "add the new operators of the update server")
      ->add_option("--host", options.host, "the update server (HOST or HOST:PORT)");

  CLI::App* params = app.add_subcommand("params", "terminal and slip texts");
  params->require_subcommand(1);
  params->add_subcommand("show", "show the parameters");
  CLI::App* set = params->add_subcommand("set", "change the parameters");
  set->add_option("--terminal-id", options.terminalID, "terminal identifier");
  set->add_option("--header", options.header, "slip header (\\n between lines)");
  set->add_option("--footer", options.footer, "slip footer (\\n between lines)");
  CLI11_PARSE(app, argc, argv);

  payment::capi::TZenpaOptions zenpaOptions;
  zenpaOptions.paramsFile = options.paramsFile;
  zenpaOptions.gateway = {options.gatewayPlugin, options.gatewayConfig};
  TZenpa zenpa(zenpaOptions);
  std::error_code error;
  // A non-zero result from construction is fatal only when the parameter file exists, so a run
  // with no parameter file on disk continues. The error_code form of exists does not throw and
  // answers false when the check fails.
  if (zenpa.ResultCode() != 0 && std::filesystem::exists(zenpa.Driver().ParamsFile(), error)) {
    return Failure(zenpa.Driver().ParamsFile().string() + ": " + zenpa.ResultDescription());
  }
  // A literal backslash-n typed on the command line becomes CR LF: "Shop\nThanks" becomes "Shop",
  // CR LF, "Thanks". The search restarts at the start, and this ends because the replacement
  // contains no backslash. Only params set reads these texts.
  for (auto* header : {&options.header, &options.footer}) {
    if (!*header) continue;
    for (size_t at; (at = (*header)->find("\\n")) != std::string::npos;) {
      (*header)->replace(at, 2, "\r\n");
    }
  }
  // require_subcommand(1) on the app and on both groups means exactly one branch applies here and
  // front() always has an element.
  if (pay->parsed()) return Pay(zenpa, options);
  if (operators->parsed())
    return Operators(zenpa, operators->get_subcommands().front()->get_name(), options);
  return Params(zenpa, params->get_subcommands().front()->get_name(), options);
}
