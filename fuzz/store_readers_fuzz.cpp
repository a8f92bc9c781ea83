// Any file content: the readers of the local stores never crash, and whatever they accept writes back
// to a file that reads as the same records.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core_model/deadzone_store.h"
#include "core_model/streamline_baseline.h"
#include "core_model/undo_journal.h"

using namespace core_model;

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}

bool finite(const ControllerDeadzoneConfig& c) {
    return std::isfinite(c.left_inner) && std::isfinite(c.left_outer) && std::isfinite(c.right_inner) &&
           std::isfinite(c.right_outer) && std::isfinite(c.trigger_threshold);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    if (auto entries = parse_undo_journal(in)) check(parse_undo_journal(undo_journal_json(*entries)) == entries);

    if (auto map = parse_deadzone_store(in)) {
        bool all_finite = true;
        for (const auto& [key, config] : *map) all_finite = all_finite && finite(config);
        if (all_finite) check(parse_deadzone_store(deadzone_store_json(*map)) == map);
    }

    auto store = parse_baseline_store(in);
    if (auto* parsed = std::get_if<StreamlineBaselineStore>(&store)) {
        auto again = parse_baseline_store(baseline_store_json(*parsed));
        // Written records carry their key as tweak_id, so compare the records by key and content.
        check(std::holds_alternative<StreamlineBaselineStore>(again) &&
              std::get<StreamlineBaselineStore>(again) == *parsed);
        (void)build_streamline_undo_reg(parsed->records);
    }
    return 0;
}
