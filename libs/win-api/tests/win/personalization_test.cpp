/*
 * Tests the personalization reader and writers, the wallpaper setter and the built-in wallpaper
 * listing against the current user's registry and SystemParametersInfo state.
 * PersonalizationOnWine snapshots every key it touches through SavedKey members, and the wallpaper
 * and animation settings in SetUp, restoring the latter in TearDown so tests may write freely.
 * Most tests either write an option and read it back through read_personalization, or plant raw
 * registry values and check how the reader interprets them. Tests that need the registry fallback
 * skip when monitor_wallpapers reports any monitor. WallpaperSetterOnWine adds a scratch folder
 * holding a small bitmap for the setter.
 */
#include "win_api/personalization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "saved_registry.h"
#include "win_api/reg.h"

namespace {

namespace fs = std::filesystem;
using win_api::PersonalizationOption;
using win_api::PersonalizationSettings;
using win_test::SavedKey;

// Explorer's per-user flags; read_personalization fails outright when this key is absent, which is
// why SetUp creates it.
const std::wstring kAdvanced = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
const std::wstring kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
// kClsid is the key the classic context menu test expects to disappear whole, and kServer is its
// InprocServer32 subkey, whose default value decides the reading.
const std::wstring kClsid = L"Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}";
const std::wstring kServer = kClsid + L"\\InprocServer32";

// Reads the wallpaper path Windows reports, into a zeroed 260-character buffer; the returned
// string stops at the first null, so it is empty when no path is returned.
std::wstring current_wallpaper() {
    wchar_t buffer[260] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, 260, buffer, 0);
    return buffer;
}

// The registry reader takes a narrow path, so the wide constant is converted with wide_to_string
// before the lookup under HKEY_CURRENT_USER.
std::optional<std::uint32_t> stored_dword(const std::wstring& path, const char* name) {
    return win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::wide_to_string(path.data(), path.size()), name);
}

// Gives nullopt when the key cannot be opened for reading, so a missing key and a missing value
// both compare unequal to any expected text.
std::optional<std::string> stored_text(const char* path, const char* name) {
    auto key = win_api::reg_open_existing(HKEY_CURRENT_USER, path, KEY_READ);
    if (!key) return std::nullopt;
    return win_api::reg_get_string(*key, name);
}

// Any monitor reported by monitor_wallpapers counts as a working desktop wallpaper interface; the
// fallback tests skip in that case because the setter would not use the classic registry values.
bool wallpaper_interface_available() { return static_cast<bool>(win_api::monitor_wallpapers().size()); }

