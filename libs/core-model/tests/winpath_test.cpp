/*
 * Table-driven checks of the core_model Windows path helpers: prefix parsing and absoluteness,
 * splitting into components, parent and file name, and comparison with optional ASCII case
 * folding. SCOPED_TRACE tags each assertion with the row's path, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core_model/winpath.h"

using namespace core_model;

// Prefix kind is nullopt when none is recognised. For UNC forms, first and second are server and
// share. For disk forms, first is the letter and second stays empty.
TEST(WinPath, PrefixesAndAbsoluteness) {
    struct Case {
        std::string_view path;
        std::optional<WinPrefixKind> kind;
        std::string_view prefix, first, second;
        bool absolute;
    };
    using K = WinPrefixKind;
    // A drive without a root separator ("C:", "C:x") has a Disk prefix yet is not absolute.
    // Verbatim and device forms are absolute even with nothing after the prefix.
    const std::vector<Case> cases = {
        {"C:\\Windows", K::Disk, "C:", "C", "", true},
        {"c:/x", K::Disk, "c:", "c", "", true},
        {"C:", K::Disk, "C:", "C", "", false},
        {"C:x\\y", K::Disk, "C:", "C", "", false},
        {"\\x", std::nullopt, "", "", "", false},
        {"x", std::nullopt, "", "", "", false},
        {"1:\\x", std::nullopt, "", "", "", false},
        {"\\\\server\\share\\dir", K::Unc, "\\\\server\\share", "server", "share", true},
        {"//server/share", K::Unc, "//server/share", "server", "share", true},
        {"\\\\server", std::nullopt, "", "", "", false},  // no share: not a UNC prefix
        {"\\\\?\\C:\\Users", K::VerbatimDisk, "\\\\?\\C:", "C", "", true},
        {"\\\\?\\C:", K::VerbatimDisk, "\\\\?\\C:", "C", "", true},
        {"\\\\?\\C:x", K::Verbatim, "\\\\?\\C:x", "C:x", "", true},
        {"\\\\?\\UNC\\srv\\sh\\f", K::VerbatimUnc, "\\\\?\\UNC\\srv\\sh", "srv", "sh", true},
        {"\\\\?\\Volume{1234}\\x", K::Verbatim, "\\\\?\\Volume{1234}", "Volume{1234}", "", true},
        {"\\\\?\\C:/a", K::Verbatim, "\\\\?\\C:/a", "C:/a", "", true},  // "/" does not separate here
        {"\\\\.\\PhysicalDrive0", K::DeviceNs, "\\\\.\\PhysicalDrive0", "PhysicalDrive0", "", true},
        {"//?/C:/x", K::Unc, "//?/C:", "?", "C:", true},  // verbatim only with back slashes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto p = win_path_prefix(c.path);
        // ASSERT ends the whole test on a presence mismatch, because *c.kind below would otherwise
        // read an empty optional.
        ASSERT_EQ(p.has_value(), c.kind.has_value());
        if (p) {
            EXPECT_EQ(p->kind, *c.kind);
            EXPECT_EQ(p->text, c.prefix);
            EXPECT_EQ(p->first, c.first);
            EXPECT_EQ(p->second, c.second);
        }
        EXPECT_EQ(win_path_is_absolute(c.path), c.absolute);
    }
}

TEST(WinPath, ComponentsSkipRepeatedSeparatorsAndInnerDots) {
    // Renders each component as a token so a whole split compares as one vector, e.g. "P:C:", "/",
    // "a".
    const auto names = [](std::string_view path) {
        std::vector<std::string> out;
        for (const auto& c : win_path_components(path)) {
            switch (c.kind) {
                case WinComponentKind::Prefix: out.push_back("P:" + std::string(c.text)); break;
                case WinComponentKind::RootDir: out.push_back("/"); break;
                case WinComponentKind::CurDir: out.push_back("."); break;
                case WinComponentKind::ParentDir: out.push_back(".."); break;
                case WinComponentKind::Normal: out.push_back(std::string(c.text)); break;
            }
        }
        return out;
    };
    using V = std::vector<std::string>;
    // The doubled separator yields one root, an inner "." is dropped, ".." stays unresolved, and
    // the trailing separator adds nothing.
    EXPECT_EQ(names("C:\\\\a/./b\\..\\c\\"), (V{"P:C:", "/", "a", "b", "..", "c"}));
    EXPECT_EQ(names(".\\a\\."), (V{".", "a"}));
    // A bare UNC prefix still reports a root directory.
    EXPECT_EQ(names("\\\\srv\\sh"), (V{"P:\\\\srv\\sh", "/"}));
    // In verbatim paths "." is kept and "/" belongs to the name.
    EXPECT_EQ(names("\\\\?\\C:\\a\\.\\b/c"), (V{"P:\\\\?\\C:", "/", "a", ".", "b/c"}));
    EXPECT_EQ(names(""), V{});
}

// Parent drops the last component and its separators but keeps a root. Both results are nullopt at
// a bare prefix or root or when the path ends in "..". A lone relative name has an empty, not
// absent, parent.
TEST(WinPath, ParentAndFileName) {
    struct Case {
        std::string_view path;
        std::optional<std::string_view> parent, name;
    };
    const std::vector<Case> cases = {
        {"C:\\a\\b.txt", "C:\\a", "b.txt"},
        {"C:\\a\\b\\\\", "C:\\a", "b"},
        {"C:\\a", "C:\\", "a"},
        {"C:\\", std::nullopt, std::nullopt},
        {"C:", std::nullopt, std::nullopt},
        {"C:a", "C:", "a"},
        {"a", "", "a"},
        {"a\\..", "a", std::nullopt},
        {"\\\\srv\\sh\\f", "\\\\srv\\sh\\", "f"},
        {"\\\\srv\\sh", std::nullopt, std::nullopt},
        {"\\\\?\\UNC\\srv\\sh\\d\\f", "\\\\?\\UNC\\srv\\sh\\d", "f"},
        {"\\\\?\\C:\\f", "\\\\?\\C:\\", "f"},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(win_path_parent(c.path), c.parent);
        EXPECT_EQ(win_path_file_name(c.path), c.name);
    }
}

// Each case runs in both argument orders, so equality must be symmetric. ".." is never resolved,
// so "a\\..\\b" differs from "b".
TEST(WinPath, EqualityFoldsOnlyTheDriveLetterUnlessAsked) {
    struct Case {
        std::string_view a, b;
        bool equal, equal_folded;
    };
    const std::vector<Case> cases = {
        {"C:\\Users\\me", "c:/Users//me/", true, true},
        {"C:\\Users\\me", "C:\\Users\\.\\me", true, true},
        {"C:\\Users\\me", "C:\\users\\ME", false, true},
        {"C:\\a", "C:a", false, false},                  // rooted vs relative to the drive
        {"C:\\a", "\\\\?\\C:\\a", false, false},         // verbatim is another prefix
        {"\\\\?\\c:\\a", "\\\\?\\C:\\a", true, true},
        {"\\\\srv\\sh", "\\\\srv\\sh\\", true, true},
        {"\\\\SRV\\sh\\x", "\\\\srv\\sh\\x", false, true},
        {"\\\\?\\C:\\a\\.", "\\\\?\\C:\\a", false, false},  // "." counts in verbatim paths
        {"a\\..\\b", "b", false, false},
        {"\u00C9\\x", "\u00E9\\x", false, false},        // only ASCII letters fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
        EXPECT_EQ(win_paths_equal(c.a, c.b), c.equal);
        EXPECT_EQ(win_paths_equal(c.b, c.a), c.equal);
        EXPECT_EQ(win_paths_equal_ignore_ascii_case(c.a, c.b), c.equal_folded);
    }
    // Matching is by whole components, so "C:\\Windows" is no prefix of "C:\\WindowsApps". A
    // trailing separator on the prefix is ignored and the drive letter folds by default. The third
    // argument folds ASCII case everywhere.
    EXPECT_TRUE(win_path_starts_with("C:\\Windows\\System32\\x.dll", "c:\\Windows\\"));
    EXPECT_FALSE(win_path_starts_with("C:\\WindowsApps\\x", "C:\\Windows"));
    EXPECT_FALSE(win_path_starts_with("C:\\windows\\x", "C:\\Windows"));
    EXPECT_TRUE(win_path_starts_with("C:\\windows\\x", "C:\\Windows", true));
    EXPECT_FALSE(win_path_starts_with("C:\\Windows", "C:\\Windows\\x"));
}
