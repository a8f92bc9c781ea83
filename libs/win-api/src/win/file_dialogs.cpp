// The common item dialogs, each on a thread of its own.
#include "win_api/file_dialogs.h"

#include <windows.h>
#include <shobjidl.h>

#include <exception>
#include <thread>

#include "core_model/text.h"
#include "file_paths.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"

namespace win_api {
namespace {

// Class and interface ids for the open and save dialogs, passed in pairs to CoCreateInstance in
// run_dialog.
constexpr CLSID kClsidFileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
constexpr IID kIidFileOpenDialog = {0xD57C7288, 0xD4AD, 0x4768, {0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60}};
constexpr CLSID kClsidFileSaveDialog = {0xC0B4E2F3, 0xBA21, 0x4773, {0x8D, 0xBA, 0x33, 0x5E, 0xC9, 0x46, 0xEB, 0x8B}};
constexpr IID kIidFileSaveDialog = {0x84BCCD23, 0x5FDE, 0x4CDB, {0xAE, 0xA4, 0xAF, 0x64, 0xB8, 0x3D, 0x78, 0xAB}};

constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);       // HRESULT_FROM_WIN32(ERROR_CANCELLED)
constexpr HRESULT kNoUnicodeTranslation = static_cast<HRESULT>(0x80070459);
constexpr SIGDN kFileSystemPath = static_cast<SIGDN>(0x80058000);

// Path gives a lossless path value; Text gives strict UTF-8 and fails on a name that is not valid
// UTF-16.
enum class PathForm { Path, Text };

// clsid and iid are references, so a setup must refer to objects that outlive it; every call below
// passes the namespace constants. clear_options are removed from the dialog's default options
// before add_options are added.
struct DialogSetup {
    const CLSID& clsid;
    const IID& iid;
    DWORD clear_options;
    DWORD add_options;
    const wchar_t* type_name = nullptr;  // with `pattern`: the one file type offered
    const wchar_t* pattern = nullptr;
    const wchar_t* file_name = nullptr;  // with `extension`: save dialogs only
    const wchar_t* extension = nullptr;
    PathForm form = PathForm::Path;
};

Error com_failure(HRESULT hr) { return fail(com_error_text(hr)); }

// The chosen item as strictly decoded text: a name that is not valid UTF-16 is an error.
Result<std::string> shell_item_text(IShellItem* item) {
    CoTaskMemory<wchar_t> name;
    HRESULT hr = item->GetDisplayName(kFileSystemPath, name.put());
    if (FAILED(hr)) return com_failure(hr);
    // A null name gives an empty string rather than an error.
    if (!name) return std::string();
    auto text = core_model::utf16_to_utf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(name.get()), wcslen(name.get())));
    if (!text) return fail(windows_error_text(kNoUnicodeTranslation));
    return std::move(*text);
}

