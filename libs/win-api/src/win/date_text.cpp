/*
 * Formats Windows times as date text through date_time_text: a SYSTEMTIME directly, an OLE
 * automation date after conversion (only positive values accepted), and the current local time.
 */
#include "win_api/date_text.h"

#include <oleauto.h>

namespace win_api {

std::string system_time_text(const SYSTEMTIME& t) {
    return date_time_text(DateTimeParts{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
}

std::optional<std::string> variant_date_to_text(double date) {
    // NaN fails the comparison too.
    if (!(date > 0.0)) return std::nullopt;
    SYSTEMTIME time{};
    if (!VariantTimeToSystemTime(date, &time)) return std::nullopt;
    return system_time_text(time);
}

std::string local_time_text() {
    SYSTEMTIME time{};
    GetLocalTime(&time);
    return system_time_text(time);
}

}  // namespace win_api
