/*
 * Checks the text for credential type and persistence codes, the count of stored credentials whose
 * target matches a name, and which target names are accepted.
 */
#include "win_api/credentials.h"

#include <gtest/gtest.h>

namespace {

// Codes outside the named ranges, including 0, 7 and 0xFFFFFFFF, read "Unknown".
TEST(CredentialTexts, KnownAndUnknownCodes) {
    const char* types[] = {"Unknown", "Generic", "Domain password", "Domain certificate", "Domain visible password",
                           "Generic certificate", "Domain extended", "Unknown"};
    for (std::uint32_t t = 0; t < 8; ++t) EXPECT_EQ(win_api::credential_type_text(t), types[t]) << t;
    EXPECT_EQ(win_api::credential_type_text(0xFFFFFFFF), "Unknown");
    const char* persist[] = {"Unknown", "Session", "Local machine", "Enterprise", "Unknown"};
    for (std::uint32_t p = 0; p < 5; ++p) EXPECT_EQ(win_api::credential_persistence_text(p), persist[p]) << p;
}

// Matching folds only A to Z. The accented upper and lower forms differ in their UTF-8 bytes, so
// they never match.
TEST(CountCredentialsWithTarget, IgnoresAsciiCaseOnly) {
    std::vector<win_api::CredentialEntry> entries = {
        {"git:https://example.com", "me", "Generic", "Local machine"},
        {"GIT:HTTPS://EXAMPLE.COM", "me", "Domain password", "Local machine"},
        {"other", "", "Generic", "Session"},
        {"\xC3\x89T\xC3\x89", "", "Generic", "Session"},  // "ÉTÉ": no Unicode folding
    };
    EXPECT_EQ(win_api::count_credentials_with_target(entries, "Git:https://Example.com"), 2u);
    EXPECT_EQ(win_api::count_credentials_with_target(entries, "other"), 1u);
    EXPECT_EQ(win_api::count_credentials_with_target(entries, "\xC3\xA9t\xC3\xA9"), 0u);
    EXPECT_EQ(win_api::count_credentials_with_target(entries, "missing"), 0u);
}

// The two-byte string keeps its NUL. An empty target, or one holding a NUL, is refused.
TEST(IsValidCredentialTarget, RefusesEmptyAndNul) {
    EXPECT_TRUE(win_api::is_valid_credential_target("x"));
    EXPECT_FALSE(win_api::is_valid_credential_target(""));
    EXPECT_FALSE(win_api::is_valid_credential_target(std::string("a\0", 2)));
}

}  // namespace
