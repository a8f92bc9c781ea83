// The Windows side of Streamline: registry, Service Control Manager, Task Scheduler, the package
// manager, the elevation helper and the save dialog.
#include "win_api/streamline.h"

#include <windows.h>

#include <shobjidl.h>
#include <taskschd.h>

#include <chrono>

#include "core_model/data_dir.h"
#include "win/com_reader.h"
#include "win/task_walk.h"
#include "win/system_library.h"
#include "win_api/elevated_client.h"
#include "win_api/reg.h"
#include "win_api/services.h"
#include "win_api/user_packages.h"

namespace win_api {

namespace {

// read_edition_id opens this key in the 64-bit registry view (KEY_WOW64_64KEY), so a 32-bit build
// reads the same EditionID as a 64-bit one.
constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// These are the two codes that query_task_enabled takes to mean an absent folder or task. It then
// gives an empty optional instead of a failure.
bool is_missing_task(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

}  // namespace

// Only a failure to open the key fails the call here. Whatever reg_get_string gives for the
// EditionID value is passed through unchanged.
Result<std::optional<std::string>> WindowsStreamlineHost::read_edition_id() {
    auto key = reg_open_existing(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_QUERY_VALUE | KEY_WOW64_64KEY);
    if (!key) return fail(key.error());
    return reg_get_string(key->get(), "EditionID");
}

// There are three outcomes: the DWORD, RegAbsent, or an Error naming the value. RegAbsent covers
// both a missing key and a missing value. Machine-wide reads use HKLM in the 64-bit view, and
// per-user reads use HKCU with no view flag.
TweakRead WindowsStreamlineHost::read_registry_dword(bool machine_wide, std::string_view path, std::string_view name) {
    const HKEY root = machine_wide ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const REGSAM access = KEY_QUERY_VALUE | (machine_wide ? KEY_WOW64_64KEY : 0);
    auto opened = reg_open_key(root, path, access);
    if (!opened) return Error{opened.error()};
    // reg_open_key gives an optional key, and an empty one means the key does not exist. That is
    // recorded exactly like a missing value.
    if (!opened->has_value()) return StreamlineOriginalValue{StreamlineOriginalValue::RegAbsent{}};
    RegValueRead read = reg_query_value((*opened)->get(), name, RRF_RT_REG_DWORD);
    // ERROR_FILE_NOT_FOUND is the one status taken as an absent value. Any other failing status
    // becomes the system message, prefixed by the value name and ": ".
    if (read.status == ERROR_FILE_NOT_FOUND) return StreamlineOriginalValue{StreamlineOriginalValue::RegAbsent{}};
    if (!read.ok()) {
        return Error{std::string(name) + ": " + system_message_only(static_cast<DWORD>(read.status))};
    }
    // Data that reg_query_value accepted as a DWORD but whose length dword_from_bytes rejects is
    // reported as a size error, not read as zero.
    auto value = dword_from_bytes(read.data);
    if (!value) return Error{std::string(name) + " has an invalid DWORD size"};
    return StreamlineOriginalValue{StreamlineOriginalValue::RegDword{*value}};
}

// The Service Control Manager is opened with connect rights only and is held just for this one
// query. An empty optional from the inner query passes through as it is.
Result<std::optional<std::uint32_t>> WindowsStreamlineHost::query_service_start_type(std::string_view service) {
    auto manager = open_service_manager(SC_MANAGER_CONNECT);
    if (!manager) return fail(manager.error());
    return win_api::query_service_start_type(manager->get(), service);
}

// The result is an empty optional when the folder or task is missing, or true or false for the
// task's Enabled flag. Any other COM failure is returned as com_failure of its HRESULT.
Result<std::optional<bool>> WindowsStreamlineHost::query_task_enabled(std::string_view folder, std::string_view task) {
    auto service = connect_task_service();
    if (!service) return fail(service.error());
    HRESULT hr = S_OK;
    ComPtr<ITaskFolder> task_folder;
    Bstr folder_path = Bstr::from_utf8(folder);
    hr = service->object->GetFolder(folder_path.get(), task_folder.put());
    if (is_missing_task(hr)) return std::optional<bool>();
    if (FAILED(hr)) return com_failure(hr);
    // A success code with no object is turned into E_POINTER, so the next call never goes through
    // a null interface.
    if (!task_folder) return com_failure(E_POINTER);
    ComPtr<IRegisteredTask> registered;
    Bstr task_name = Bstr::from_utf8(task);
    hr = task_folder->GetTask(task_name.get(), registered.put());
    if (is_missing_task(hr)) return std::optional<bool>();
    if (FAILED(hr)) return com_failure(hr);
    if (!registered) return com_failure(E_POINTER);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    hr = registered->get_Enabled(&enabled);
    if (FAILED(hr)) return com_failure(hr);
    return std::optional<bool>(enabled != VARIANT_FALSE);
}

// The key is created under HKCU if it is absent. The bytes are laid out least significant first,
// the order REG_DWORD data uses. For example, 0x00000102 is written as {0x02, 0x01, 0x00, 0x00}.
Status WindowsStreamlineHost::set_user_dword(std::string_view path, std::string_view name, std::uint32_t value) {
    auto key = reg_create_key(HKEY_CURRENT_USER, path);
    if (!key) return fail(key.error());
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return reg_set_value(key->get(), name, REG_DWORD, bytes);
}

// The key is opened with KEY_SET_VALUE only. A missing key counts as success, so deleting a value
// that was never written, or deleting it twice, does not fail.
Status WindowsStreamlineHost::delete_user_value(std::string_view path, std::string_view name) {
    auto key = reg_open_key(HKEY_CURRENT_USER, path, KEY_SET_VALUE);
    if (!key) return fail(key.error());
    if (!key->has_value()) return Ok{};  // no key: nothing to delete
    return reg_delete_value_if_present((*key)->get(), name);
}

// The event callback drops every event, so only the final response or error reaches the caller.
Result<core_model::AdminResponse> WindowsStreamlineHost::run_admin_command(const core_model::AdminCommand& command) {
    return win_api::run_admin_command(command, [](core_model::AdminEvent) {});
}

// walk_user_packages stops the walk with success as soon as visit returns false.
Status WindowsStreamlineHost::for_each_user_package(const std::function<bool(const UserPackage&)>& visit) {
    return walk_user_packages(visit);
}

// This is whole seconds since the Unix epoch. A clock set before 1970 gives a negative count,
// which is clamped to 0 so the cast to unsigned never wraps.
std::uint64_t WindowsStreamlineHost::unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

std::filesystem::path WindowsStreamlineHost::baseline_path() { return core_model::streamline_baseline_path(); }

core_model::FileSystem& WindowsStreamlineHost::files() { return core_model::system_file_system(); }

SaveDialogOutcome WindowsStreamlineHost::save_undo_dialog() { return save_undo_dialog_thread(); }

// Each free function below builds a fresh WindowsStreamlineHost on the stack and passes it to the
// same-named overload that takes a host. That overload does the actual work.
TweakRead read_tweak_state(StreamlineTweakId id) {
    WindowsStreamlineHost host;
    return read_tweak_state(host, id);
}

Result<bool> is_home_edition() {
    WindowsStreamlineHost host;
    return is_home_edition(host);
}

Status current_user_packages(std::vector<StreamlinePackageState>& states) {
    WindowsStreamlineHost host;
    return current_user_packages(host, states);
}

Result<StreamlineInspection> inspect_streamline() {
    WindowsStreamlineHost host;
    return inspect_streamline(host);
}

Status apply_user_tweak(StreamlineTweakId id, const StreamlineOriginalValue& value) {
    WindowsStreamlineHost host;
    return apply_user_tweak(host, id, value);
}

// create_restore_point is passed to the host overload without change.
Result<std::string> apply_streamline(const std::vector<StreamlineTweakId>& tweaks, bool create_restore_point) {
    WindowsStreamlineHost host;
    return apply_streamline(host, tweaks, create_restore_point);
}

Result<std::string> revert_streamline(const std::vector<StreamlineTweakId>& tweaks) {
    WindowsStreamlineHost host;
    return revert_streamline(host, tweaks);
}

Result<std::string> export_streamline_undo() {
    WindowsStreamlineHost host;
    return export_streamline_undo(host);
}

}  // namespace win_api
