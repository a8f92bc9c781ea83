#pragma once
// Windows Update through the Windows Update Agent, in process and without administrator rights:
// the scan for applicable software updates that are not installed, and the newest history entries.
// Installing is an elevated request and lives elsewhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/date_text.h"  // variant_date_to_text writes the update dates
#include "win_api/result.h"

#ifdef _WIN32
struct IUpdateSearcher;
struct IUpdateHistoryEntryCollection;
#endif

namespace win_api {

// One update. A history entry is the same record (the page draws both with one row builder).
struct PendingUpdate {
    std::string update_id;
    std::string title;
    std::vector<std::string> kb_articles;
    std::optional<std::string> date;
    std::uint64_t size_mb = 0;
    bool is_mandatory = false;
    bool is_installed = false;
    bool operator==(const PendingUpdate&) const = default;
};
using UpdateHistoryEntry = PendingUpdate;

struct UpdateSearchResult {
    std::vector<PendingUpdate> updates;
    std::vector<UpdateHistoryEntry> history;
    std::string checked_at;
};

inline constexpr char kUpdateSearchCriteria[] = "IsInstalled=0 and Type='Software'";
inline constexpr std::int32_t kUpdateHistoryLimit = 40;

// A KBArticleIDs entry: kept when it begins with the capital letters "KB", else "KB" in front.
std::string kb_article_text(std::string_view id);
// The distinct KB numbers a history title mentions, upper case, in order of first appearance.
std::vector<std::string> kb_numbers_in_title(std::string_view title);
// A download size in bytes as whole mebibytes rounded up; 0 for negative or NaN, saturating.
std::uint64_t download_size_mib(double bytes);
// Result codes 2 (succeeded) and 3 (succeeded with errors) carry a usable result.
bool update_result_code_usable(std::int32_t result_code);
// The error text of a search whose result code is not usable (E_FAIL's code behind the sentence).
std::string search_result_code_error(std::int32_t result_code);
// How many history entries to ask for out of `total`.
std::int32_t history_query_count(std::int32_t total);
// Whether the history entry needs its HResult to decide `is_installed`.
bool history_entry_needs_hresult(std::int32_t operation, std::int32_t result_code);
// A successful installation: operation 1 with result 2, or result 3 and a non-negative HResult.
bool history_entry_installed(std::int32_t operation, std::int32_t result_code, std::int32_t hresult);

#ifdef _WIN32
Result<UpdateSearchResult> search_windows_updates();
Result<std::vector<UpdateHistoryEntry>> read_update_history();
// At most the newest 40 entries, in the collection's order; an entry with any unreadable property
// is left out. Fails with the Windows error text of the count, the query or the collection count.
Result<std::vector<UpdateHistoryEntry>> query_update_history(IUpdateSearcher* searcher);
// One entry of a history collection, or nothing when any of its properties cannot be read.
std::optional<UpdateHistoryEntry> read_update_history_entry(IUpdateHistoryEntryCollection* history, long index);
#endif

}  // namespace win_api
