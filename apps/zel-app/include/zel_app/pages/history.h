#pragma once
// The Undo History page's pieces.
#include <cstdint>
#include <string>

namespace zel_app {

// Seconds since 1970-01-01 00:00 UTC as "YYYY-MM-DD hh:mm:ss UTC" in the proleptic Gregorian
// calendar, computed without the C library's time zone; years past 9999 simply get more digits.
std::string undo_time_text(std::uint64_t timestamp_unix);

// "No recorded changes", "1 recorded change", "{} recorded changes".
std::string recorded_changes_text(std::size_t count);

}  // namespace zel_app
