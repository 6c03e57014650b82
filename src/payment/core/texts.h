/*
 * Holds the UTF-8 texts the driver shows and the FillText helper. Both "%s" and "%d" are filled
 * from strings by FillText, so numbers must be passed already as text. "\r\n" splits a text into
 * lines in the CR LF form the retry question uses.
 */
#pragma once

#include <initializer_list>
#include <string>

// The payment driver's own texts, shown to the cashier and kept by hosts as they are.
namespace payment::core {

inline constexpr const char* kNoErrors = "Ошибок нет";
inline constexpr const char* kCaption = "Драйвер платежей";
inline constexpr const char* kRetryQuestion = "Ошибка при %s: %s.\r\nПовторить операцию ?";

inline constexpr const char* kPhoneLength = "Необходимо задать 10 цифр номера.";
inline constexpr const char* kPhoneDigits = "В номере телефона допустимы только цифры.";
inline constexpr const char* kSumNotNumber =
    "Неверное значение суммы оплаты.\r\nНевозможно преобразовать в число.";
// These limits must match kMinSum and kMaxSum in driver.cpp.
inline constexpr const char* kSumRange = "Сумма оплаты может быть от 10 до 30 000 руб.";
inline constexpr const char* kBadOperatorIndex = "Неверный индекс оператора.";

inline constexpr const char* kEmptyOperatorName = "Название оператора не может быть пустым";
inline constexpr const char* kDuplicateOperatorName = "Оператор с названием '%s' уже существует";
inline constexpr const char* kEmptyOperatorCaption = "Текст оператора не может быть пустым";
inline constexpr const char* kDuplicateOperatorCaption = "Оператор с текстом '%s' уже существует";
inline constexpr const char* kBadPercent =
    "Неверное значение процента комиссии.\r\nДопустимые значения: 0..100";

// Not a pattern: the host is appended to the end of this text.
inline constexpr const char* kNoConnection = "Не удалось установить соединение с сервером ";
inline constexpr const char* kNotOnServer = "Файл '%s' не найден на сервере";

// The "%d" here is filled by FillText like "%s", from a string.
inline constexpr const char* kBadSubmode = "Неверный подрежим ФР: %d, %s";
inline constexpr const char* kBadMode = "Неверный режим ФР: %d, %s";
inline constexpr const char* kGatewayError = "Ошибка Mobile Operator.\r\n(%d) %s";

inline constexpr const char* kPrintNotFinished = "Печать не завершилась за 300 с";

// These are worded to follow "при" in kRetryQuestion, as AskRetry's operation argument.
inline constexpr const char* kSendingPayment = "отправке платежа";
inline constexpr const char* kPrintingSlip = "печати слипа";
inline constexpr const char* kPrintingReceipt = "печати чека";

// The pattern with each "%s" or "%d" replaced by the next value, in order.
std::string FillText(const char* pattern, std::initializer_list<std::string> values);

}  // namespace payment::core
