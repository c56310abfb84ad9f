// The template of the print dialog (1300) with its control ids.
#pragma once

#include "platform/dialog_template.h"

namespace quillo {

extern const DialogTemplate PrintTemplate;  // 1300

inline constexpr int IdPrintToday = 1301;
inline constexpr int IdPrintWeek = 1302;
inline constexpr int IdPrintMonth = 1303;
inline constexpr int IdPrintDetailed = 1304;
inline constexpr int IdPrintStart = DidOk;
inline constexpr int IdPrintCancel = DidCancel;

}  // namespace quillo
