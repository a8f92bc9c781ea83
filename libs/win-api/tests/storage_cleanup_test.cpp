// Which folder TEMP may name before its contents are deleted, and the summary sentence.
#include <gtest/gtest.h>

#include "win_api/storage.h"

namespace win_api {
namespace {

const std::string kProfile = "\\\\?\\C:\\Users\\ann";

UserTempFacts facts(std::string canonical, std::optional<std::string> profile = kProfile) {
    UserTempFacts f;
    f.temp_text = canonical.substr(4);  // as the variable would spell it
    f.canonical_temp = std::move(canonical);
    f.canonical_profile = std::move(profile);
    // Downloads sits on another drive, as a redirected folder would.
    f.known_folders = {kProfile + "\\Desktop",  kProfile + "\\Documents", "\\\\?\\E:\\Downloads",
                       kProfile + "\\Pictures", kProfile + "\\Music",     kProfile + "\\Videos"};
    f.protected_roots = {"C:\\Windows", "C:\\Program Files", "C:\\Program Files (x86)", "C:\\ProgramData"};
    return f;
}

TEST(UserTempFolder, OnlyADedicatedTemporaryFolderIsAccepted) {
    struct Case {
        const char* what;
        UserTempFacts facts;
        bool accepted;
    };
    auto relative = facts(kProfile + "\\AppData\\Local\\Temp");
    relative.temp_text = "AppData\\Local\\Temp";
    auto junction_text = facts(kProfile + "\\AppData\\Local\\Temp");
    junction_text.temp_text = "C:\\Users\\ann\\link-to-temp";  // resolved through a link along the way
    const Case cases[] = {
        {"the usual folder", facts(kProfile + "\\AppData\\Local\\Temp"), true},
        {"spelt in another case", facts("\\\\?\\c:\\USERS\\Ann\\AppData\\Local\\TEMP"), true},
        {"a Tmp folder", facts(kProfile + "\\tmp"), true},
        {"directly below a drive root", facts("\\\\?\\D:\\Temp"), true},
        {"below a root, profile unknown", facts("\\\\?\\C:\\Temp", std::nullopt), true},
        {"resolved through a link", junction_text, true},
        {"the profile", facts(kProfile), false},
        {"the profile, were it named Temp", facts("\\\\?\\C:\\Users\\Temp", "\\\\?\\C:\\Users\\Temp"), false},
        {"above the profile", facts("\\\\?\\C:\\Users"), false},
        {"a Temp folder above the profile", facts("\\\\?\\C:\\Temp", "\\\\?\\C:\\Temp\\ann"), false},
        {"Documents", facts(kProfile + "\\Documents"), false},
        {"a Temp folder inside Documents", facts(kProfile + "\\Documents\\Temp"), false},
        {"a Temp folder inside a redirected Downloads", facts("\\\\?\\E:\\Downloads\\Temp"), false},
        {"Program Files", facts("\\\\?\\C:\\Program Files\\Temp"), false},
        {"the Windows folder", facts("\\\\?\\C:\\Windows\\Temp"), false},
        {"a drive root", facts("\\\\?\\C:\\"), false},
        {"a share root", facts("\\\\?\\UNC\\srv\\share"), false},
        {"a relative TEMP", relative, false},
        {"a Temp folder elsewhere", facts("\\\\?\\D:\\projects\\Temp"), false},
        {"inside the profile, not named Temp", facts(kProfile + "\\AppData\\Local\\Cache"), false},
        {"the usual folder, profile unknown", facts(kProfile + "\\AppData\\Local\\Temp", std::nullopt), false},
    };
    // Accepted: a folder named Temp or Tmp, in any case, inside the profile or directly below a
    // drive root. Refused: the profile or anything above it, anything inside a known folder or a
    // protected root, drive and share roots, a relative TEMP, a Temp folder elsewhere, and a
    // profile Temp while the profile is unknown.
    for (const auto& c : cases) {
        EXPECT_EQ(is_dedicated_temp_folder(c.facts), c.accepted) << c.what;
    }
}

TEST(UserTempFolder, SummarySentence) {
    // Freed bytes are shown in units of 1048576 with one decimal, so 1572864 bytes is 1.5 MB; the
    // noun stays items even for zero.
    EXPECT_EQ(clean_temp_summary(4, 3 * 1048576ull), "Deleted 4 items and freed 3.0 MB");
    EXPECT_EQ(clean_temp_summary(0, 0), "Deleted 0 items and freed 0.0 MB");
    EXPECT_EQ(clean_temp_summary(12, 1572864), "Deleted 12 items and freed 1.5 MB");
}

}  // namespace
}  // namespace win_api
