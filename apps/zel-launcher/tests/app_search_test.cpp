/*
 * Tests the catalogue builders for app search. The cases cover how make_app_entry derives the
 * lower-case name, short name and score adjustment from a display name and target, and which
 * keywords app_keywords draws from a source id and an alias table. They also cover how Start-menu
 * files, Apps-folder items and registered App Paths commands become entries or merge into existing
 * ones, and when the launcher adds an entry for its own main program. File-system access is faked
 * through callbacks, so each rule runs without touching the disk.
 */
#include "app_search.h"

#include <gtest/gtest.h>

#include <set>

#include "core_model/text.h"

namespace zel_launcher {
namespace {

using Keywords = std::vector<std::string>;

// Each case gives a display name, a target path, the expected lower-case name, the expected short
// name and the expected score adjustment for a base adjustment of 12.
TEST(MakeAppEntry, NamesShortNamesAndAdjustments) {
  struct Case {
    const char* name;
    const char* target;
    const char* name_lower;
    const char* short_name;
    std::int32_t adjust;
  };
  // Short names drop at most one leading vendor word and never leave a single character. Noise
  // names, such as uninstallers, help entries, (x86) builds and .URL files, take kNoiseAdjust
  // instead of the base.
  const Case cases[] = {
      {"  Microsoft Edge ", "C:\\a\\Microsoft Edge.lnk", "microsoft edge", "edge", 12},
      {"AMD X", "C:\\a\\AMD X.lnk", "amd x", "amd x", 12},  // one character would remain
      {"Intel Graphics Command Center", "C:\\a\\x.lnk", "intel graphics command center", "graphics command center", 12},
      {"Windows Microsoft Thing", "C:\\a\\x.lnk", "windows microsoft thing", "microsoft thing", 12},  // one word at most
      {"Uninstall Foo", "C:\\a\\Uninstall Foo.lnk", "uninstall foo", "uninstall foo", kNoiseAdjust},
      {"Foo Help", "C:\\a\\Foo Help.lnk", "foo help", "foo help", kNoiseAdjust},
      {"Tool (x86)", "C:\\a\\x.lnk", "tool (x86)", "tool (x86)", kNoiseAdjust},
      {"Foo", "C:\\a\\Foo.URL", "foo", "foo", kNoiseAdjust},  // internet shortcuts
      {"Powershell ISE", "C:\\a\\x.lnk", "powershell ise", "powershell ise", 12},  // "ise " needs its blank
      {"ÉDITEUR", "C:\\a\\x.exe", "éditeur", "éditeur", 12},
      {"Microsoft ΣΟΦΟΣ", "C:\\a\\x.lnk", "microsoft σοφος", "σοφος", 12},
  };
  for (const Case& c : cases) {
    // make_app_entry leaves search_text and folder_lower empty; the Start-menu scan fills them for
    // files in a subfolder.
    const AppEntry e = make_app_entry(c.name, "sub", AppTarget::path(c.target), 12);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.name_lower, c.name_lower) << c.name;
    EXPECT_EQ(e.short_name, c.short_name) << c.name;
    EXPECT_EQ(e.score_adjust, c.adjust) << c.name;
    EXPECT_TRUE(e.search_text.empty());
    EXPECT_TRUE(e.folder_lower.empty());
  }
  // A shell target never counts as an internet shortcut.
  EXPECT_EQ(make_app_entry("Foo", "s", AppTarget::shell("shell:AppsFolder\\x.url"), 12).score_adjust, 12);
}

// Each case pairs a lower-case name and a source id with the keywords expected, in order.
TEST(AppKeywords, SourceIdsAndAliasRows) {
  struct Case {
    const char* name_lower;
    const char* source_id;
    Keywords keywords;
  };
  // Keywords come first from the id's package segment, lower-cased, and then from the first alias
  // row that matches the name or that segment. An executable path contributes its stem; other
  // paths, ids with a colon, and segments with a blank or nothing in them contribute none.
  const Case cases[] = {
      {"calculator", "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", {"windowscalculator", "calc"}},
      {"whatever", "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", {"windowscalculator", "calc"}},  // by package
      {"calculator", "", {"calc"}},
      {"command prompt", "C:\\Windows\\System32\\CMD.EXE", {"cmd"}},  // stem of an executable id
      {"x", "{1AC14E77}\\notepad.exe", {"notepad"}},
      {"x", "C:\\tools\\readme.txt", {}},              // a path that is no executable: no package part
      {"x", "some:thing", {}},
      {"microsoft edge", "MSEdge", {"msedge", "edge"}},  // the whole id is the package part
      {"x", "Microsoft.MSEdge_x!App", {"msedge"}},       // only the segment, not the package
      {"x", "Microsoft.VisualStudioCode", {"visualstudiocode", "vscode", "code"}},
      {"terminal", "", {"wt", "terminal"}},
      {"x", "Microsoft.WindowsTerminal_8wekyb3d8bbwe!App", {"windowsterminal", "wt", "terminal"}},
      {"powershell 7 (x64)", "", {"pwsh", "powershell"}},
      {"task manager", "Microsoft.Paint_x!App", {"paint", "mspaint"}},  // the first matching row only
      {"x", "Vendor.Bad Name!App", {}},                 // a blank is no keyword character
      {"x", "Vendor.Good-Name2!App", {"good-name2"}},
      {"x", "Vendor.Ünïcode!App", {"ünïcode"}},
      {"x", "Vendor.!App", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app_keywords(c.name_lower, c.source_id), c.keywords) << c.name_lower << " / " << c.source_id;
}

// push_unique_keyword keeps first occurrences in order, drops empty words and compares
// case-sensitively, so "a" and "A" both stay.
TEST(AppKeywords, PushUniqueKeepsOrderAndSkipsEmpty) {
  Keywords k;
  for (const char* w : {"b", "", "a", "b", "A"}) push_unique_keyword(k, w);
  EXPECT_EQ(k, (Keywords{"b", "a", "A"}));
}

// path_extension reads after the last dot of the final component only, and a leading dot starts no
// extension; "name." has an empty one.
TEST(PathText, ExtensionsAndStems) {
  EXPECT_EQ(path_extension("C:\\a.b\\Foo.LNK"), "LNK");
  EXPECT_EQ(path_extension("C:\\a.b\\Foo"), std::nullopt);
  EXPECT_EQ(path_extension("C:\\a\\.hidden"), std::nullopt);
  EXPECT_EQ(path_extension("C:\\a\\x.appref-ms"), "appref-ms");
  EXPECT_EQ(path_extension("name."), "");
  // path_stem drops only the last extension and keeps a dot-file whole; forward slashes also
  // separate components.
  EXPECT_EQ(path_stem("C:/a/Foo.tar.gz"), "Foo.tar");
  EXPECT_EQ(path_stem("C:\\a\\.hidden"), ".hidden");
  // Start-menu files are recognised by extension in any letter case; a name that is only an
  // extension, like ".lnk", is not taken.
  for (const char* taken : {"a.lnk", "A.LNK", "b.url", "c.Exe", "d.appref-ms"}) EXPECT_TRUE(is_start_menu_file(taken)) << taken;
  for (const char* skipped : {"a.ini", "desktop.ini", "lnk", "a.lnk.bak", ".lnk"})
    EXPECT_FALSE(is_start_menu_file(skipped)) << skipped;
}

// Builds a Start-menu file whose link_target callback returns the given target, or leaves the
// callback null when there is none.
StartMenuFile shortcut(std::string path, std::string folder, std::optional<std::string> target = std::nullopt) {
  StartMenuFile f{std::move(path), std::move(folder), nullptr};
  if (target) f.link_target = [target] { return target; };
  return f;
}

TEST(StartMenu, EntriesSubtitlesAndExecutableKeywords) {
  std::vector<AppEntry> scanned;
  const char* user = "C:\\Users\\me\\Start Menu\\Programs";
  ASSERT_TRUE(add_start_menu_file(scanned, shortcut(std::string(user) + "\\Microsoft Edge.lnk", "",
                                                    "C:\\Program Files\\Edge\\msedge.exe")));
  ASSERT_TRUE(add_start_menu_file(scanned, shortcut(std::string(user) + "\\Internet\\Microsoft Edge.lnk", "Internet",
                                                    "C:\\Program Files\\Edge\\msedge.exe")));
  ASSERT_TRUE(add_start_menu_file(scanned, shortcut(std::string(user) + "\\Tools\\Net.lnk", "Tools",
                                                    "\\\\server\\share\\net.exe")));
  ASSERT_TRUE(add_start_menu_file(scanned, shortcut(std::string(user) + "\\Tools\\Env.lnk", "Tools",
                                                    "%ProgramFiles%\\Env\\EnvTool.EXE")));
  ASSERT_TRUE(add_start_menu_file(scanned, shortcut(std::string(user) + "\\Tools\\Doc.lnk", "Tools", "C:\\d\\doc.pdf")));
  ASSERT_TRUE(add_start_menu_file(scanned, shortcut(std::string(user) + "\\Tools\\Sub\\Putty.exe", "Tools\\Sub")));
  ASSERT_EQ(scanned.size(), 6u);

  // A shortcut at the top level keeps the base adjustment of 12 and targets the .lnk itself rather
  // than the program it links to.
  const AppEntry& edge = scanned[0];
  EXPECT_EQ(edge.name, "Microsoft Edge");
  EXPECT_EQ(edge.short_name, "edge");
  EXPECT_EQ(edge.keywords, (Keywords{"msedge", "edge"}));  // the target's stem is not added twice
  EXPECT_EQ(edge.score_adjust, 12);
  EXPECT_EQ(edge.subtitle, "App · Start menu shortcut");
  EXPECT_EQ(edge.search_text, "");
  EXPECT_EQ(edge.target, AppTarget::path(std::string(user) + "\\Microsoft Edge.lnk"));

  // The same shortcut in a subfolder names the folder in its subtitle, searches as the folder
  // followed by the name, and drops to an adjustment of 4.
  const AppEntry& nested = scanned[1];
  EXPECT_EQ(nested.subtitle, "App · Start menu · Internet");
  EXPECT_EQ(nested.search_text, "internet microsoft edge");
  EXPECT_EQ(nested.folder_lower, "internet");
  EXPECT_EQ(nested.score_adjust, 4);

  EXPECT_TRUE(scanned[2].keywords.empty());                   // a network target
  EXPECT_EQ(scanned[3].keywords, (Keywords{"envtool"}));       // raw path, stem lower-cased
  EXPECT_TRUE(scanned[4].keywords.empty());                   // not an executable
  EXPECT_EQ(scanned[5].keywords, (Keywords{"putty"}));         // an executable file itself
  EXPECT_EQ(scanned[5].subtitle, "App · Start menu · Tools\\Sub");
  EXPECT_EQ(scanned[5].search_text, "tools\\sub putty");
}

TEST(StartMenu, DuplicatesBlanksAndLinksReadOnlyWhenKept) {
  std::vector<AppEntry> scanned;
  int reads = 0;
  // Each file made by counted increments reads whenever its link target is read.
  const auto counted = [&](std::string path, std::string folder) {
    StartMenuFile f{std::move(path), std::move(folder), nullptr};
    f.link_target = [&reads]() -> std::optional<std::string> {
      ++reads;
      return std::string("C:\\Windows\\notepad.exe");
    };
    return f;
  };
  EXPECT_TRUE(add_start_menu_file(scanned, counted("C:\\U\\Programs\\Accessories\\Notepad.lnk", "Accessories")));
  // The all-users copy in the same relative folder is a duplicate, even in other letter case.
  EXPECT_FALSE(add_start_menu_file(scanned, counted("C:\\All\\Programs\\Accessories\\notepad.lnk", "ACCESSORIES")));
  // The duplicate was rejected before its link was read.
  EXPECT_EQ(reads, 1);
  // Another folder, another extension or another name is not.
  EXPECT_TRUE(add_start_menu_file(scanned, counted("C:\\All\\Programs\\Notepad.lnk", "")));
  EXPECT_TRUE(add_start_menu_file(scanned, shortcut("C:\\U\\Programs\\Accessories\\Notepad.url", "Accessories")));
  EXPECT_EQ(scanned.back().score_adjust, kNoiseAdjust);
  // A name that trims to nothing is refused and adds no entry.
  EXPECT_FALSE(add_start_menu_file(scanned, shortcut("C:\\U\\Programs\\   .lnk", "")));  // a blank name
  EXPECT_EQ(scanned.size(), 3u);
  // A name with an unpaired surrogate shows U+FFFD.
  const std::string odd = core_model::utf16_to_wtf8(u"C:\\U\\Odd\xD800.exe");
  EXPECT_TRUE(add_start_menu_file(scanned, shortcut(odd, "")));
  EXPECT_EQ(scanned.back().name, "Odd\xEF\xBF\xBD");
  EXPECT_TRUE(scanned.back().keywords.empty());  // its stem is not valid text
}

// In these cases a package id has an underscore before "!" and a non-empty part after it; each
// desktop case lacks one of these or has a backslash after "!".
TEST(AppsFolder, PackageAppsAndDesktopApps) {
  EXPECT_TRUE(is_package_app("Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"));
  for (const char* desktop : {"C:\\Windows\\System32\\cmd.exe", "Vendor!App", "Vendor_x!", "Vendor_x!a\\b", "Chrome"})
    EXPECT_FALSE(is_package_app(desktop)) << desktop;

  std::vector<AppEntry> catalogue;
  // An item without an absolute path gets a shell:AppsFolder target built from its parsing name.
  merge_apps_folder_item(catalogue, {"Calculator", "Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", std::nullopt});
  // A desktop app with an absolute path launches through that path, and its keyword is the stem of
  // the executable.
  merge_apps_folder_item(catalogue, {"Command Prompt", "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\cmd.exe",
                                     "C:\\Windows\\System32\\cmd.exe"});
  merge_apps_folder_item(catalogue, {"Same", "Same.Parsing_1!A", "Same.Parsing_1!A"});  // absolute equals parsing
  // The blank display name is skipped, which leaves three entries.
  merge_apps_folder_item(catalogue, {"   ", "Blank_1!A", std::nullopt});
  ASSERT_EQ(catalogue.size(), 3u);

  const AppEntry& calc = catalogue[0];
  EXPECT_EQ(calc.subtitle, "App · Installed package");
  // Here the alias keyword comes before the package segment, the reverse of the order app_keywords
  // returns for the same id.
  EXPECT_EQ(calc.keywords, (Keywords{"calc", "windowscalculator"}));
  EXPECT_EQ(calc.target, AppTarget::shell("shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"));
  EXPECT_EQ(calc.score_adjust, 12);

  const AppEntry& cmd = catalogue[1];
  EXPECT_EQ(cmd.subtitle, "App · Installed desktop app");
  EXPECT_EQ(cmd.keywords, (Keywords{"cmd"}));
  EXPECT_EQ(cmd.target, AppTarget::shell("C:\\Windows\\System32\\cmd.exe"));
  // When the absolute path equals the parsing name, it is not used as a path, so the target takes
  // the shell:AppsFolder form.
  EXPECT_EQ(catalogue[2].target, AppTarget::shell("shell:AppsFolder\\Same.Parsing_1!A"));
}

TEST(AppsFolder, ItemsMergeIntoEntriesTheyMatch) {
  std::vector<AppEntry> catalogue;
  catalogue.push_back(make_app_entry("Visual Studio Code", "App · Start menu shortcut",
                                     AppTarget::path("C:\\P\\Visual Studio Code.lnk"), 12));
  catalogue.push_back(make_app_entry("Visual Studio Code", "App · Start menu · Dev",
                                     AppTarget::path("C:\\P\\Dev\\Visual Studio Code.lnk"), 4));
  const auto before = catalogue;
  merge_apps_folder_item(catalogue, {"Visual Studio Code", "Microsoft.VisualStudioCode", std::nullopt});
  ASSERT_EQ(catalogue.size(), 2u);  // both Start-menu entries took the keywords, no new entry
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(catalogue[i].keywords, (Keywords{"vscode", "code", "visualstudiocode"}));
    EXPECT_EQ(catalogue[i].target, before[i].target);
    EXPECT_EQ(catalogue[i].subtitle, before[i].subtitle);
  }
  // Two items whose targets differ only in ASCII letter case are one entry.
  merge_apps_folder_item(catalogue, {"Mail", "Vendor.Mail_x!App", std::nullopt});
  // The second item matches the first by target despite its different name, so the first name
  // stays.
  merge_apps_folder_item(catalogue, {"Mail Two", "VENDOR.MAIL_X!app", std::nullopt});
  ASSERT_EQ(catalogue.size(), 3u);
  EXPECT_EQ(catalogue[2].name, "Mail");
  EXPECT_EQ(catalogue[2].keywords, (Keywords{"mail"}));
}

// app_paths_candidate lower-cases the stem of an .exe name and refuses installer, updater, helper
// and similar names as well as names without .exe.
TEST(AppPaths, CandidatesCoverageAndValues) {
  EXPECT_EQ(app_paths_candidate("MSEdge.EXE"), "msedge");
  EXPECT_EQ(app_paths_candidate("7zFM.exe"), "7zfm");
  for (const char* skipped : {"unins000.exe", "Setup.exe", "updater.exe", "MyHelper.exe", "crashpad.exe",
                              "RuntimeBroker.exe", "tool.com", "noext"})
    EXPECT_EQ(app_paths_candidate(skipped), std::nullopt) << skipped;

  std::vector<AppEntry> catalogue;
  catalogue.push_back(make_app_entry("Microsoft Edge", "s", AppTarget::path("C:\\e.lnk"), 12));
  EXPECT_TRUE(catalogue_covers(catalogue, "msedge"));          // keyword
  EXPECT_TRUE(catalogue_covers(catalogue, "edge"));            // short name and keyword
  EXPECT_TRUE(catalogue_covers(catalogue, "microsoft edge"));  // name
  EXPECT_FALSE(catalogue_covers(catalogue, "firefox"));

  // app_paths_value_path trims blanks, stops at an embedded NUL and strips surrounding quotes,
  // even doubled ones.
  EXPECT_EQ(app_paths_value_path("  \"C:\\Program Files\\App\\app.exe\"  "), "C:\\Program Files\\App\\app.exe");
  EXPECT_EQ(app_paths_value_path(std::string("C:\\a.exe\0junk", 13)), "C:\\a.exe");
  EXPECT_EQ(app_paths_value_path("\"\"C:\\b.exe\"\""), "C:\\b.exe");

  const std::set<std::string> files = {"C:\\Program Files\\App\\app.exe", "C:\\Tools\\thing.txt"};
  const auto is_file = [&](const std::string& p) { return files.contains(p); };
  // An App Paths entry is added only for an absolute path to an existing executable file.
  EXPECT_TRUE(add_app_paths_entry(catalogue, "app", "C:\\Program Files\\App\\app.exe", is_file));
  EXPECT_FALSE(add_app_paths_entry(catalogue, "gone", "C:\\Program Files\\Gone\\gone.exe", is_file));
  EXPECT_FALSE(add_app_paths_entry(catalogue, "thing", "C:\\Tools\\thing.txt", is_file));
  EXPECT_FALSE(add_app_paths_entry(catalogue, "rel", "app.exe", is_file));
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue[1].name, "app");
  EXPECT_EQ(catalogue[1].subtitle, "App · Registered command");
  // Registered commands get an adjustment of 6, between a subfolder shortcut's 4 and the base of
  // 12.
  EXPECT_EQ(catalogue[1].score_adjust, 6);
  EXPECT_TRUE(catalogue_covers(catalogue, "app"));  // a later view or root adds it no more
}

// The own entry is added only when the launcher's path is known and the main program exists in the
// same folder, and the entry targets that program.
TEST(OwnEntry, OnlyWhenTheMainProgramLiesBeside) {
  std::vector<AppEntry> list;
  const auto exists = [](const std::string& p) { return p == "C:\\Apps\\Quorvane\\zel-app.exe"; };
  add_own_app_entry_for(list, std::nullopt, exists);
  add_own_app_entry_for(list, std::string("C:\\Elsewhere\\zel-launcher.exe"), exists);
  EXPECT_TRUE(list.empty());
  add_own_app_entry_for(list, std::string("C:\\Apps\\Quorvane\\zel-launcher.exe"), exists);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Quorvane");
  EXPECT_EQ(list[0].short_name, "quorvane");
  EXPECT_EQ(list[0].subtitle, "App · Quorvane Control Panel");
  EXPECT_EQ(list[0].keywords, (Keywords{"quorvane", "zel", "control panel"}));
  EXPECT_EQ(list[0].target, AppTarget::path("C:\\Apps\\Quorvane\\zel-app.exe"));
  EXPECT_EQ(list[0].score_adjust, 12);
}

}  // namespace
}  // namespace zel_launcher
