#pragma once
// The Windows common item dialogs: each runs on a thread of its own in a single-threaded
// apartment, without an owner window, and the caller joins that thread.
#include <optional>
#include <string>

#include "win_api/result.h"

#ifdef _WIN32
struct IShellItem;
#endif

namespace win_api {

// What a dialog gives: the chosen path, nothing when the user cancelled, or an error text. The
// folder picker and the report save dialog return path values (WTF-8, lossless); the image
// picker and the undo save dialog return UTF-8 text, and a name that is not valid UTF-16 is an
// error there.
using DialogResult = Result<std::optional<std::string>>;

#ifdef _WIN32
// The four dialog thread bodies: each initialises its own single-threaded apartment, shows its
// dialog without an owner window and gives the dialog's Windows error text on failure.
DialogResult folder_dialog_thread();       // folders on the file system only
DialogResult save_report_dialog_thread();  // "quorvane-disk-report.json", no overwrite question
DialogResult save_undo_dialog_thread();    // "quorvane-streamline-undo.reg", asks before replacing
DialogResult open_image_dialog_thread();   // "*.jpg;*.jpeg;*.png;*.bmp;*.webp", must exist

// Runs a dialog body on a thread of its own and joins it. A body that ends abnormally, or a thread
// that cannot be started, gives `stopped_sentence`.
DialogResult run_dialog_thread(DialogResult (*body)(), const char* stopped_sentence);

// The folder picker of the disk scan and the image picker of the wallpaper setting.
DialogResult pick_folder();
DialogResult pick_image_file();

// The item's file-system path as a path value, or the Windows error text.
Result<std::string> shell_item_path(IShellItem* item);
#endif

}  // namespace win_api
