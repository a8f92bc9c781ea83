// Any input: splitting a command line either fails with one of its three sentences or yields a
// non-empty program and non-empty arguments; the settings search over entries made from outside
// text (as page data adds them) stays in bounds and returns hits in ranking order; display paths
// and the protected-list predicates accept anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core_model/privacy_text.h"
#include "core_model/protected_lists.h"
#include "core_model/settings_catalog.h"
#include "core_model/settings_search.h"
#include "core_model/shared_rules.h"

using namespace core_model;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Splits the input at NUL bytes into at most `n` pieces.
std::vector<std::string> pieces(std::string_view in, std::size_t n) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() + 1 < n) {
        const std::size_t nul = in.find('\0', start);
        if (nul == std::string_view::npos) break;
        out.emplace_back(in.substr(start, nul - start));
        start = nul + 1;
    }
    out.emplace_back(in.substr(std::min(start, in.size())));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    const UninstallCommandResult parsed = parse_uninstall_command(in);
    if (const auto* command = std::get_if<UninstallCommand>(&parsed)) {
        check(!command->program.empty());
        check(in.find(command->program) != std::string_view::npos);
        for (const std::string& argument : command->arguments) check(!argument.empty());
    } else {
        const std::string& error = std::get<std::string>(parsed);
        check(error == "Empty uninstall command" || error == "Unclosed quote in uninstall command" ||
              error == "Missing executable in uninstall command");
    }

    (void)display_path(in);
    (void)is_builtin_power_plan(in);
    (void)is_system_package(in, true);
    (void)is_protected_service(in);
    (void)is_critical_device(in, in);
    (void)is_protected_env_var(in, true);
    (void)privacy_capability_description(in);
    (void)format_bytes(size * 0x9E3779B97F4A7C15ull);

    // query \0 title \0 description \0 keyword \0 keyword ...
    const std::vector<std::string> parts = pieces(in, 6);
    static const std::vector<SettingEntry> catalog = build_settings_catalog();
    std::vector<SettingEntry> entries = catalog;
    SettingEntry outside;
    outside.id = "outside";
    if (parts.size() > 1) outside.title = parts[1];
    if (parts.size() > 2) outside.description = parts[2];
    for (std::size_t i = 3; i < parts.size(); ++i) outside.keywords.push_back(parts[i]);
    entries.push_back(outside);
    const std::vector<SearchHit> hits = search_settings(entries, parts[0]);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        check(hits[i].score >= 10);
        if (i > 0) {
            check(hits[i - 1].score > hits[i].score ||
                  (hits[i - 1].score == hits[i].score && hits[i - 1].entry.title <= hits[i].entry.title));
        }
    }
    // The folded index gives the same results in the same order.
    const SettingsSearchIndex index(entries);
    const std::vector<RankedEntry> ranked = rank_settings(index, parts[0]);
    check(ranked.size() == hits.size());
    for (std::size_t i = 0; i < ranked.size() && i < hits.size(); ++i) {
        check(ranked[i].score == hits[i].score && index[ranked[i].index] == hits[i].entry);
    }
    return 0;
}
