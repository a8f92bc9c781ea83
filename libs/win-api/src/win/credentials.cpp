// Listing and deleting saved credentials. Only the descriptive fields are read; the credential
// blob is never touched.
#include "win_api/credentials.h"

#include "core_model/text.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// Strict: a name that is not valid UTF-16 shows as empty.
std::string strict_text(const wchar_t* units) {
    // A null field, such as a credential with no user name, gives an empty string.
    if (!units) return {};
    // The view runs to the first NUL, so the UTF-16 units must be terminated.
    std::u16string_view view(reinterpret_cast<const char16_t*>(units));
    return core_model::utf16_to_utf8(view).value_or(std::string());
}

}  // namespace

std::optional<CredentialEntry> credential_entry(const CREDENTIALW* credential) {
    if (!credential) return std::nullopt;
    return CredentialEntry{strict_text(credential->TargetName), strict_text(credential->UserName),
                           credential_type_text(credential->Type), credential_persistence_text(credential->Persist)};
}

// A null array gives an empty list; null entries inside it are skipped by credential_entry.
std::vector<CredentialEntry> collect_credentials(const PCREDENTIALW* array, DWORD count) {
    std::vector<CredentialEntry> entries;
    if (!array) return entries;
    for (DWORD i = 0; i < count; ++i) {
        if (auto entry = credential_entry(array[i])) entries.push_back(std::move(*entry));
    }
    return entries;
}

Result<std::vector<CredentialEntry>> list_credentials() {
    DWORD count = 0;
    PCREDENTIALW* array = nullptr;
    // With no filter and no flags every credential is enumerated; ERROR_NOT_FOUND means there are
    // none, so it gives an empty list, not a failure.
    if (!CredEnumerateW(nullptr, 0, &count, &array)) {
        DWORD code = GetLastError();
        if (code == ERROR_NOT_FOUND) return std::vector<CredentialEntry>{};
        return fail(win32_error_text(code));
    }
    std::vector<CredentialEntry> entries = collect_credentials(array, count);
    // The array is freed only after the entries hold their own converted copies of the text.
    if (array) CredFree(array);
    return entries;
}

Status delete_credential(std::string_view target) {
    if (!is_valid_credential_target(target)) return fail("Invalid credential target");
    auto listed = list_credentials();
    if (!listed) return Error{listed.error()};
    // CredDeleteW needs a type, and the loop below deletes whichever type matches first, so a
    // target held by two or more types is refused rather than guessed.
    if (count_credentials_with_target(listed.value(), target) >= 2) {
        return fail("Multiple credential types share this target");
    }
    std::wstring wtarget = to_wide(target);
    // Generic (1) through domain extended (6), in that order.
    for (DWORD type = 1; type <= 6; ++type) {
        if (CredDeleteW(wtarget.c_str(), type, 0)) return Ok{};
        DWORD code = GetLastError();
        if (code != ERROR_NOT_FOUND) return fail(win32_error_text(code));
    }
    return fail("Credential target was not found");
}

}  // namespace win_api
