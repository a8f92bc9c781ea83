/*
 * Checks the registry wrappers on scratch keys: string and DWORD round trips, how data of the
 * wrong type or with odd NUL placement is read, and how the open variants differ on a missing key.
 * It also covers deletion, enumeration and environment expansion. Errors come back as text:
 * "<name> is missing" for absent keys, or a name followed by Windows error text with an
 * 0x8007-prefixed code. Readers signal absence and a type mismatch alike with an empty optional,
 * while writers turn down embedded NULs before touching the key.
 */
#include "win_api/reg.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "win_test_util.h"

namespace {

using win_api::reg_get_dword;
using win_api::reg_get_string;

TEST(Registry, StringAndDwordRoundTrips) {
    win_test::ScratchKey scratch("reg-roundtrip");
    HKEY key = scratch.key();
    // The UTF-8 bytes pass through the wide form the registry stores and come back identical.
    ASSERT_TRUE(win_api::reg_set_string(key, "Name", "caf\xC3\xA9 \xE2\x82\xAC", REG_SZ));
    EXPECT_EQ(reg_get_string(key, "Name"), "caf\xC3\xA9 \xE2\x82\xAC");

    ASSERT_TRUE(win_api::reg_set_string(key, "Expand", "%SystemRoot%\\x", REG_EXPAND_SZ));
    EXPECT_EQ(reg_get_string(key, "Expand"), "%SystemRoot%\\x");  // never expanded

    // The bytes are little-endian, so the four stored bytes read back as the DWORD 0x12345678.
    const std::uint8_t dword[4] = {0x78, 0x56, 0x34, 0x12};
    ASSERT_TRUE(win_api::reg_set_value(key, "Dword", REG_DWORD, dword));
    EXPECT_EQ(reg_get_dword(key, "Dword"), 0x12345678u);
    EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, scratch.path(), "Dword"), 0x12345678u);
    // For this path-based reader, a missing key is not an error; it simply yields no value.
    EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, scratch.path() + "\\Nope", "Dword"), std::nullopt);

    // Another type than asked for reads as missing.
    EXPECT_EQ(reg_get_string(key, "Dword"), std::nullopt);
    EXPECT_EQ(reg_get_dword(key, "Name"), std::nullopt);
    scratch.set_raw(L"Binary4", REG_BINARY, dword, 4);
    // Four bytes of REG_BINARY would fit a DWORD, yet only the REG_DWORD type is accepted.
    EXPECT_EQ(reg_get_dword(key, "Binary4"), std::nullopt);
    EXPECT_EQ(reg_get_string(key, "Missing"), std::nullopt);
    EXPECT_EQ(win_api::reg_query_value(key, "Missing", RRF_RT_ANY).status, ERROR_FILE_NOT_FOUND);
}

TEST(Registry, StringDataEdges) {
    win_test::ScratchKey scratch("reg-strings");
    HKEY key = scratch.key();
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    scratch.set_raw(L"NoNul", REG_SZ, unterminated, sizeof unterminated);
    // Data with no terminating NUL is still read in full.
    EXPECT_EQ(reg_get_string(key, "NoNul"), "abc");
    const wchar_t embedded[] = {L'a', L'\0', L'b', L'\0'};
    scratch.set_raw(L"Embedded", REG_SZ, embedded, sizeof embedded);
    // Reading stops at the first NUL, so the trailing "b" is dropped.
    EXPECT_EQ(reg_get_string(key, "Embedded"), "a");

    ASSERT_TRUE(win_api::reg_set_string(key, "Empty", "", REG_SZ));
    auto raw = win_api::reg_query_value(key, "Empty", RRF_RT_REG_SZ);
    ASSERT_TRUE(raw.ok());
    // An empty string is stored as its single wide NUL, which is two bytes.
    EXPECT_EQ(raw.data.size(), 2u);

    auto refused = win_api::reg_set_string(key, "WithNul", std::string("a\0b", 3), REG_SZ);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "WithNul contains a null character");
    // The value was never created, so the refusal happened before writing.
    EXPECT_EQ(win_api::reg_query_value(key, "WithNul", RRF_RT_ANY).status, ERROR_FILE_NOT_FOUND);
}