// Every per-user location the page reads or writes, put back after each test.
class PersonalizationOnWine : public ::testing::Test {
protected:
    // The wallpaper and the animation flag live behind SystemParametersInfo rather than only in
    // the saved keys, so they are captured here; creating the Advanced key afterwards keeps the
    // reads in the other tests from failing.
    void SetUp() override {
        old_wallpaper_ = current_wallpaper();
        BOOL animations = TRUE;
        SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0);
        old_animations_ = animations;
        win_test::create_key(HKEY_CURRENT_USER, kAdvanced);
    }
    // SPI_SETCLIENTAREAANIMATION takes its value in the pointer argument itself, hence the cast;
    // SPIF_UPDATEINIFILE makes both restorations persist, not just change the live session.
    void TearDown() override {
        SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(old_animations_)),
                              SPIF_UPDATEINIFILE);
        SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, old_wallpaper_.data(), SPIF_UPDATEINIFILE);
    }

    // Members are constructed before SetUp runs, so each snapshot is taken before SetUp creates
    // the Advanced key, and they are destroyed only after TearDown.
    SavedKey personalize_{HKEY_CURRENT_USER, kPersonalize};
    SavedKey advanced_{HKEY_CURRENT_USER, kAdvanced};
    SavedKey search_{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Search"};
    SavedKey content_{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager"};
    SavedKey dwm_{HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM"};
    SavedKey clsid_{HKEY_CURRENT_USER, kClsid};
    SavedKey desktop_{HKEY_CURRENT_USER, L"Control Panel\\Desktop"};
    SavedKey colors_{HKEY_CURRENT_USER, L"Control Panel\\Colors"};
    std::wstring old_wallpaper_;
    BOOL old_animations_ = TRUE;
};

// Each two-state option is written 1, 0, 1, so every kind has to flip both ways; a single write of
// a value that was already stored could pass without the writer doing anything.
TEST_F(PersonalizationOnWine, EveryRegistryWriterRoundTripsThroughTheReader) {
    struct Case {
        PersonalizationOption::Kind kind;
        std::function<int(const PersonalizationSettings&)> field;
    };
    // Each case pairs a kind with a lambda that pulls the matching field out of the read settings
    // and widens it to int, so one loop can compare every kind against the written byte.
    const Case cases[] = {
        {PersonalizationOption::AppsLightTheme, [](const auto& s) { return int(s.apps_light); }},
        {PersonalizationOption::SystemLightTheme, [](const auto& s) { return int(s.system_light); }},
        {PersonalizationOption::Transparency, [](const auto& s) { return int(s.transparency); }},
        {PersonalizationOption::TaskbarAlignment, [](const auto& s) { return int(s.taskbar_centered); }},
        {PersonalizationOption::TaskbarEndTask, [](const auto& s) { return int(s.taskbar_end_task); }},
        {PersonalizationOption::ShowSecondsInClock, [](const auto& s) { return int(s.show_seconds); }},
        {PersonalizationOption::StartRecommendations, [](const auto& s) { return int(s.start_recommendations); }},
        {PersonalizationOption::LockScreenTips, [](const auto& s) { return int(s.lock_screen_tips); }},
        {PersonalizationOption::ShowFileExtensions, [](const auto& s) { return int(s.show_file_extensions); }},
        {PersonalizationOption::ShowHiddenFiles, [](const auto& s) { return int(s.show_hidden_files); }},
        {PersonalizationOption::ClassicContextMenu, [](const auto& s) { return int(s.classic_context_menu); }},
        {PersonalizationOption::AccentOnTitleBars, [](const auto& s) { return int(s.accent_on_title_bars); }},
        {PersonalizationOption::AccentOnTaskbar, [](const auto& s) { return int(s.accent_on_taskbar); }},
    };
    for (const auto& c : cases) {
        for (std::uint8_t value : {1, 0, 1}) {
            auto written = win_api::write_personalization({c.kind, value});
            ASSERT_TRUE(written) << int(c.kind) << ": " << written.error();
            auto read = win_api::read_personalization();
            ASSERT_TRUE(read) << read.error();
            EXPECT_EQ(c.field(read.value()), value) << "kind " << int(c.kind);
        }
    }
    // Four search-box modes are written in turn; the byte value is compared with the enum read
    // back, so the writer and the reader must map values to the same numbers.
    for (std::uint8_t mode : {0, 1, 2, 3}) {
        ASSERT_TRUE(win_api::write_personalization({PersonalizationOption::SearchBoxMode, mode}));
        EXPECT_EQ(static_cast<std::uint8_t>(win_api::read_personalization()->search_box_mode), mode);
    }
    // The layout loop ends on 0, leaving the default layout stored for the checks that follow.
    for (std::uint8_t layout : {1, 2, 0}) {
        ASSERT_TRUE(win_api::write_personalization({PersonalizationOption::StartLayout, layout}));
        EXPECT_EQ(static_cast<std::uint8_t>(win_api::read_personalization()->start_layout), layout);
    }
    // The inverted Explorer values as stored.
    ASSERT_TRUE(win_api::write_personalization({PersonalizationOption::ShowFileExtensions, 1}));
    // Showing extensions stores HideFileExt as 0, and hiding hidden files stores Hidden as 2, not
    // 0.
    EXPECT_EQ(stored_dword(kAdvanced, "HideFileExt"), 0u);
    ASSERT_TRUE(win_api::write_personalization({PersonalizationOption::ShowHiddenFiles, 0}));
    EXPECT_EQ(stored_dword(kAdvanced, "Hidden"), 2u);
}

// Turning the option on must create the server key with an empty default value; turning it off
// must delete the whole CLSID key, not only its subkey.
TEST_F(PersonalizationOnWine, ClassicMenuKeyIsCreatedEmptyAndRemovedWhole) {
    ASSERT_TRUE(win_api::write_personalization({PersonalizationOption::ClassicContextMenu, 1}));
    auto server = win_api::reg_open_existing(HKEY_CURRENT_USER, win_api::kClassicMenuServerKey, KEY_READ);
    ASSERT_TRUE(server) << server.error();
    EXPECT_EQ(win_api::reg_get_string(*server, ""), "");  // present and empty, not absent
    // Closes the read handle before the writer is asked to remove the key.
    server.value().reset();

    ASSERT_TRUE(win_api::write_personalization({PersonalizationOption::ClassicContextMenu, 0}));
    EXPECT_FALSE(win_api::reg_open_existing(HKEY_CURRENT_USER, win_api::kClassicMenuClsidKey, KEY_READ));
    // Removing it again, with nothing there, still succeeds.
    EXPECT_TRUE(win_api::write_personalization({PersonalizationOption::ClassicContextMenu, 0}));

    // A key holding a server path is not the classic menu; one without a default value neither.
    win_test::set_text(HKEY_CURRENT_USER, kServer, L"", L"C:\\Windows\\System32\\shell32.dll");
    // The reader reports the classic menu only when the default value exists and is empty: first a
    // server path, then no default value at all, both read as off.
    EXPECT_FALSE(win_api::read_personalization()->classic_context_menu);
    win_test::delete_value(HKEY_CURRENT_USER, kServer, L"");
    EXPECT_FALSE(win_api::read_personalization()->classic_context_menu);
}

TEST_F(PersonalizationOnWine, StoredValuesAndMissingValuesReadAsWindowsShowsThem) {
    // Removing the key and creating it empty leaves every Explorer value absent while keeping the
    // read from failing on a missing key.
    advanced_.remove();
    win_test::create_key(HKEY_CURRENT_USER, kAdvanced);
    personalize_.remove();
    // The planted values are out of range or of the wrong type: search mode 7, layout 5 and a
    // REG_QWORD for Hidden, each expected to fall back as checked below.
    win_test::set_dword(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Search", L"SearchboxTaskbarMode", 7);
    win_test::set_dword(HKEY_CURRENT_USER, kAdvanced, L"Start_Layout", 5);
    win_test::set_dword(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM", L"AccentColor", 0xFF281E0A);
    const std::uint64_t wide_value = 1;
    win_test::set_raw(HKEY_CURRENT_USER, kAdvanced, L"Hidden", REG_QWORD, &wide_value, sizeof wide_value);

    auto read = win_api::read_personalization();
    ASSERT_TRUE(read) << read.error();
    const auto& s = read.value();
    // Missing theme values read as on, an absent alignment as centered, and an absent HideFileExt
    // as extensions hidden.
    EXPECT_TRUE(s.apps_light && s.system_light && s.transparency);  // no theme key: all on
    EXPECT_TRUE(s.taskbar_centered);
    EXPECT_FALSE(s.show_file_extensions);
    EXPECT_FALSE(s.show_hidden_files);  // not a REG_DWORD
    EXPECT_EQ(s.search_box_mode, win_api::SearchBoxMode::IconAndLabel);
    EXPECT_EQ(s.start_layout, win_api::StartLayout::Default);
    // AccentColor is read with red in the low byte: 0xFF281E0A gives red 0x0A, green 0x1E, blue
    // 0x28, and the top byte is ignored.
    EXPECT_EQ(s.accent_color, (win_api::Rgb{0x0A, 0x1E, 0x28}));
    EXPECT_EQ(win_api::read_theme_settings(), (win_api::ThemeSettings{true, true, true}));
}

TEST_F(PersonalizationOnWine, MissingExplorerKeyFailsTheRead) {
    advanced_.remove();
    auto read = win_api::read_personalization();
    ASSERT_FALSE(read);
    // The error names the full key path that could not be opened.
    EXPECT_EQ(read.error(), "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced is missing");
}

TEST_F(PersonalizationOnWine, FitAndColourFallBackToTheClassicValues) {
    // Only runs where the wallpaper interface is absent, so the readers must fall back to the
    // Control Panel values.
    if (wallpaper_interface_available()) GTEST_SKIP() << "the desktop wallpaper interface answers here";
    const std::wstring desktop = L"Control Panel\\Desktop";
    // TileWallpaper set to 1 wins over any WallpaperStyle, so style 10 still reads as Tile; with
    // tiling off, style 22 reads as Span.
    win_test::set_text(HKEY_CURRENT_USER, desktop, L"TileWallpaper", L"1");
    win_test::set_text(HKEY_CURRENT_USER, desktop, L"WallpaperStyle", L"10");
    EXPECT_EQ(win_api::read_wallpaper_fit(), win_api::WallpaperFit::Tile);
    win_test::set_text(HKEY_CURRENT_USER, desktop, L"TileWallpaper", L"0");
    win_test::set_text(HKEY_CURRENT_USER, desktop, L"WallpaperStyle", L"22");
    EXPECT_EQ(win_api::read_wallpaper_fit(), win_api::WallpaperFit::Span);

    win_test::set_text(HKEY_CURRENT_USER, L"Control Panel\\Colors", L"Background", L"0 99 177");
    EXPECT_EQ(win_api::read_background_color(), (win_api::Rgb{0, 99, 177}));
    // One component above 255 makes the whole colour read as black rather than clamping only that
    // channel.
    win_test::set_text(HKEY_CURRENT_USER, L"Control Panel\\Colors", L"Background", L"0 99 300");
    EXPECT_EQ(win_api::read_background_color(), (win_api::Rgb{0, 0, 0}));

    auto read = win_api::read_personalization();
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->wallpaper_fit, win_api::WallpaperFit::Span);
    // Without the interface the full read still succeeds, with the fit from the registry and no
    // monitors listed.
    EXPECT_TRUE(read->monitors.empty());
}

TEST_F(PersonalizationOnWine, SystemParameterOptionsRoundTrip) {
    // Animations go through SystemParametersInfo; TearDown puts the original state back.
    for (std::uint8_t on : {0, 1}) {
        auto written = win_api::write_personalization({PersonalizationOption::Animations, on});
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(win_api::read_personalization()->animations, on == 1);
    }
    // Auto-hide: either Windows takes the state, or the writer says that it did not.
    const bool before = win_api::read_personalization()->taskbar_auto_hide;
    // Writes the opposite of the current auto-hide state and, when Windows accepts it, writes the
    // original state back, since TearDown does not restore this one.
    auto hidden = win_api::write_personalization({PersonalizationOption::TaskbarAutoHide, std::uint8_t(!before)});
    if (hidden) {
        EXPECT_EQ(win_api::read_personalization()->taskbar_auto_hide, !before);
        EXPECT_TRUE(win_api::write_personalization({PersonalizationOption::TaskbarAutoHide, std::uint8_t(before)}));
    } else {
        EXPECT_EQ(hidden.error(), "Windows did not change the taskbar auto-hide state");
    }
}

TEST_F(PersonalizationOnWine, SolidBackgroundNeedsTheWallpaperInterface) {
    // The solid background carries its colour as three further bytes after the kind.
    auto written = win_api::write_personalization({PersonalizationOption::SolidBackground, 30, 34, 40});
    if (wallpaper_interface_available()) {
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(win_api::read_background_color(), (win_api::Rgb{30, 34, 40}));
    } else {
        ASSERT_FALSE(written);
        EXPECT_FALSE(written.error().empty());
    }
    // A kind value outside the handled options makes the writer fail.
    EXPECT_FALSE(win_api::write_personalization({static_cast<PersonalizationOption::Kind>(18), 0}));
}

class WallpaperSetterOnWine : public PersonalizationOnWine {
protected:
    // The folder name is fixed, so anything left by an earlier run is removed before the folder
    // and its sub folder are created again.
    void SetUp() override {
        PersonalizationOnWine::SetUp();
        folder_ = fs::temp_directory_path() / L"qv-wallpaper-setter";
        fs::remove_all(folder_);
        fs::create_directories(folder_ / L"sub");
        image_ = folder_ / L"pic.bmp";
        // A 1x1 24-bit bitmap.
        const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                     0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 255, 0, 0, 0};
        // Written in binary mode so the bitmap bytes are stored unaltered.
        std::ofstream(image_, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    }
    void TearDown() override {
        PersonalizationOnWine::TearDown();
        fs::remove_all(folder_);
    }
    // The setter takes narrow paths, so the image path is converted the same way as the registry
    // paths.
    std::string image_text() const { return win_api::wide_to_string(image_.c_str(), image_.native().size()); }

    fs::path folder_;
    fs::path image_;
};

TEST_F(WallpaperSetterOnWine, RefusesMissingFilesFoldersAndEmptyMonitors) {
    const std::string folder = win_api::wide_to_string(folder_.c_str(), folder_.native().size());
    // The folder itself, a missing file and a name with an embedded null, kept by giving the
    // length 8, are all refused with one message that repeats the given text.
    for (const std::string& bad : {folder, folder + "\\missing.jpg", std::string("pic\0.bmp", 8)}) {
        auto set = win_api::set_wallpaper(std::nullopt, bad, win_api::WallpaperFit::Fill);
        ASSERT_FALSE(set);
        EXPECT_EQ(set.error(), "Wallpaper file does not exist: " + bad);
    }
    // An empty monitor string is not the same as nullopt, which means every monitor; it is refused
    // with its own message.
    auto empty_monitor = win_api::set_wallpaper(std::string(), image_text(), win_api::WallpaperFit::Fill);
    ASSERT_FALSE(empty_monitor);
    EXPECT_EQ(empty_monitor.error(), "Invalid wallpaper monitor path");
}

TEST_F(WallpaperSetterOnWine, AllMonitorsFallBackToTheClassicValues) {
    if (wallpaper_interface_available()) GTEST_SKIP() << "the desktop wallpaper interface answers here";
    struct Case {
        win_api::WallpaperFit fit;
        const char* style;
        const char* tile;
    };
    // Span must store style 22 with tiling off, Tile must store style 0 with tiling on, and each
    // must read back as the same fit.
    for (const Case& c : {Case{win_api::WallpaperFit::Span, "22", "0"}, Case{win_api::WallpaperFit::Tile, "0", "1"}}) {
        auto set = win_api::set_wallpaper(std::nullopt, image_text(), c.fit);
        ASSERT_TRUE(set) << set.error();
        EXPECT_EQ(stored_text("Control Panel\\Desktop", "WallpaperStyle"), c.style);
        EXPECT_EQ(stored_text("Control Panel\\Desktop", "TileWallpaper"), c.tile);
        EXPECT_EQ(current_wallpaper(), image_.native());
        EXPECT_EQ(win_api::read_wallpaper_fit(), c.fit);
    }
    // A relative path is made absolute against the current folder.
    const fs::path previous = fs::current_path();
    // The working folder is restored before the ASSERT, so a failure cannot leave later tests
    // running from the scratch folder.
    fs::current_path(folder_);
    auto relative = win_api::set_wallpaper(std::nullopt, "pic.bmp", win_api::WallpaperFit::Fill);
    fs::current_path(previous);
    ASSERT_TRUE(relative) << relative.error();
    EXPECT_EQ(current_wallpaper(), image_.native());
}

TEST_F(WallpaperSetterOnWine, OneMonitorWithoutTheInterfaceWritesNothing) {
    if (wallpaper_interface_available()) GTEST_SKIP() << "the desktop wallpaper interface answers here";
    // Style 6 is planted first, so the unchanged value after the refusal shows the setter wrote
    // nothing.
    win_test::set_text(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WallpaperStyle", L"6");
    auto set = win_api::set_wallpaper(std::string("\\\\?\\DISPLAY#Test#1"), image_text(), win_api::WallpaperFit::Span);
    ASSERT_FALSE(set);
    EXPECT_FALSE(set.error().empty());
    EXPECT_EQ(stored_text("Control Panel\\Desktop", "WallpaperStyle"), "6");
}

// Builds a fake Windows folder with files in the plain, 4K and theme wallpaper folders, plus wrong
// extensions, a name that is only an extension and a file directly under Web.
TEST(BuiltinWallpapersOnWine, WalksBothWebFoldersOfAFixtureWindowsFolder) {
    const fs::path windows = fs::temp_directory_path() / L"qv-fixture-windows";
    fs::remove_all(windows);
    const fs::path plain = windows / L"Web\\Wallpaper\\Windows";
    const fs::path sized = windows / L"Web\\4K\\Wallpaper\\Windows";
    const fs::path theme = windows / L"Web\\Wallpaper\\Theme\\Deeper";
    for (const auto& dir : {plain, sized, theme}) fs::create_directories(dir);
    for (const fs::path& file : {plain / L"img0.jpg", sized / L"img0_1920x1200.jpg", sized / L"img0_3840x2160.jpg",
                                 sized / L"img7_1024x768.png", sized / L"img7_800x600.png", plain / L"IMG5.JPG",
                                 plain / L"img6.gif", plain / L"img8.jpg.txt", theme / L"img_x1080.bmp",
                                 theme / L".jpg", windows / L"Web\\img9.jpg"}) {
        // Each file holds one character; none of them is a real image.
        std::ofstream(file) << "x";
    }
    auto found = win_api::list_wallpapers_under(windows.native());
    auto text = [](const fs::path& p) { return win_api::wide_to_string(p.c_str(), p.native().size()); };
    // The expected vector fixes both order and selection: from the 4K folder only
    // img7_1024x768.png remains, and the gif, the .txt file, the bare ".jpg" and Web\img9.jpg are
    // left out.
    EXPECT_EQ(found, (std::vector<std::string>{text(plain / L"IMG5.JPG"), text(plain / L"img0.jpg"),
                                               text(theme / L"img_x1080.bmp"), text(sized / L"img7_1024x768.png")}));
    fs::remove_all(windows);

    // A Windows folder without "Web" folders has no built-in wallpapers.
    EXPECT_TRUE(win_api::list_wallpapers_under(L"C:\\no-such-windows").empty());
}

}  // namespace
