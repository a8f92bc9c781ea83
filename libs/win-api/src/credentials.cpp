// Portable texts and rules for saved credentials.
#include "win_api/credentials.h"

#include "core_model/text.h"

namespace win_api {

// Codes 1 to 6 have names; every other code reads "Unknown".
std::string credential_type_text(std::uint32_t type) {
    switch (type) {
        case 1: return "Generic";
        case 2: return "Domain password";
        case 3: return "Domain certificate";
        case 4: return "Domain visible password";
        case 5: return "Generic certificate";
        case 6: return "Domain extended";
        default: return "Unknown";
    }
}

std::string credential_persistence_text(std::uint32_t persist) {
    switch (persist) {
        case 1: return "Session";
        case 2: return "Local machine";
        case 3: return "Enterprise";
        default: return "Unknown";
    }
}

// A target is valid only when non-empty and free of NUL characters.
bool is_valid_credential_target(std::string_view target) {
    return !target.empty() && target.find('\0') == std::string_view::npos;
}

// Counts the entries whose target matches ignoring ASCII case; with no match, or an empty list, it
// gives 0.
std::size_t count_credentials_with_target(const std::vector<CredentialEntry>& entries, std::string_view target) {
    std::size_t n = 0;
    for (const auto& e : entries) {
        if (core_model::eq_ignore_ascii_case(e.target, target)) ++n;
    }
    return n;
}

}  // namespace win_api
