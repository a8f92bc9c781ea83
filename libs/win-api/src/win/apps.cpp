// Installed programs from the Uninstall views and the user's packages from the AppModel
// repository; uninstalling, modifying and showing an app's folder.
#include "win_api/apps.h"

#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <system_error>

#include "apps_windows.h"
#include "core_model/text.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"
#include "win_api/shell.h"
#include "win_api/user_packages.h"
#include "worker_thread.h"

namespace win_api {

namespace {

// Wraps environment-variable expansion as a plain function so it can be handed to AppPathProbe and
// to the uninstall and modify planners.
std::string expand(std::string_view text) { return expand_env_strings(text); }

}  // namespace

std::vector<UninstallRoot> uninstall_roots() {
    // Three views in this order: the 64-bit and 32-bit registry views of the machine key, then the
    // current user's key, which takes no view flag.
    return {
        {"machine", HKEY_LOCAL_MACHINE, kUninstallKeyPath, KEY_WOW64_64KEY},
        {"machine32", HKEY_LOCAL_MACHINE, kUninstallKeyPath, KEY_WOW64_32KEY},
        {"user", HKEY_CURRENT_USER, kUninstallKeyPath, 0},
    };
}

UninstallValues read_uninstall_values(HKEY key) {
    // Each value is read on its own, and a missing value leaves its optional empty; for
    // ParentKeyName only its presence is kept.
    UninstallValues values;
    values.system_component = reg_get_dword(key, "SystemComponent");
    values.has_parent_key_name = reg_get_string(key, "ParentKeyName").has_value();
    values.display_name = reg_get_string(key, "DisplayName");
    values.display_version = reg_get_string(key, "DisplayVersion");
    values.publisher = reg_get_string(key, "Publisher");
    values.install_date = reg_get_string(key, "InstallDate");
    values.estimated_size = reg_get_dword(key, "EstimatedSize");
    values.install_location = reg_get_string(key, "InstallLocation");
    values.display_icon = reg_get_string(key, "DisplayIcon");
    values.url_info_about = reg_get_string(key, "URLInfoAbout");
    values.modify_path = reg_get_string(key, "ModifyPath");
    values.uninstall_string = reg_get_string(key, "UninstallString");
    return values;
}

bool is_plain_folder(std::string_view path) {
    // An empty path is never a folder.
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(path_to_wide(path).c_str());
    // Needs a directory that is not a reparse point, so junctions and linked folders are refused,
    // and a failed attribute read counts as not a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

Result<std::vector<InstalledApp>> list_installed_apps_from(std::span<const UninstallRoot> roots, HKEY package_root,
                                                           std::string_view package_path) {
    // The collector receives expansion and the folder check as callbacks for judging program
    // paths.
    InstalledAppsCollector collector(AppPathProbe{expand, is_plain_folder});
    for (const UninstallRoot& root : roots) {
        auto opened = reg_open_key(root.root, root.path, KEY_READ | root.view);
        // A root that fails to open or does not exist is skipped, so one missing view does not
        // fail the listing.
        if (!opened || !opened->has_value()) continue;
        const RegKey& uninstall = **opened;
        auto names = reg_subkey_names(uninstall, 0xFFFFFFFFu);
        // Failing to list the subkeys of an opened root aborts the whole listing, unlike a root or
        // an entry that cannot be opened.
        if (!names) return Error{names.error()};
        for (const std::string& name : *names) {
            auto entry = reg_open_subkey(uninstall, name);
            // An entry subkey that cannot be opened is skipped.
            if (!entry) continue;
            collector.add_program(root.label, name, read_uninstall_values(*entry));
        }
    }
    auto repository = reg_open_key(package_root, package_path, KEY_READ);
    if (repository && repository->has_value()) {
        const RegKey& packages = **repository;
        auto names = reg_subkey_names(packages, 0xFFFFFFFFu);
        if (!names) return Error{names.error()};
        for (const std::string& full_name : *names) {
            // Package names the collector does not claim are skipped; the parts it returns are
            // passed back to add_package.
            auto parts = collector.claim_package(full_name);
            if (!parts) continue;
            std::optional<std::string> root_folder;
            // The root folder stays empty if the package subkey cannot be opened, but the package
            // is still added.
            if (auto key = reg_open_subkey(packages, full_name)) root_folder = reg_get_string(*key, "PackageRootFolder");
            collector.add_package(full_name, *parts, std::move(root_folder));
        }
    }
    // finish is called on an rvalue, consuming the collector after both the programs and the
    // packages are read.
    return std::move(collector).finish();
}

Result<std::vector<InstalledApp>> list_installed_apps() {
    const auto roots = uninstall_roots();
    // Lists from the three standard roots plus the current user's package repository.
    return list_installed_apps_from(roots, HKEY_CURRENT_USER, kPackageRepositoryKeyPath);
}

std::optional<std::string> search_program_path(std::string_view file_name) {
    const std::wstring name = to_wide(file_name);
    // The first call with no buffer returns the size needed, including the terminating NUL; .exe
    // is appended only when the name has no extension.
    DWORD size = SearchPathW(nullptr, name.c_str(), L".exe", 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::wstring buffer(size, L'\0');
    DWORD length = SearchPathW(nullptr, name.c_str(), L".exe", size, buffer.data(), nullptr);
    // A length at or above size means the result no longer fits the buffer, so it is treated as
    // not found.
    if (length == 0 || length >= size) return std::nullopt;
    return path_from_wide(buffer.c_str(), length);
}

Result<std::string> resolve_launch_program(std::string_view program, std::string_view refusal) {
    // Full paths are used as given, bare names are searched for and kept only when the result
    // names an executable, and everything else is refused with the caller's text.
    switch (launch_program_form(program)) {
        case ProgramForm::FullPath: return std::string(program);
        case ProgramForm::BareName:
            if (auto found = search_program_path(program); found && names_executable_file(*found)) return *found;
            return fail(std::string(refusal));
        case ProgramForm::Refused: break;
    }
    // Also reached if launch_program_form returns a value outside the three listed cases.
    return fail(std::string(refusal));
}

namespace {

// ShellExecuteW "open" in a single-threaded apartment: the value Windows returned, or the COM
// failure's text.
Result<INT_PTR> shell_execute_open(std::string_view file, std::string_view parameters) {
    // The apartment object lives until return, so COM stays entered for the ShellExecuteW call
    // below.
    auto apartment = ComApartment::enter(ComThreading::ApartmentThreaded);
    if (!apartment) return Error{apartment.error()};
    const std::wstring wfile = path_to_wide(file);
    const std::wstring wparameters = to_wide(parameters);
    // Empty parameters are passed as null rather than as an empty string.
    HINSTANCE result = ShellExecuteW(nullptr, L"open", wfile.c_str(), wparameters.empty() ? nullptr : wparameters.c_str(),
                                     nullptr, SW_SHOWNORMAL);
    // The returned handle only carries a status number, and values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result);
}

}  // namespace

Status shell_open(std::string_view file, std::string_view parameters) {
    auto code = shell_execute_open(file, parameters);
    if (!code) return Error{code.error()};
    // Values of 32 or below are failures and are reported with their number.
    if (*code > 32) return Ok{};
    return fail("Could not open " + std::string(file) + " (ShellExecuteW code " + std::to_string(*code) + ")");
}

Result<std::string> uninstall_app(const InstalledApp& app) {
    auto plan = plan_uninstall(app, expand);
    if (!plan) return Error{plan.error()};
    // MSIX packages are removed on a worker thread instead of running a program; the name is
    // copied so the lambda owns its own string.
    if (plan->kind == AppKind::Msix) {
        const std::string full_name = plan->target;
        auto removed = run_on_worker_thread<Ok>([full_name] { return remove_msix_package(full_name); },
                                                kMsixWorkerFault, kMsixWorkerNotStarted);
        if (!removed) return Error{removed.error()};
        return "Removed MSIX package " + app.display_name;
    }
    // Other kinds launch the planned uninstaller, resolved by the same rules as any launch
    // program.
    auto program = resolve_launch_program(plan->target, kNoUninstallCommand);
    if (!program) return Error{program.error()};
    auto code = shell_execute_open(*program, plan->parameters);
    if (!code) return Error{code.error()};
    // Success here only means the uninstaller started, not that the app is gone.
    if (*code > 32) return "Launched uninstaller for " + app.display_name;
    return fail("Could not launch the uninstaller for " + app.display_name + " (ShellExecuteW code " +
                std::to_string(*code) + ")");
}

Result<std::string> modify_installed_app(const InstalledApp& app) {
    auto plan = plan_modify(app, expand);
    if (!plan) return Error{plan.error()};
    auto program = resolve_launch_program(plan->program, kNoModifyCommand);
    if (!program) return Error{program.error()};
    auto opened = shell_open(*program, plan->parameters);
    if (!opened) return Error{opened.error()};
    return "Launched maintenance for " + app.display_name;
}

Status open_item_location(std::string_view path) {
    namespace fs = std::filesystem;
    const fs::path item(path_to_wide(path));
    std::error_code ec;
    // The error-code overload keeps status from throwing; a failed lookup reads as neither a
    // folder nor existing, so it ends at the not-found error.
    const fs::file_status status = fs::status(item, ec);
    // Only Explorer opens the item, so a program at that path is never started.
    if (fs::is_directory(status)) {
        // Folders are handed to Explorer as an argument rather than being opened directly.
        auto explorer = explorer_exe_path();
        if (!explorer) return Error{explorer.error()};
        return shell_open(*explorer, explorer_folder_argument(path));
    }
    if (fs::exists(status)) {
        // The path is made absolute so Explorer can select the item whatever the current directory
        // is.
        const fs::path absolute = fs::absolute(item, ec);
        // The error code's value is passed on as a Windows error number.
        if (ec) return fail(os_error_text_of(static_cast<DWORD>(ec.value())));
        auto explorer = explorer_exe_path();
        if (!explorer) return Error{explorer.error()};
        const std::string text = path_from_wide(absolute.native().c_str(), absolute.native().size());
        return shell_open(*explorer, explorer_select_argument(text));
    }
    return fail("Path does not exist: " + std::string(path));
}

Result<std::string> remove_user_package(std::string_view package_family, std::string_view display_name) {
    // Binds the generic removal to the real package lookup and MSIX removal.
    return remove_user_package(package_family, display_name, find_user_packages, remove_msix_package);
}

Result<std::string> remove_catalog_package(std::string_view package_family) {
    // Binds the catalog removal to the same real package lookup and MSIX removal.
    return remove_catalog_package(package_family, find_user_packages, remove_msix_package);
}

}  // namespace win_api
