#pragma once
// The current user's app packages through the Windows Runtime package manager. The runtime's
// functions are taken from combase.dll at run time; the few package-manager interfaces the
// toolchain's headers lack are declared here from their documented shapes.
#include <windows.h>

#include <functional>

#include "win_api/result.h"
#include "win_api/streamline.h"

namespace win_api {

// Initialises the Windows Runtime on the calling thread (multi-threaded; a thread already in the
// other apartment is accepted and then left alone), creates the package manager, lists the packages
// of the current user and hands each to `visit` in the order Windows gives them until it returns
// false. Any failing call, or a missing object where one is expected, ends the walk with the Windows
// error text.
Status walk_user_packages(const std::function<bool(const UserPackage&)>& visit);

}  // namespace win_api
