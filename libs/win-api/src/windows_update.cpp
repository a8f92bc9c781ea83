// Portable decisions of the Windows Update readers.
#include "win_api/windows_update.h"

#include <cmath>
#include <limits>

#include "core_model/error_text.h"

namespace win_api {

namespace {
// Tests ASCII ranges only, so any byte of a multi-byte UTF-8 sequence fails every range, whatever
// the locale.
bool is_ascii_alnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

// The prefix test is case-sensitive and nothing is trimmed: "5001" gives "KB5001", "KB5001" comes
// back as is, and "kb5001" becomes "KBkb5001".
std::string kb_article_text(std::string_view id) {
    if (id.starts_with("KB")) return std::string(id);
    return "KB" + std::string(id);
}

// A token is a run of ASCII letters and digits, uppercased; it is kept only if it is "KB" followed
// by one or more digits, and only the first of equal tokens survives, so "kb5001 fix (KB5001), KB"
// yields just "KB5001".
std::vector<std::string> kb_numbers_in_title(std::string_view title) {
    std::vector<std::string> kept;
    auto consider = [&](std::string token) {
        if (token.size() < 3 || !token.starts_with("KB")) return;
        for (std::size_t i = 2; i < token.size(); ++i)
            if (token[i] < '0' || token[i] > '9') return;
        for (const auto& k : kept)
            if (k == token) return;
        kept.push_back(std::move(token));
    };
    // Every byte of a multi-byte UTF-8 sequence is non-ASCII, so it separates tokens as a whole.
    std::string token;
    for (char c : title) {
        if (is_ascii_alnum(c)) {
            token.push_back(upper(c));
        } else if (!token.empty()) {
            consider(std::move(token));
            token.clear();
        }
    }
    if (!token.empty()) consider(std::move(token));
    return kept;
}

std::uint64_t download_size_mib(double bytes) {
    // Rounded up, so any positive size shows at least 1; zero, negative or NaN bytes give 0, and
    // an infinite size saturates below.
    double mib = std::ceil(bytes * 9.5367431640625e-7);
    if (std::isnan(mib) || mib <= 0.0) return 0;
    // 2^64 is exactly representable; anything at or above it saturates.
    if (mib >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(mib);
}

bool update_result_code_usable(std::int32_t result_code) { return result_code == 2 || result_code == 3; }

std::string search_result_code_error(std::int32_t result_code) {
    return core_model::windows_error_text_from(
        0x80004005u, "Windows Update search returned result code " + std::to_string(result_code));
}

std::int32_t history_query_count(std::int32_t total) {
    if (total <= 0) return 0;
    return total < kUpdateHistoryLimit ? total : kUpdateHistoryLimit;
}

bool history_entry_needs_hresult(std::int32_t operation, std::int32_t result_code) {
    return operation == 1 && result_code == 3;
}

// Only operation 1 counts: code 2 is installed outright, while code 3 counts only with a
// non-negative hresult, which is why history_entry_needs_hresult asks for one in just that case.
bool history_entry_installed(std::int32_t operation, std::int32_t result_code, std::int32_t hresult) {
    if (operation != 1) return false;
    return result_code == 2 || (result_code == 3 && hresult >= 0);
}

}  // namespace win_api
