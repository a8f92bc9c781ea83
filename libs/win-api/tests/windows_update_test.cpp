/*
 * Table-driven checks of win_api's Windows Update helpers cover several areas: KB article text, KB
 * numbers found in update titles, download sizes in MiB, search result codes, history query
 * limits, installed status, and date text. Each case feeds plain values and compares the returned
 * text or number.
 */
#include "win_api/date_text.h"
#include "win_api/windows_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using win_api::kb_numbers_in_title;
using Strings = std::vector<std::string>;

// KB is prefixed unless the id already starts with upper-case KB, so lower or mixed case and a
// lone K gain the prefix, and an empty id becomes just KB.
TEST(KbArticleText, PrefixTestIsCaseSensitive) {
    struct Case {
        const char* id;
        const char* want;
    } cases[] = {
        {"5053598", "KB5053598"}, {"KB5053598", "KB5053598"}, {"kb5053598", "KBkb5053598"},
        {"Kb1", "KBKb1"},         {"KB", "KB"},               {"K", "KBK"},
        {"", "KB"},               {" 123", "KB 123"},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::kb_article_text(c.id), c.want) << c.id;
}

// A token counts only as KB followed by digits with no ASCII letter touching either end, so
// XKB123, KB12a and a bare KB are skipped. Underscore, hyphen and dot separate tokens, and the
// results are upper-cased, keeping the first of each number.
TEST(KbNumbersInTitle, TokensUpperCasedDedupedInOrder) {
    struct Case {
        const char* title;
        Strings want;
    } cases[] = {
        {"Security update (kb5053598) then KB5053598 and KB12", {"KB5053598", "KB12"}},
        {"2025-03 Cumulative Update for Windows 11 (KB5053598)", {"KB5053598"}},
        {"Update KB alone, KB12a and KB1", {"KB1"}},
        {"no numbers here", {}},
        {"", {}},
        {"KB5\xC3\xA9KB6", {"KB5", "KB6"}},  // a non-ASCII letter separates
        {"kb1_kb2-Kb3.KB1", {"KB1", "KB2", "KB3"}},
        {"XKB123 KB0", {"KB0"}},
    };
    for (const auto& c : cases) EXPECT_EQ(kb_numbers_in_title(c.title), c.want) << c.title;
}

// Bytes are divided by 1048576 and rounded up, so 1048577 gives 2 and 3.5 MiB gives 4. Negative
// and NaN give 0, values past the uint64 range saturate, and 2^63 MiB is still exact.
TEST(DownloadSize, MebibytesRoundedUpAndSaturated) {
    struct Case {
        double bytes;
        std::uint64_t want;
    } cases[] = {
        {0, 0},
        {1, 1},
        {1048576, 1},
        {1048577, 2},
        {3.5 * 1048576, 4},
        {-5, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<std::uint64_t>::max()},
        {1e30, std::numeric_limits<std::uint64_t>::max()},
        {18446744073709551616.0 * 1048576 / 2, 9223372036854775808ull},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::download_size_mib(c.bytes), c.want) << c.bytes;
}

TEST(UpdateSearch, ResultCodesAndErrorText) {
    EXPECT_TRUE(win_api::update_result_code_usable(2));
    EXPECT_TRUE(win_api::update_result_code_usable(3));
    // Only result codes 2 and 3 count as usable.
    for (int code : {0, 1, 4, 5, -1}) EXPECT_FALSE(win_api::update_result_code_usable(code)) << code;
    EXPECT_EQ(win_api::search_result_code_error(4), "Windows Update search returned result code 4 (0x80004005)");
    EXPECT_STREQ(win_api::kUpdateSearchCriteria, "IsInstalled=0 and Type='Software'");
}

// The total is clamped to the range 0 to 40.
TEST(UpdateHistory, NewestFortyAtMost) {
    struct Case {
        std::int32_t total, want;
    } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {40, 40}, {41, 40}, {500, 40}};
    for (const auto& c : cases) EXPECT_EQ(win_api::history_query_count(c.total), c.want) << c.total;
}

// Only installations (operation 1) can count: code 2 always, and code 3 only with a non-negative
// HResult, which is the one case that needs it.
TEST(UpdateHistory, InstalledOnlyForSuccessfulInstallations) {
    struct Case {
        std::int32_t operation, result_code, hresult;
        bool needs_hresult, installed;
    } cases[] = {
        {1, 2, 0, false, true},                                  // installed
        {1, 3, 0, true, true},                                   // installed with errors, non-negative HResult
        {1, 3, static_cast<std::int32_t>(0x80240022), true, false},
        {1, 4, 0, false, false},                                 // failed
        {1, 1, 0, false, false},                                 // in progress
        {2, 2, 0, false, false},                                 // a successful uninstallation
        {2, 3, 0, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::history_entry_needs_hresult(c.operation, c.result_code), c.needs_hresult)
            << c.operation << "/" << c.result_code;
        EXPECT_EQ(win_api::history_entry_installed(c.operation, c.result_code, c.hresult), c.installed)
            << c.operation << "/" << c.result_code << "/" << c.hresult;
    }
}

// Years are padded to four digits.
TEST(DateText, ZeroPaddedWithoutZone) {
    EXPECT_EQ(win_api::date_time_text({2025, 3, 7, 9, 5, 0}), "2025-03-07 09:05:00");
    EXPECT_EQ(win_api::date_time_text({999, 12, 31, 23, 59, 59}), "0999-12-31 23:59:59");
}

}  // namespace
