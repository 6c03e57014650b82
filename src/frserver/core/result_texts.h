#pragma once

#include <cstdint>

namespace frserver::core {

// Result codes and texts that clients of the FR server see. The first letter of "СOM" is the
// Cyrillic capital Es, the other two are Latin: clients compare these texts as they stand.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kNoLink = -1;
inline constexpr int32_t kPortUnavailable = -2;
inline constexpr int32_t kPortBusy = -3;
inline constexpr int32_t kBadFrameLength = -7;
inline constexpr int32_t kGeneralFailure = -8;
inline constexpr int32_t kPortLocked = -18;

inline constexpr const char* kOkText = "Ошибок нет";
inline constexpr const char* kNoLinkText = "Нет связи";
inline constexpr const char* kPortUnavailableText = "СOM порт не доступен";
inline constexpr const char* kPortBusyText = "СOM порт занят другим приложением";
inline constexpr const char* kBadFrameLengthText = "Неверная длина кадра";
inline constexpr const char* kNoStxText = "Первый байт не STX";
inline constexpr const char* kBadCrcText = "Неверный CRC кадра";
inline constexpr const char* kBadDataText = "Неверный формат данных";
inline constexpr const char* kPortLockedText = "Порт заблокирован";

}  // namespace frserver::core
