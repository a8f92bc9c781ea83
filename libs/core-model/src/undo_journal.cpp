/*
 * Keeps a list of undo entries in a JSON file shaped {"entries": [...]}, each entry holding a
 * timestamp and four strings. Loading reads the journal, falls back to its "json.bak" sibling, and
 * ends with an empty list if both fail. Appending and popping first take the store's lock, then
 * re-read the file so entries written by another window are kept, change that list and write it
 * back atomically. The caller's vector is replaced by the result, so memory follows the file.
 * Serializing and parsing use the same five field names and must stay in step.
 */
#include "core_model/undo_journal.h"

#include <exception>

#include "core_model/json.h"
#include "json_tree.h"

namespace core_model {

namespace fs = std::filesystem;
namespace jt = json_tree;

namespace {

// `fields` is filled in the order of the names given, so `fields[0]` is the timestamp and
// `fields[1..4]` line up with `texts`; reordering either list breaks the mapping. The first bad
// field's problem is returned.
std::variant<UndoEntry, jt::Problem> read_entry(const jt::Node& node) {
    std::vector<const jt::Node*> fields;
    if (auto problem = jt::read_struct(node, "UndoEntry",
                                       {"timestamp_unix", "setting_id", "description", "previous_value", "new_value"},
                                       fields)) {
        return *problem;
    }
    UndoEntry entry;
    auto timestamp = jt::read_u64(*fields[0]);
    if (auto* problem = std::get_if<jt::Problem>(&timestamp)) return *problem;
    entry.timestamp_unix = std::get<std::uint64_t>(timestamp);
    std::string* texts[] = {&entry.setting_id, &entry.description, &entry.previous_value, &entry.new_value};
    for (std::size_t i = 0; i < 4; ++i) {
        auto text = jt::read_string(*fields[i + 1]);
        if (auto* problem = std::get_if<jt::Problem>(&text)) return *problem;
        *texts[i] = std::move(std::get<std::string>(text));
    }
    return entry;
}

// All or nothing: one malformed entry rejects the whole journal, and no partial list is returned.
std::variant<std::vector<UndoEntry>, jt::Problem> read_journal(std::string_view text) {
    auto parsed = jt::parse(text);
    if (auto* problem = std::get_if<jt::Problem>(&parsed)) return *problem;
    const jt::Node& root = std::get<jt::Node>(parsed);
    std::vector<const jt::Node*> fields;
    if (auto problem = jt::read_struct(root, "UndoJournal", {"entries"}, fields)) return *problem;
    const jt::Node& list = *fields[0];
    if (list.kind != jt::Node::Kind::Array) return jt::invalid_type(list, "a sequence");
    std::vector<UndoEntry> entries;
    entries.reserve(list.elements.size());
    for (const auto& element : list.elements) {
        auto entry = read_entry(element);
        if (auto* problem = std::get_if<jt::Problem>(&entry)) return *problem;
        entries.push_back(std::move(std::get<UndoEntry>(entry)));
    }
    return entries;
}

// Reads the journal for a rewrite, under its lock: another window may have written it since the caller
// loaded `loaded`. When there is no file the caller's list stands (it is what the caller loaded, from
// the backup or nothing). Anything else that stops the read must stop the rewrite, or the file would be
// replaced by a list that lost its entries.
std::variant<std::vector<UndoEntry>, std::string> read_for_update(const fs::path& path, FileSystem& fs,
                                                                 const std::vector<UndoEntry>& loaded) {
    auto read = fs.read_file(path);
    if (read.error) {
        // The Windows file system sets not_found for a missing file or directory; any other read
        // error stops the update.
        if (read.error->not_found) return loaded;
        return "read undo failed: " + read.error->text();
    }
    auto entries = read_journal(read.bytes);
    if (auto* problem = std::get_if<jt::Problem>(&entries)) {
        // The problem is described against the bytes that were read, so the message can point into
        // them.
        return "parse undo failed: " + jt::describe(*problem, read.bytes);
    }
    return std::move(std::get<std::vector<UndoEntry>>(entries));
}

std::optional<std::string> write_journal(const std::vector<UndoEntry>& entries, const fs::path& path,
                                         FileSystem& fs) {
    std::string bytes;
    try {
        // Exceptions thrown while serializing become an error string instead of escaping; write
        // errors come back from `write_json_atomically` unchanged.
        bytes = undo_journal_json(entries);
    } catch (const std::exception& error) {
        return std::string("serialize undo failed: ") + error.what();
    }
    return write_json_atomically(path, bytes, fs);
}

}  // namespace

// Writes the same five keys that `read_entry` requires, so its output reads back into equal
// entries.
std::string undo_journal_json(const std::vector<UndoEntry>& entries) {
    Json list = Json::array();
    for (const auto& entry : entries) {
        Json item = Json::object();
        item["timestamp_unix"] = entry.timestamp_unix;
        item["setting_id"] = entry.setting_id;
        item["description"] = entry.description;
        item["previous_value"] = entry.previous_value;
        item["new_value"] = entry.new_value;
        list.push_back(std::move(item));
    }
    Json root = Json::object();
    root["entries"] = std::move(list);
    return write_json_pretty(root);
}

std::optional<std::vector<UndoEntry>> parse_undo_journal(std::string_view text) {
    auto entries = read_journal(text);
    // The problem's detail is dropped; callers only learn that parsing failed.
    if (std::holds_alternative<jt::Problem>(entries)) return std::nullopt;
    return std::move(std::get<std::vector<UndoEntry>>(entries));
}

std::vector<UndoEntry> load_undo_journal(const fs::path& path, FileSystem& fs) {
    // A read error and a parse failure on the main file both fall through to the backup; if
    // neither yields a list, the journal starts empty.
    for (const auto& candidate : {path, with_extension(path, "json.bak")}) {
        auto read = fs.read_file(candidate);
        if (read.error) continue;
        if (auto entries = parse_undo_journal(read.bytes)) return std::move(*entries);
    }
    return {};
}

std::optional<std::string> append_undo_entry(std::vector<UndoEntry>& entries, const fs::path& path, UndoEntry entry,
                                             FileSystem& fs, std::chrono::milliseconds lock_timeout) {
    // The value in `locked` lives until the function returns, which covers both the read and the
    // write.
    auto locked = lock_store_for_update(path, fs, lock_timeout);
    if (auto* error = std::get_if<std::string>(&locked)) {
        // When the file cannot be updated, the entry is still kept in memory and the error is
        // returned, so memory now holds an entry that the file lacks.
        entries.push_back(std::move(entry));
        return *error;
    }
    auto current = read_for_update(path, fs, entries);
    if (auto* error = std::get_if<std::string>(&current)) {
        entries.push_back(std::move(entry));
        return *error;
    }
    // The file's list replaces the caller's, so entries another window appended survive and the
    // new entry goes after them.
    entries = std::move(std::get<std::vector<UndoEntry>>(current));
    entries.push_back(std::move(entry));
    // Drops the oldest entries from the front: with one entry over capacity, only the first is
    // erased.
    if (entries.size() > undo_journal_capacity) {
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(undo_journal_capacity));
    }
    // A failed write leaves `entries` already updated and trimmed.
    return write_journal(entries, path, fs);
}

PopUndoResult pop_undo_entry(std::vector<UndoEntry>& entries, const fs::path& path, FileSystem& fs,
                             std::chrono::milliseconds lock_timeout) {
    // An empty list in memory returns the default result, no entry and no error, without reading
    // the file.
    if (entries.empty()) return {};
    auto locked = lock_store_for_update(path, fs, lock_timeout);
    if (auto* error = std::get_if<std::string>(&locked)) return {std::nullopt, *error};
    auto current = read_for_update(path, fs, entries);
    if (auto* error = std::get_if<std::string>(&current)) return {std::nullopt, *error};
    entries = std::move(std::get<std::vector<UndoEntry>>(current));
    // Another window may have emptied the journal since the caller loaded it.
    if (entries.empty()) return {};
    UndoEntry removed = std::move(entries.back());
    entries.pop_back();
    if (auto error = write_journal(entries, path, fs)) {
        // The write failed, so the removed entry goes back on the end of the in-memory list; only
        // memory is restored.
        entries.push_back(std::move(removed));
        return {std::nullopt, error};
    }
    return {std::move(removed), std::nullopt};
}

}  // namespace core_model
