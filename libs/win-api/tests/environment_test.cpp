/*
 * Table tests for two environment helpers: when a value needs expansion, and which variable names
 * are allowed.
 */
#include "win_api/environment.h"

#include <gtest/gtest.h>

namespace {

// The cases show that percent signs pair off from the left and an empty pair such as %% names
// nothing. Only a pair enclosing at least one character counts, so "x%%y%z%" expands while "%%x%"
// does not.
TEST(EnvValueHasReference, ChoosesExpandOnlyForRealReferences) {
    struct Case {
        const char* value;
        bool expand;
    } cases[] = {
        {"%USERPROFILE%\\bin", true}, {"a%b%", true},  {"%a%b%c%", true}, {"x%%y%z%", true},
        {"100%", false},               {"50%", false},  {"%%", false},     {"%a", false},
        {"a%%b", false},               {"%%x%", false}, {"", false},       {"plain", false},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::env_value_has_reference(c.value), c.expand) << c.value;
}

TEST(IsValidEnvVarName, RefusesEmptyEqualsAndNul) {
    EXPECT_TRUE(win_api::is_valid_env_var_name("PATH"));
    EXPECT_TRUE(win_api::is_valid_env_var_name("My Var"));
    EXPECT_FALSE(win_api::is_valid_env_var_name(""));
    EXPECT_FALSE(win_api::is_valid_env_var_name("A=B"));
    EXPECT_FALSE(win_api::is_valid_env_var_name(std::string("A\0B", 3)));
}

}  // namespace
