#pragma once
// The current user's app packages through the Windows Runtime package manager: walking them,
// finding an installed family and removing one package.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "win_api/result.h"

namespace win_api {

struct UserPackage {
    std::string full_name;
    std::string family_name;
    bool is_framework = false;
};

#ifdef _WIN32
// Visits every package registered for the current user, in the order Windows gives them, until the
// visitor returns false. Any failing call ends the walk with its Windows error text.
Status walk_user_packages(const std::function<bool(const UserPackage&)>& visit);
// The full name of the first package of the family (ASCII case ignored) that is not a framework.
Result<std::optional<std::string>> find_user_packages(std::string_view package_family);
// Removes one package of the current user and waits for Windows to finish:
// "Could not remove MSIX package {full name}: {Windows error text}" on failure.
Status remove_msix_package(std::string_view package_full_name);
#endif

}  // namespace win_api
