/*
 * Implements the ITallix46 property-and-method interface on a typed fiscal printer device. Setters
 * only store values in fields. Each operation runs its device commands through Run, which reads
 * the model once, then records the outcome as resultCode_ and resultText_ for the getters. The
 * command hook installed by the constructor copies each exchange's printer result code into
 * lastCode_, and Run uses it to report a refusal with the printer's own code.
 */
#include "payment/tallix/device_tallix.h"

#include <cmath>
#include <stdexcept>

#include "fiscal/device/fiscal_printer_device.h"

namespace payment::tallix {

namespace {

constexpr int kJournal = 1;
constexpr int kReceipt = 2;
constexpr int kSlip = 4;
constexpr int32_t kModeDocumentOpen = 8;
constexpr int32_t kPaperPathNoKnife = 6;
constexpr int32_t kPaperPathFeedAndCut = 5;
constexpr int32_t kBadParameter = 0x33;  // the printer's "incorrect parameters"

constexpr std::array<const char*, 16> kModeTexts = {
    "Принтер в рабочем режиме",
    "Выдача данных",
    "Открытая смена, 24 часа не кончились",
    "Открытая смена, 24 часа кончились",
    "Закрытая смена",
    "Блокировка по неправильному паролю налогового инспектора",
    "Ожидание подтверждения ввода даты",
    "Разрешение изменения положения десятичной точки",
    "Открытый документ",
    "Режим разрешения технологического обнуления",
    "Тестовый прогон",
    "Печать полного фискального отчета",
    "Печать длинного отчета ЭКЛЗ",
    "Работа с фискальным подкладным документом",
    "Печать подкладного документа",
    "Фискальный подкладной документ сформирован"};

constexpr std::array<const char*, 6> kSubmodeTexts = {
    "Бумага есть",
    "Пассивное отсутствие бумаги",
    "Активное отсутствие бумаги",
    "После активного отсутствия бумаги",
    "Фаза печати операции полных фискальных отчетов",
    "Фаза печати операции"};

uint8_t Byte(const std::string& data, size_t index) {
  // An index past the end reads as 0, so a short answer gives zeros instead of throwing.
  return index < data.size() ? static_cast<uint8_t>(data[index]) : 0;
}

// Currency (1/10000) to kopecks, a half away from zero.
int64_t Kopecks(int64_t currency) { return (currency + (currency >= 0 ? 50 : -50)) / 100; }

}  // namespace

TDeviceTallix::TDeviceTallix(fiscal::device::TFiscalPrinterDevice& device) : device_(device) {
  device_.SetOnCommand(
      [this](fiscal::device::TFiscalPrinterDevice& device, fiscal::device::TCommandRec& command) {
        // Recorded on every exchange, so after a failure lastCode_ holds the code of the command
        // that failed.
        lastCode_ = command.ResultCode;
        device.RepeatWhileStillPrinting(command);
      });
}

int32_t TDeviceTallix::Run(const std::function<void()>& operation) {
  // Reset so that a code from an earlier operation is not reported for a failure that produced no
  // exchange of its own.
  lastCode_ = 0;
  try {
    DetectModel();
    operation();
    resultCode_ = 0;
    resultText_ = "Ошибок нет";
  } catch (const fiscal::device::EFiscalPrinterException& error) {
    // A device exception without a non-zero printer code is reported as kBadParameter.
    resultCode_ = lastCode_ != 0 ? lastCode_ : kBadParameter;
    resultText_ = error.what();
  } catch (const std::invalid_argument& error) {
    resultCode_ = kBadParameter;
    resultText_ = error.what();
  } catch (const std::exception& error) {
    // Every other exception is taken as a lost link and gives kNoLink.
    resultCode_ = kNoLink;
    resultText_ = std::string("Нет связи: ") + error.what();
  }
  return resultCode_;
}

void TDeviceTallix::DetectModel() {
  if (modelDetected_) return;
  device_.UpdateModel();
  // Set only after UpdateModel returned; if it throws, the next Run tries again.
  modelDetected_ = true;
}

int TDeviceTallix::Stations() const {
  // The bits follow the device's station flags: stations A and B give 2 | 1 = 3.
  return (stationB_ ? kJournal : 0) | (stationA_ ? kReceipt : 0) | (stationC_ ? kSlip : 0);
}

bool TDeviceTallix::DocumentOpen() {
  return (device_.ReadShortStatus().Mode & 0x0F) == kModeDocumentOpen;
}

void TDeviceTallix::SetOperatorPassword(int32_t value) { device_.SetPassword(value); }

void TDeviceTallix::SetCloseSum(int number, int64_t value) {
  // Numbers 1 to 4 map to indices 0 to 3. A setter runs outside Run, so out_of_range reaches the
  // caller rather than becoming a result code.
  if (number < 1 || number > 4) throw std::out_of_range("CloseSum" + std::to_string(number));
  closeSums_[static_cast<size_t>(number - 1)] = value;
}

void TDeviceTallix::SetCloseGroup(int number, int32_t value) {
  if (number < 1 || number > 4) throw std::out_of_range("CloseGroup" + std::to_string(number));
  closeGroups_[static_cast<size_t>(number - 1)] = value;
}

int32_t TDeviceTallix::StatusValue(int number) {
  if (number < 1 || number > 5) throw std::out_of_range("StatusValue" + std::to_string(number));
  return statusValues_[static_cast<size_t>(number - 1)];
}

std::string TDeviceTallix::ModeText() {
  // A mode outside the table gives an empty text, not an error.
  return mode_ >= 0 && mode_ < static_cast<int32_t>(kModeTexts.size()) ? kModeTexts[mode_] : "";
}

std::string TDeviceTallix::SubmodeText() {
  return submode_ >= 0 && submode_ < static_cast<int32_t>(kSubmodeTexts.size())
             ? kSubmodeTexts[submode_]
             : "";
}

int32_t TDeviceTallix::ReadStatus() {
  return Run([&] {
    const fiscal::device::TPrinterStatus status = device_.ReadLongStatus();
    mode_ = status.Mode & 0x0F;
    submode_ = status.Submode;
  });
}

int32_t TDeviceTallix::ReadShortStatus() {
  return Run([&] {
    const std::string answer = device_.GetShortStatus();
    const fiscal::device::TModelInfo model = device_.GetModel();
    mode_ = Byte(answer, 3) & 0x0F;
    submode_ = Byte(answer, 4);
    statusValues_ = {
        Byte(answer, 0), Byte(answer, 8), mode_, Byte(answer, 9),
        model.CapFullCut || model.CapPartialCut ? kPaperPathFeedAndCut : kPaperPathNoKnife};
  });
}

int32_t TDeviceTallix::ReadFontParams() {
  return Run([&] {
    const std::string info = device_.ReadFontInfo(fontNumber_);
    // Two bytes, low byte first: 0x40 and 0x02 give 0x0240 = 576 dots.
    fontLineWidth_ = Byte(info, 0) | Byte(info, 1) << 8;
    fontCharWidth_ = Byte(info, 2);
  });
}

int32_t TDeviceTallix::ContinuePrinting() {
  return Run([&] { device_.ContinuePrint(); });
}

int32_t TDeviceTallix::PrintLine() {
  return Run([&] { device_.PrintStringFont(Stations(), fontNumber_, lineText_); });
}

int32_t TDeviceTallix::FeedLines() {
  return Run([&] { device_.FeedPaper(Stations(), feedCount_); });
}

int32_t TDeviceTallix::Cut() {
  return Run([&] { device_.CutPaper(cutMode_ == 0 ? 0 : 1); });
}

int32_t TDeviceTallix::PrepareReceipt() {
  return Run([&] {
    // No command is sent unless PrepareValue is 0 and a document is open.
    if (prepareValue_ == 0 && DocumentOpen()) device_.ReceiptCancel();
  });
}

int32_t TDeviceTallix::RegisterSale() {
  return Run([&] {
    if (!DocumentOpen()) device_.OpenReceipt(0);
    fiscal::device::TPriceReg sale;
    // Quantity in thousandths: 1.5 becomes 1500. A price of 975000 in currency units gives (975000
    // + 50) / 100 = 9750 kopecks.
    sale.Quantity = std::llround(saleQuantity_ * 1000);
    sale.Price = Kopecks(salePrice_);
    sale.Department = static_cast<uint8_t>(saleDepartment_);
    sale.Text = lineText_;
    device_.Sale(sale);
  });
}

int32_t TDeviceTallix::CloseReceipt() {
  return Run([&] {
    // The range is checked before narrowing to uint16_t, and invalid_argument becomes
    // kBadParameter in Run.
    if (closeAmount_ < 0 || closeAmount_ > 9999) {
      throw std::invalid_argument("CloseAmount " + std::to_string(closeAmount_));
    }
    fiscal::device::TCloseReceiptParams close;
    close.Payment1 = Kopecks(closeSums_[0]);
    close.Payment2 = Kopecks(closeSums_[1]);
    close.Payment3 = Kopecks(closeSums_[2]);
    close.Payment4 = Kopecks(closeSums_[3]);
    close.Discount = static_cast<uint16_t>(closeAmount_);
    close.Tax1 = static_cast<uint8_t>(closeGroups_[0]);
    close.Tax2 = static_cast<uint8_t>(closeGroups_[1]);
    close.Tax3 = static_cast<uint8_t>(closeGroups_[2]);
    close.Tax4 = static_cast<uint8_t>(closeGroups_[3]);
    close.Text = lineText_;
    device_.ReceiptClose(close);
  });
}

}  // namespace payment::tallix
