#pragma once
// Dates the administration readers show: "YYYY-MM-DD hh:mm:ss", zero-padded, no time-zone mark.
#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace win_api {

struct DateTimeParts {
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
};

std::string date_time_text(const DateTimeParts& parts);

#ifdef _WIN32
std::string system_time_text(const SYSTEMTIME& time);
// An OLE automation date as written by VariantTimeToSystemTime; nothing for a date not greater
// than 0 or one that VariantTimeToSystemTime rejects.
std::optional<std::string> variant_date_to_text(double date);
// GetLocalTime, written as above.
std::string local_time_text();
#endif

}  // namespace win_api