TEST(Registry, OpenMissingKeys) {
    win_test::ScratchKey scratch("reg-open");
    std::string missing = scratch.path() + "\\Absent";
    auto opened = win_api::reg_open_key(HKEY_CURRENT_USER, missing, KEY_READ);
    ASSERT_TRUE(opened);
    // reg_open_key reports a missing key as success with no handle, which leaves the choice to the
    // caller.
    EXPECT_FALSE(opened.value().has_value());

    auto existing = win_api::reg_open_existing(HKEY_CURRENT_USER, missing, KEY_READ);
    ASSERT_FALSE(existing);
    EXPECT_EQ(existing.error(), missing + " is missing");

    auto sub = win_api::reg_open_subkey(scratch.key(), "Absent");
    ASSERT_FALSE(sub);
    // The subkey variant names only the relative path it was given in its error.
    EXPECT_EQ(sub.error(), "Absent is missing");

    auto created = win_api::reg_create_key(HKEY_CURRENT_USER, missing + "\\Deeper");
    ASSERT_TRUE(created);
    // Creating "Deeper" also created "Absent" on the way, so the lookup that failed above now
    // succeeds.
    EXPECT_TRUE(win_api::reg_open_subkey(scratch.key(), "Absent"));

    // A handle that is not a key gives "{path}: {Windows error text}".
    auto bad = win_api::reg_open_key(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), "X", KEY_READ);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().rfind("X: ", 0), 0u) << bad.error();
    // The 0x8007 prefix is the HRESULT form in which the Win32 status appears in the error text.
    EXPECT_NE(bad.error().find("(0x8007"), std::string::npos) << bad.error();
}

TEST(Registry, DeleteValues) {
    win_test::ScratchKey scratch("reg-delete");
    HKEY key = scratch.key();
    ASSERT_TRUE(win_api::reg_set_string(key, "V", "x", REG_SZ));
    EXPECT_TRUE(win_api::reg_delete_value(key, "V"));
    auto again = win_api::reg_delete_value(key, "V");
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("(0x80070002)"), std::string::npos) << again.error();
    // The if-present variant, like reg_status_ignore_missing, treats ERROR_FILE_NOT_FOUND as
    // success but still reports other statuses.
    EXPECT_TRUE(win_api::reg_delete_value_if_present(key, "V"));
    EXPECT_TRUE(win_api::reg_status_ignore_missing(ERROR_FILE_NOT_FOUND));
    auto denied = win_api::reg_status_ignore_missing(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(denied);
    EXPECT_NE(denied.error().find("(0x80070005)"), std::string::npos) << denied.error();
}

TEST(Registry, EnumerationKeepsOrderAndLimit) {
    win_test::ScratchKey scratch("reg-enum");
    HKEY key = scratch.key();
    auto empty_values = win_api::reg_value_names(key);
    ASSERT_TRUE(empty_values);
    EXPECT_TRUE(empty_values.value().empty());

    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "k%03d", i);
        ASSERT_TRUE(win_api::reg_create_key(key, name));
    }
    auto first60 = win_api::reg_subkey_names(key, 60);
    ASSERT_TRUE(first60);
    ASSERT_EQ(first60.value().size(), 60u);
    // A limit of 0xFFFFFFFF is above any count here, so all 100 names come back, and the first 60
    // must match the limited call.
    auto all = win_api::reg_subkey_names(key, 0xFFFFFFFF);
    ASSERT_TRUE(all);
    ASSERT_EQ(all.value().size(), 100u);
    EXPECT_TRUE(std::equal(first60.value().begin(), first60.value().end(), all.value().begin()));

    ASSERT_TRUE(win_api::reg_set_string(key, "b", "1", REG_SZ));
    ASSERT_TRUE(win_api::reg_set_string(key, "a", "2", REG_SZ));
    ASSERT_TRUE(win_api::reg_set_string(key, "\xE2\x82\xAC", "3", REG_SZ));
    // The order is whatever the registry enumerates; the names come back decoded, in that order.
    std::vector<std::string> raw;
    wchar_t name[64];
    for (DWORD i = 0;; ++i) {
        DWORD len = 64;
        // On entry len is the buffer size in characters; on return it is the name length without
        // its NUL, so it is reset on each pass.
        if (RegEnumValueW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        raw.push_back(win_api::wide_to_string(name, len));
    }
    auto values = win_api::reg_value_names(key);
    ASSERT_TRUE(values);
    EXPECT_EQ(values.value(), raw);
    std::vector<std::string> sorted = values.value();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "\xE2\x82\xAC"}));
}

TEST(Registry, ExpandEnvStrings) {
    SetEnvironmentVariableW(L"QV_EXPAND_TEST", L"value");
    EXPECT_EQ(win_api::expand_env_strings("a %QV_EXPAND_TEST% b"), "a value b");
    // An undefined variable is left as written rather than replaced with empty text.
    EXPECT_EQ(win_api::expand_env_strings("%QV_UNDEFINED_NAME%"), "%QV_UNDEFINED_NAME%");
    EXPECT_EQ(win_api::expand_env_strings(""), "");
}

TEST(Registry, WideToStringOnWcharBuffers) {
    const wchar_t no_nul[] = {L'a', L'b'};
    EXPECT_EQ(win_api::wide_to_string(no_nul, 2), "ab");
    const wchar_t lead_nul[] = {L'\0', L'b'};
    EXPECT_EQ(win_api::wide_to_string(lead_nul, 2), "");
    // A null buffer reads as empty whatever the count.
    EXPECT_EQ(win_api::wide_to_string(nullptr, 3), "");
}

}  // namespace
