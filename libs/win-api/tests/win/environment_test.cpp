/*
 * Tests writing and reading the current user's environment variables in the registry.
 * set_user_env_var picks the value type from the text and deletes the variable on nullopt.
 * stored_type checks the type through the raw registry API, and user_var checks the value through
 * read_env_vars. Reading is also tried on a scratch key holding a non-text value, on a missing
 * subkey and on the system key.
 */
#include "win_api/environment.h"

#include <gtest/gtest.h>

#include "win_api/reg.h"
#include "win_test_util.h"

namespace {

// RRF_NOEXPAND keeps an expandable string reported as REG_EXPAND_SZ; a missing value maps to
// REG_NONE.
DWORD stored_type(const wchar_t* name) {
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Environment", name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr) !=
        ERROR_SUCCESS) {
        return REG_NONE;
    }
    return type;
}

// A failed read and an absent name both give nullopt.
std::optional<std::string> user_var(const std::string& name) {
    auto vars = win_api::read_env_vars(HKEY_CURRENT_USER, win_api::kUserEnvironmentKey);
    if (!vars) return std::nullopt;
    for (const auto& v : vars.value()) {
        if (v.name == name) return v.value;
    }
    return std::nullopt;
}

TEST(EnvironmentVariables, SetChoosesTypeAndReadsBackUnexpanded) {
    ASSERT_TRUE(win_api::set_user_env_var("QV_TEST_BIN", std::string("%USERPROFILE%\\bin")));
    // A %NAME% reference makes the value REG_EXPAND_SZ, yet it reads back with the reference
    // unexpanded.
    EXPECT_EQ(stored_type(L"QV_TEST_BIN"), static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(user_var("QV_TEST_BIN"), "%USERPROFILE%\\bin");

    ASSERT_TRUE(win_api::set_user_env_var("QV_TEST_PCT", std::string("50%")));
    // A lone percent sign with no closing pair stays REG_SZ.
    EXPECT_EQ(stored_type(L"QV_TEST_PCT"), static_cast<DWORD>(REG_SZ));

    ASSERT_TRUE(win_api::set_user_env_var("QV_TEST_BIN", std::nullopt));
    ASSERT_TRUE(win_api::set_user_env_var("QV_TEST_PCT", std::nullopt));
    EXPECT_EQ(user_var("QV_TEST_BIN"), std::nullopt);
    // Deleting what is not there succeeds.
    EXPECT_TRUE(win_api::set_user_env_var("QV_TEST_NEVER_SET", std::nullopt));
}

TEST(EnvironmentVariables, RefusedNamesAndValues) {
    // The last name is built with an explicit length of 3 so that it keeps its embedded null.
    for (std::string name : {std::string(), std::string("A=B"), std::string("A\0B", 3)}) {
        auto r = win_api::set_user_env_var(name, std::string("x"));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "Invalid environment variable name");
    }
    auto nul = win_api::set_user_env_var("QV_TEST_NUL", std::string("a\0b", 3));
    ASSERT_FALSE(nul);
    EXPECT_EQ(nul.error(), "QV_TEST_NUL contains a null character");
    // The refused value leaves nothing in the registry.
    EXPECT_EQ(stored_type(L"QV_TEST_NUL"), static_cast<DWORD>(REG_NONE));
}

TEST(EnvironmentVariables, ReadSkipsNonTextAndMissingKeys) {
    win_test::ScratchKey scratch("env-read");
    const std::uint8_t one[4] = {1, 0, 0, 0};
    ASSERT_TRUE(win_api::reg_set_value(scratch.key(), "Number", REG_DWORD, one));
    auto only_dword = win_api::read_env_vars(HKEY_CURRENT_USER, scratch.path());
    ASSERT_TRUE(only_dword);
    // The DWORD is not text, so it is left out and the list is empty.
    EXPECT_TRUE(only_dword.value().empty());

    ASSERT_TRUE(win_api::reg_set_string(scratch.key(), "Root", "%SystemRoot%\\x", REG_EXPAND_SZ));
    auto listed = win_api::read_env_vars(HKEY_CURRENT_USER, scratch.path());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed.value(), (std::vector<win_api::EnvVar>{{"Root", "%SystemRoot%\\x"}}));

    // A key that does not exist reads as an empty list, not as an error.
    auto missing = win_api::read_env_vars(HKEY_CURRENT_USER, scratch.path() + "\\Absent");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing.value().empty());

    auto system = win_api::read_env_vars(HKEY_LOCAL_MACHINE, win_api::kSystemEnvironmentKey);
    ASSERT_TRUE(system) << system.error();
    EXPECT_FALSE(system.value().empty());
}

}  // namespace
