#pragma once
// The Windows common item dialogs: each runs on a thread of its own in a single-threaded
// apartment, without an owner window, and the caller joins that thread.
#include <optional>
#include <string>

#include "win_api/result.h"

namespace win_api {

// What a dialog gives: the chosen path, nothing when the user cancelled, or an error text. The
// folder picker and the report save dialog return path values (WTF-8, lossless); the image
// picker and the undo save dialog return UTF-8 text, and a name that is not valid UTF-16 is an
// error there.
using DialogResult = Result<std::optional<std::string>>;

}  // namespace win_api
