#pragma once
// The undo journal "undo_history.json": the changes zel-app made, oldest first, at most 200.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core_model/atomic_file.h"

namespace core_model {

struct UndoEntry {
    std::uint64_t timestamp_unix = 0;
    std::string setting_id;
    std::string description;
    std::string previous_value;
    std::string new_value;
    bool operator==(const UndoEntry&) const = default;
};

// The root of the journal file.
struct UndoJournal {
    std::vector<UndoEntry> entries;  // oldest first
    bool operator==(const UndoJournal&) const = default;
};

inline constexpr std::size_t undo_journal_capacity = 200;

// The file's text for these entries (two-space pretty JSON, no final line break).
std::string undo_journal_json(const std::vector<UndoEntry>& entries);
// The entries of a journal file's text; nullopt when the text is not a valid journal.
std::optional<std::vector<UndoEntry>> parse_undo_journal(std::string_view text);

// The journal's entries, or those of its ".json.bak" copy when the journal cannot be read, or none.
std::vector<UndoEntry> load_undo_journal(const std::filesystem::path& path, FileSystem& fs = system_file_system());

// Appends `entry` to `entries`, keeps the newest 200 and writes them. Another window may write the
// journal too, so the file is read afresh under its lock ("undo_history.lock") and, when it exists,
// `entries` is replaced by what it holds before the append; a journal file that cannot be read or
// parsed is left alone and the append fails (`entries` still gains the entry). Returns nullopt on
// success, or the error text.
std::optional<std::string> append_undo_entry(std::vector<UndoEntry>& entries, const std::filesystem::path& path,
                                             UndoEntry entry, FileSystem& fs = system_file_system(),
                                             std::chrono::milliseconds lock_timeout = store_lock_timeout);

// The result of a pop: the removed newest entry, nothing when the journal was empty, or an error text.
struct PopUndoResult {
    std::optional<UndoEntry> removed;
    std::optional<std::string> error;
};

// Removes the newest entry and writes the rest, under the journal's lock and read afresh like
// `append_undo_entry`. An empty `entries` returns nothing without touching any file. `entries`
// receives the journal as it stands afterwards.
PopUndoResult pop_undo_entry(std::vector<UndoEntry>& entries, const std::filesystem::path& path,
                             FileSystem& fs = system_file_system(),
                             std::chrono::milliseconds lock_timeout = store_lock_timeout);

}  // namespace core_model
