#include "win_api/credentials.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "win_api/reg.h"
#include "win_test_util.h"

namespace {

bool write_credential(const wchar_t* target, DWORD type, const wchar_t* user) {
    static BYTE secret[] = {'s', 'e', 'c', 'r', 'e', 't'};
    CREDENTIALW c{};
    c.Type = type;
    c.TargetName = const_cast<LPWSTR>(target);
    c.UserName = const_cast<LPWSTR>(user);
    c.Persist = CRED_PERSIST_LOCAL_MACHINE;
    c.CredentialBlob = secret;
    c.CredentialBlobSize = sizeof secret;
    return CredWriteW(&c, 0) != 0;
}

std::vector<win_api::CredentialEntry> entries_for(std::string_view target) {
    std::vector<win_api::CredentialEntry> out;
    auto all = win_api::list_credentials();
    EXPECT_TRUE(all) << all.error();
    if (!all) return out;
    for (auto& e : all.value()) {
        if (e.target == target) out.push_back(e);
    }
    return out;
}

TEST(Credentials, ListAndDeleteOne) {
    ASSERT_TRUE(write_credential(L"QuorvaneTest/One", CRED_TYPE_GENERIC, L"someone"));
    EXPECT_EQ(entries_for("QuorvaneTest/One"),
              (std::vector<win_api::CredentialEntry>{{"QuorvaneTest/One", "someone", "Generic", "Local machine"}}));
    EXPECT_TRUE(win_api::delete_credential("quorvanetest/one"));
    EXPECT_TRUE(entries_for("QuorvaneTest/One").empty());

    auto again = win_api::delete_credential("QuorvaneTest/One");
    ASSERT_FALSE(again);
    if (win_test::running_under_wine()) {
        // Wine refuses CredDeleteW for the certificate and extended types instead of not finding them.
        EXPECT_EQ(again.error().substr(again.error().size() - 12), "(0x80070057)") << again.error();
    } else {
        EXPECT_EQ(again.error(), "Credential target was not found");
    }
}

TEST(Credentials, DomainPasswordDeletedAfterGenericMisses) {
    if (!write_credential(L"quorvane-test-host", CRED_TYPE_DOMAIN_PASSWORD, L"DOMAIN\\user")) {
        GTEST_SKIP() << "this system does not store domain passwords";
    }
    EXPECT_TRUE(win_api::delete_credential("quorvane-test-host"));
    EXPECT_TRUE(entries_for("quorvane-test-host").empty());
}

TEST(Credentials, AmbiguousTargetIsRefused) {
    ASSERT_TRUE(write_credential(L"QuorvaneTest/Shared", CRED_TYPE_GENERIC, L"a"));
    if (!write_credential(L"QUORVANETEST/SHARED", CRED_TYPE_DOMAIN_PASSWORD, L"DOMAIN\\b")) {
        CredDeleteW(L"QuorvaneTest/Shared", CRED_TYPE_GENERIC, 0);
        GTEST_SKIP() << "this system does not store domain passwords";
    }
    auto refused = win_api::delete_credential("QuorvaneTest/Shared");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Multiple credential types share this target");
    CredDeleteW(L"QuorvaneTest/Shared", CRED_TYPE_GENERIC, 0);
    CredDeleteW(L"QUORVANETEST/SHARED", CRED_TYPE_DOMAIN_PASSWORD, 0);
}

TEST(Credentials, EntryFieldsFromTheRecord) {
    EXPECT_EQ(win_api::credential_entry(nullptr), std::nullopt);
    const wchar_t bad[] = {L'x', static_cast<wchar_t>(0xDC00), L'\0'};
    CREDENTIALW c{};
    c.Type = 7;
    c.Persist = 0;
    c.TargetName = const_cast<LPWSTR>(bad);
    c.UserName = nullptr;
    auto entry = win_api::credential_entry(&c);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (win_api::CredentialEntry{"", "", "Unknown", "Unknown"}));

    PCREDENTIALW array[] = {nullptr, &c};
    EXPECT_EQ(win_api::collect_credentials(array, 2).size(), 1u);
    EXPECT_TRUE(win_api::collect_credentials(nullptr, 3).empty());
    EXPECT_TRUE(win_api::delete_credential("").error() == "Invalid credential target");
}

}  // namespace
