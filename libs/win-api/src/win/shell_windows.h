#pragma once
// The Windows side of the shell helpers, open to the Windows tests.
#include <string_view>

#include "win_api/result.h"

namespace win_api {

// Starts `program` (a full path) with `argument_text` written after it as is, without waiting:
// its handles are closed at once. A failure gives the start error's text.
Status start_detached(std::string_view program, std::string_view argument_text);
// reveal_in_explorer with the program to start given.
Status reveal_with(std::string_view program, std::string_view path);

}  // namespace win_api
