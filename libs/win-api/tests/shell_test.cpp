/*
 * Checks which links may be opened, by classifying them as URIs or system tool names with a single
 * error for everything else. Also checks how paths are quoted into Explorer's select and folder
 * arguments.
 */
#include "win_api/shell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using win_api::WindowsLinkKind;

TEST(WindowsLinks, AllowList) {
    const std::pair<std::string, std::optional<WindowsLinkKind>> cases[] = {
        {"ms-settings:privacy-location", WindowsLinkKind::Uri},
        {"MS-SETTINGS:PRIVACY-LOCATION", WindowsLinkKind::Uri},
        {"windowsdefender://threat/", WindowsLinkKind::Uri},
        {"ms-windows-store://pdp/?ProductId=9WZDNCRFHVFW", WindowsLinkKind::Uri},
        {"devmgmt.msc", WindowsLinkKind::SystemTool},
        {"DEVMGMT.MSC", WindowsLinkKind::SystemTool},
        {"joy.cpl", WindowsLinkKind::SystemTool},
        {"resmon.exe", WindowsLinkKind::SystemTool},
        {".exe", WindowsLinkKind::SystemTool},  // passes here; the shell refuses it
        {"windowsdefender", std::nullopt},
        {"ms-windows-store://pdp/?ProductId=", std::nullopt},
        {"ms-windows-store://pdp/?ProductId=9WZ&x=1", std::nullopt},
        {"ms-windows-store://pdp/?ProductId=9WZ DN", std::nullopt},
        {"MS-WINDOWS-STORE://pdp/?ProductId=9WZDNCRFHVFW", std::nullopt},
        {"ms-windows-store://home", std::nullopt},
        {"https://example.test/", std::nullopt},
        {"C:\\Windows\\System32\\devmgmt.msc", std::nullopt},
        {"..\\devmgmt.msc", std::nullopt},
        {"dev mgmt.msc", std::nullopt},
        {"notepad", std::nullopt},
        {"cmd.bat", std::nullopt},
        {"exe", std::nullopt},
        {std::string("ms-settings:\0x", 14), std::nullopt},
        {std::string("devmgmt.msc\0", 12), std::nullopt},
        {"", std::nullopt},
    };
    // The store URI needs a non-empty ID of plain characters with nothing after it, and its scheme
    // must be lower case, unlike ms-settings. A NUL anywhere refuses the link, and a tool must be
    // a bare name with one of the allowed extensions.
    for (const auto& [link, kind] : cases) {
        auto classified = win_api::classify_windows_link(link);
        if (kind) {
            ASSERT_TRUE(classified) << link;
            EXPECT_EQ(*classified, *kind) << link;
        } else {
            ASSERT_FALSE(classified) << link;
            // Every refusal carries the same message, whichever rule failed.
            EXPECT_EQ(classified.error(), "Unsupported Windows link");
        }
    }
}

TEST(ExplorerArguments, PathIsAlwaysQuoted) {
    const std::pair<const char*, const char*> select[] = {
        {"C:\\Data\\a,b.txt", "/select,\"C:\\Data\\a,b.txt\""},
        {"C:\\My Files\\x.txt", "/select,\"C:\\My Files\\x.txt\""},
        {"\\\\?\\C:\\Data\\x.txt", "/select,\"C:\\Data\\x.txt\""},
        {"\\\\?\\UNC\\server\\share\\x.txt", "/select,\"\\\\server\\share\\x.txt\""},
        {"C:\\\\?\\x", "/select,\"C:\\\\?\\x\""},
    };
    for (const auto& [path, argument] : select) EXPECT_EQ(win_api::explorer_select_argument(path), argument) << path;

    const std::pair<const char*, const char*> folders[] = {
        {"C:\\Program Files\\Tool\\", "\"C:\\Program Files\\Tool\""},
        {"C:\\Tool,1", "\"C:\\Tool,1\""},
        {"C:\\", "C:\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
    };
    // A folder loses its trailing backslash and is quoted, but bare drive and share roots are
    // passed unquoted with the backslash kept.
    for (const auto& [path, argument] : folders) EXPECT_EQ(win_api::explorer_folder_argument(path), argument) << path;
}

}  // namespace