// Returns an empty optional when the user cancels, the chosen path on success, or an error. Each
// dialog is run on a new thread by run_dialog_thread, so the apartment entered here belongs to
// that thread only.
DialogResult run_dialog(const DialogSetup& setup) {
    // Declared first so that it is released last, after every dialog object.
    auto apartment = ComApartment::enter(ComThreading::ApartmentThreaded);
    if (!apartment) return fail(apartment.error());

    ComPtr<IFileDialog> dialog;
    HRESULT hr = CoCreateInstance(setup.clsid, nullptr, CLSCTX_INPROC_SERVER, setup.iid, dialog.put_void());
    if (FAILED(hr)) return com_failure(hr);
    if (!dialog) return com_failure(E_POINTER);
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(hr = dialog->GetOptions(&options))) return com_failure(hr);
    // The dialog keeps its own defaults apart from the bits in clear_options; the report dialog,
    // for instance, drops the overwrite prompt this way.
    if (FAILED(hr = dialog->SetOptions((options & ~setup.clear_options) | setup.add_options))) return com_failure(hr);
    if (setup.type_name) {
        const COMDLG_FILTERSPEC type{setup.type_name, setup.pattern};
        if (FAILED(hr = dialog->SetFileTypes(1, &type))) return com_failure(hr);
    }
    if (setup.file_name) {
        if (FAILED(hr = dialog->SetFileName(setup.file_name))) return com_failure(hr);
        // The extension is set only together with a file name, so a setup that gives a file name
        // must also give an extension.
        if (FAILED(hr = dialog->SetDefaultExtension(setup.extension))) return com_failure(hr);
    }
    // No owner window is passed, so the dialog is not tied to any application window.
    hr = dialog->Show(nullptr);
    // Cancelling is not an error: it yields an empty optional.
    if (hr == kCancelled) return std::optional<std::string>();
    if (FAILED(hr)) return com_failure(hr);
    ComPtr<IShellItem> item;
    if (FAILED(hr = dialog->GetResult(item.put()))) return com_failure(hr);
    if (!item) return com_failure(E_POINTER);
    auto path = setup.form == PathForm::Path ? shell_item_path(item.get()) : shell_item_text(item.get());
    if (!path) return fail(path.error());
    return std::optional<std::string>(std::move(path.value()));
}

}  // namespace

// The same lookup as shell_item_text, but any UTF-16, unpaired surrogates included, is kept as a
// WTF-8 path value.
Result<std::string> shell_item_path(IShellItem* item) {
    CoTaskMemory<wchar_t> name;
    HRESULT hr = item->GetDisplayName(kFileSystemPath, name.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!name) return std::string();
    return path_value(name.get(), wcslen(name.get()));
}

DialogResult folder_dialog_thread() {
    return run_dialog({kClsidFileOpenDialog, kIidFileOpenDialog, 0,
                       FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST});
}

DialogResult save_report_dialog_thread() {
    // An existing file is accepted without a question: the report writer refuses to replace it.
    return run_dialog({kClsidFileSaveDialog, kIidFileSaveDialog, FOS_OVERWRITEPROMPT,
                       FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST, L"JSON Report (*.json)", L"*.json",
                       L"quorvane-disk-report.json", L"json", PathForm::Path});
}

// Unlike the report dialog, this one asks before replacing a file and returns strict text, so a
// name that is not valid UTF-16 is an error.
DialogResult save_undo_dialog_thread() {
    return run_dialog({kClsidFileSaveDialog, kIidFileSaveDialog, 0, FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM,
                       L"Registry File (*.reg)", L"*.reg", L"quorvane-streamline-undo.reg", L"reg", PathForm::Text});
}

DialogResult open_image_dialog_thread() {
    return run_dialog({kClsidFileOpenDialog, kIidFileOpenDialog, 0, FOS_FILEMUSTEXIST | FOS_FORCEFILESYSTEM, L"Images",
                       L"*.jpg;*.jpeg;*.png;*.bmp;*.webp", nullptr, nullptr, PathForm::Text});
}

// Runs body on a new thread and blocks until it ends. An exception inside body leaves outcome
// empty, and a thread that cannot start throws std::system_error, which is caught below; both
// cases return stopped_sentence. outcome is written by reference and read only after join has
// finished.
DialogResult run_dialog_thread(DialogResult (*body)(), const char* stopped_sentence) {
    std::optional<DialogResult> outcome;
    try {
        std::thread worker([&outcome, body] {
            try {
                outcome.emplace(body());
            } catch (...) {
                // The body broke off; the caller reports it with its own sentence.
            }
        });
        worker.join();
    } catch (const std::exception&) {
        return fail(stopped_sentence);
    }
    if (!outcome) return fail(stopped_sentence);
    return std::move(*outcome);
}

DialogResult pick_folder() { return run_dialog_thread(folder_dialog_thread, "The file dialog stopped unexpectedly."); }

DialogResult pick_image_file() {
    return run_dialog_thread(open_image_dialog_thread, "Wallpaper picker thread stopped unexpectedly");
}

}  // namespace win_api
