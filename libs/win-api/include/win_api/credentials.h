#pragma once
// Saved credentials of Windows Credential Manager: listed by target, user, type and persistence,
// and deleted one at a time. The secret blob is never read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <wincred.h>
#endif
#include "win_api/result.h"

namespace win_api {

struct CredentialEntry {
    std::string target;
    std::string user_name;
    std::string kind;
    std::string persistence;
    bool operator==(const CredentialEntry&) const = default;
};

std::string credential_type_text(std::uint32_t type);
std::string credential_persistence_text(std::uint32_t persist);
bool is_valid_credential_target(std::string_view target);
// How many listed credentials carry the target, ignoring ASCII case. Two or more make a deletion
// ambiguous: the program never guesses which one the user meant.
std::size_t count_credentials_with_target(const std::vector<CredentialEntry>& entries, std::string_view target);

#ifdef _WIN32
Result<std::vector<CredentialEntry>> list_credentials();
std::vector<CredentialEntry> collect_credentials(const PCREDENTIALW* array, DWORD count);
std::optional<CredentialEntry> credential_entry(const CREDENTIALW* credential);
Status delete_credential(std::string_view target);
#endif

}  // namespace win_api
