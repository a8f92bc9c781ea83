/*
 * Formats date and time parts as zero-padded year-month-day hour:minute:second text, with the date
 * and time separated by one space.
 */
#include "win_api/date_text.h"

#include <cstdio>

namespace win_api {

std::string date_time_text(const DateTimeParts& p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buffer;
}

}  // namespace win_api
