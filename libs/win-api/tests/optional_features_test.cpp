/*
 * Tests how optional-feature rows are derived. A state is picked from two sources, then judged
 * enabled or not, and the sudo mode is read with a default. A fallback matches servicing package
 * names to a fixed feature table, asking a callback for the state of each candidate package.
 */
#include "win_api/optional_features.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using win_api::OptionalFeature;

// feature_state_from takes its first argument whenever it holds a value, even 0, and otherwise
// returns the second. Of the states tried, 1 and 112 count as enabled, while 0, 2 and 5 do not.
TEST(OptionalFeatureState, EnabledWinsWhenItIsAFourByteValue) {
    EXPECT_EQ(win_api::feature_state_from(0u, 112u), 0u);
    EXPECT_EQ(win_api::feature_state_from(std::nullopt, 112u), 112u);
    EXPECT_EQ(win_api::feature_state_from(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_TRUE(win_api::feature_state_enabled(1));
    EXPECT_TRUE(win_api::feature_state_enabled(112));
    EXPECT_FALSE(win_api::feature_state_enabled(0));
    EXPECT_FALSE(win_api::feature_state_enabled(2));
    EXPECT_FALSE(win_api::feature_state_enabled(5));
}

// An absent value means 0, and a value above 3 is clamped to 3.
TEST(OptionalFeatureState, SudoModeClampsAndDefaultsToOff) {
    EXPECT_EQ(win_api::sudo_mode_from(std::nullopt), 0u);
    EXPECT_EQ(win_api::sudo_mode_from(2u), 2u);
    EXPECT_EQ(win_api::sudo_mode_from(7u), 3u);
}

// A package matches only when the text before its first tilde, or the whole name if it has none,
// equals the prefix exactly, case included.
TEST(ServicingFallback, PackagePrefixIsThePartBeforeTheFirstTilde) {
    const std::string_view prefix = "Microsoft-Hyper-V-ClientEdition-Package";
    EXPECT_TRUE(win_api::package_belongs_to("Microsoft-Hyper-V-ClientEdition-Package~31bf3856ad364e35~amd64~~10.0.1", prefix));
    EXPECT_TRUE(win_api::package_belongs_to("Microsoft-Hyper-V-ClientEdition-Package", prefix));
    EXPECT_FALSE(win_api::package_belongs_to("Microsoft-Hyper-V-ClientEdition-Package-X~31bf", prefix));
    EXPECT_FALSE(win_api::package_belongs_to("microsoft-hyper-v-clientedition-package~31bf", prefix));
    EXPECT_FALSE(win_api::package_belongs_to("Microsoft-Hyper-V~ClientEdition-Package", prefix));
}

// Subsystem-Linux is enabled through its plain package name, whose state is 112, even though one
// of its packages has no readable state. Hyper-V has packages with states 5 and 112, and any
// enabled package is enough. IIS at 5 gives a disabled row. DisposableClientVM has only an
// unreadable package, so it gets no row.
TEST(ServicingFallback, RowsInTableOrderEnabledWhenAnyReadablePackageIsInstalled) {
    const std::vector<std::string> packages{
        "Microsoft-Windows-IIS-WebServer-AddOn-Package~a~amd64~~1",
        "Microsoft-Hyper-V-ClientEdition-Package~a~amd64~~1",
        "Microsoft-Hyper-V-ClientEdition-Package~a~amd64~en-US~1",
        "Microsoft-Windows-Lxss-Optional-Package~unreadable",
        "Microsoft-Windows-Lxss-Optional-Package",
        "Microsoft-Windows-Containers-DisposableClientVM-Package~only-unreadable",
        "Microsoft-Windows-VirtualMachinePlatform-Package-Extra~a",
    };
    const std::map<std::string, std::uint32_t> states{
        {packages[0], 5}, {packages[1], 5}, {packages[2], 112}, {packages[4], 112},
        {packages[6], 112},
    };
    std::vector<std::string> asked;
    auto features = win_api::match_fallback_features(packages, [&](std::string_view package) -> std::optional<std::uint32_t> {
        asked.emplace_back(package);
        auto it = states.find(std::string(package));
        if (it == states.end()) return std::nullopt;
        return it->second;
    });
    EXPECT_EQ(features, (std::vector<OptionalFeature>{
                            {"Microsoft-Windows-Subsystem-Linux", "Windows Subsystem for Linux", true},
                            {"Microsoft-Hyper-V-All", "Hyper-V", true},
                            {"IIS-WebServerRole", "Internet Information Services", false},
                        }));
    // Only packages of the five rows are ever opened.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), packages[6]), 0);
}

// An empty package list yields no rows, whatever the callback would answer.
TEST(ServicingFallback, NoPackagesNoRows) {
    auto features = win_api::match_fallback_features({}, [](std::string_view) { return std::optional<std::uint32_t>(112); });
    EXPECT_TRUE(features.empty());
}

}  // namespace
