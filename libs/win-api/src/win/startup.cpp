// Startup entries from the three Run keys and the two Startup folders with their StartupApproved
// state, and the changes to them: the user's own in-process, machine-wide ones through the
// elevation helper.
#include <shlobj.h>
#include <knownfolders.h>

#include <string>
#include <vector>

#include "apps_windows.h"
#include "core_model/text.h"
#include "win_api/apps.h"
#include "win_api/elevated_client.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

// One Run key to read: the location label used in entry ids, the hive, a registry view flag ORed
// into the access mask, the StartupApproved subkey that holds its enabled states, and whether its
// entries are machine-wide.
struct RunSource {
    const char* location;
    HKEY root;
    REGSAM view;
    const char* approved_subkey;
    bool machine_wide;
};

// One Startup folder to list: its known folder id and the hive whose StartupApproved\StartupFolder
// key holds the enabled states of its files.
struct FolderSource {
    const char* location;
    const GUID* folder;
    HKEY approved_root;
    bool machine_wide;
};

// For "Run32" this gives kStartupApprovedKeyPath followed by "\Run32".
std::string approved_path(std::string_view subkey) { return std::string(kStartupApprovedKeyPath) + "\\" + std::string(subkey); }

bool path_exists(std::string_view path) {
    // Any readable attributes count, so a folder also counts as existing.
    return GetFileAttributesW(path_to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A missing approval key, a missing value or a value that cannot be read as binary all count as
// enabled; only a readable binary value decides the state.
bool approved_enabled(const std::optional<RegKey>& approved, std::string_view name) {
    if (!approved) return true;
    RegValueRead read = reg_query_value(*approved, name, RRF_RT_REG_BINARY);
    if (!read.ok()) return true;
    return startup_approved_enabled(std::span<const std::uint8_t>(read.data));
}

std::optional<RegKey> open_approved(HKEY root, std::string_view subkey) {
    // Always read through the 64-bit view; an open error and an absent key both give nullopt,
    // which leaves every entry of that source enabled.
    auto key = reg_open_key(root, approved_path(subkey), KEY_READ | KEY_WOW64_64KEY);
    if (!key || !key->has_value()) return std::nullopt;
    return std::move(**key);
}

// The program a Run command starts, found on the search path when it is a bare name.
void resolve_program(StartupEntry& entry) {
    // Environment variables are expanded before the program is picked out, so a command such as
    // "%ProgramFiles%\x.exe" is checked at its real path.
    auto program = startup_command_program(expand_env_strings(entry.command));
    if (!program) {
        entry.executable_path.reset();
        entry.executable_found = false;
        return;
    }
    // The search path is tried only for a bare name that does not exist as given; when the search
    // finds nothing, the bare name is kept and marked not found.
    if (is_bare_program_name(*program) && !path_exists(*program)) {
        if (auto found = search_program_path(*program)) program = std::move(found);
    }
    entry.executable_found = path_exists(*program);
    entry.executable_path = std::move(program);
}

Status add_run_entries(const RunSource& source, std::vector<StartupEntry>& entries) {
    auto opened = reg_open_key(source.root, kRunKeyPath, KEY_READ | source.view);
    // A missing Run key is not an error: that source adds nothing.
    if (!opened || !opened->has_value()) return Ok{};
    const RegKey& run = **opened;
    const auto approved = open_approved(source.root, source.approved_subkey);
    auto names = reg_value_names(run);
    if (!names) return Error{names.error()};
    for (const std::string& name : *names) {
        auto command = reg_get_string(run, name);
        // Values that cannot be read as strings are skipped rather than failing the whole listing.
        if (!command) continue;
        StartupEntry entry;
        entry.id = startup_entry_id(source.location, name);
        entry.name = name;
        entry.command = std::move(*command);
        entry.location = source.location;
        entry.enabled = approved_enabled(approved, name);
        entry.machine_wide = source.machine_wide;
        resolve_program(entry);
        entries.push_back(std::move(entry));
    }
    return Ok{};
}

bool is_name_surrogate(const WIN32_FIND_DATAW& data) {
    // dwReserved0 holds a reparse tag only when the reparse attribute is set; name surrogates such
    // as symbolic links and junctions are left out of the listing.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(data.dwReserved0);
}

// Any failure to find the folder or open its listing adds nothing and reports nothing; each file
// kept counts as found, since the listing has just seen it.
void add_folder_entries(const FolderSource& source, std::vector<StartupEntry>& entries) {
    auto folder = known_folder_path(*source.folder);
    if (!folder) return;
    const auto approved = open_approved(source.approved_root, "StartupFolder");
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileExW(path_to_wide(*folder + "\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = wide_to_string(data.cFileName, MAX_PATH);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || is_name_surrogate(data)) continue;
        if (!is_valid_startup_file_name(name)) continue;
        StartupEntry entry;
        entry.id = startup_entry_id(source.location, name);
        entry.name = name;
        // The file's own path is both the command and the executable path.
        entry.command = *folder + "\\" + name;
        entry.location = source.location;
        entry.executable_path = entry.command;
        entry.enabled = approved_enabled(approved, name);
        entry.machine_wide = source.machine_wide;
        entry.executable_found = true;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(find, &data));
    // Reached only when FindFirstFileExW returned a valid handle; the early return above leaves
    // nothing open.
    FindClose(find);
}

// A regular file: not a folder, not a link.
bool is_plain_file(const std::string& path) {
    // Reparse points are excluded as well, so a link in the Startup folder is neither approved nor
    // deleted through its name.
    const DWORD attributes = GetFileAttributesW(path_to_wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

Status write_approved(std::string_view subkey, std::string_view name, StartupChange change) {
    // Approval states are always written under the current user's hive, and the key is created
    // when missing.
    auto key = reg_create_key(HKEY_CURRENT_USER, approved_path(subkey));
    if (!key) return Error{key.error()};
    const auto bytes = startup_approved_state(change == StartupChange::Enable);
    return reg_set_value(*key, name, REG_BINARY, bytes);
}

Status change_user_run_entry(const std::string& name, StartupChange change) {
    // The Run value is deleted first; if that fails, the approval state is left untouched and the
    // error is returned.
    if (change == StartupChange::Remove) {
        auto run = reg_open_existing(HKEY_CURRENT_USER, kRunKeyPath, KEY_SET_VALUE);
        if (!run) return Error{run.error()};
        auto deleted = reg_delete_value(*run, name);
        if (!deleted) return deleted;
        // The approval state is only bookkeeping: its removal may fail without undoing anything.
        auto approved = reg_open_key(HKEY_CURRENT_USER, approved_path("Run"), KEY_SET_VALUE);
        if (approved && approved->has_value()) (void)reg_delete_value(**approved, name);
        return Ok{};
    }
    auto run = reg_open_existing(HKEY_CURRENT_USER, kRunKeyPath, KEY_READ);
    if (!run) return Error{run.error()};
    // Enable and Disable require the entry to still exist as a string value, so no approval state
    // is written for an entry that is gone.
    if (!reg_get_string(*run, name)) return fail(kStartupEntryGone);
    return write_approved("Run", name, change);
}

Status change_user_folder_entry(const std::string& name, StartupChange change) {
    // The name is validated before it is joined onto the folder path.
    if (!is_valid_startup_file_name(name)) return fail(kInvalidStartupFileName);
    auto folder = known_folder_path(FOLDERID_Startup);
    if (!folder) return Error{folder.error()};
    const std::string path = *folder + "\\" + name;
    if (!is_plain_file(path)) return fail(kStartupFileGone);
    if (change != StartupChange::Remove) return write_approved("StartupFolder", name, change);
    // The file is deleted before its approval state; a missing StartupFolder approval key then
    // counts as success.
    if (!DeleteFileW(path_to_wide(path).c_str())) return fail(os_error_text_of(GetLastError()));
    auto approved = reg_open_key(HKEY_CURRENT_USER, approved_path("StartupFolder"), KEY_SET_VALUE);
    if (!approved) return Error{approved.error()};
    if (!approved->has_value()) return Ok{};
    return reg_delete_value_if_present(**approved, name);
}

}  // namespace

Result<std::string> known_folder_path(const GUID& folder_id) {
    CoTaskMemory<wchar_t> path;
    // CoTaskMemory holds the string the shell allocates; a failing HRESULT is turned into its
    // text.
    HRESULT hr = SHGetKnownFolderPath(folder_id, 0, nullptr, path.put());
    if (FAILED(hr)) return fail(windows_error_text(hr));
    auto text = core_model::utf16_to_utf8(reinterpret_cast<const char16_t*>(path.get()));
    if (!text) return fail("The folder path is not valid UTF-16");
    return std::move(*text);
}

Result<std::vector<StartupEntry>> list_startup_entries() {
    // HKCU uses the default registry view; the two HKLM sources read the 64-bit and 32-bit views
    // with separate approval subkeys. Entries are returned in this source order, then the user
    // folder, then the common folder.
    const RunSource run_sources[] = {
        {"HKCU", HKEY_CURRENT_USER, 0, "Run", false},
        {"HKLM", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "Run", true},
        {"HKLM32", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "Run32", true},
    };
    const FolderSource folder_sources[] = {
        {"StartupFolder", &FOLDERID_Startup, HKEY_CURRENT_USER, false},
        {"CommonStartup", &FOLDERID_CommonStartup, HKEY_LOCAL_MACHINE, true},
    };
    std::vector<StartupEntry> entries;
    for (const RunSource& source : run_sources) {
        auto added = add_run_entries(source, entries);
        // A failure listing any Run key's value names ends the whole listing, dropping entries
        // already gathered; folder sources cannot fail.
        if (!added) return Error{added.error()};
    }
    for (const FolderSource& source : folder_sources) add_folder_entries(source, entries);
    return entries;
}

Status update_startup_entry(std::string_view entry_id, StartupChange change) {
    auto entry = parse_startup_entry_id(entry_id);
    if (!entry) return Error{entry.error()};
    // The current user's own locations are changed in this process; machine-wide ones go through
    // the admin command runner, with its progress events ignored.
    if (entry->location == "HKCU") return change_user_run_entry(entry->name, change);
    if (entry->location == "StartupFolder") return change_user_folder_entry(entry->name, change);
    if (is_machine_startup_location(entry->location)) {
        return run_machine_startup_change(*entry, change, [](core_model::AdminCommand command) {
            return run_admin_command(std::move(command), [](core_model::AdminEvent) {});
        });
    }
    return fail(kUnknownStartupLocation);
}

}  // namespace win_api
