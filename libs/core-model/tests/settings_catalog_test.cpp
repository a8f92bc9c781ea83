/*
 * Pins down the settings catalogue from build_settings_catalog: its size, the positions of its id
 * groups, unique ids and titles, which optional fields each id family carries, the admin flags and
 * the exact text of chosen entries. It also checks the Section names and descriptions, the
 * windows_links table and privacy_capability_description lookups. the_catalog builds the catalogue
 * once and every test shares it. entry finds an entry by id, and ids_in slices ids by position.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core_model/privacy_text.h"
#include "core_model/section.h"
#include "core_model/settings_catalog.h"
#include "core_model/windows_links.h"

using namespace core_model;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const std::vector<SettingEntry>& the_catalog() {
    // A function-local static, built on the first call and reused afterwards; it is const, so no
    // test can change what another test sees.
    static const std::vector<SettingEntry> catalog = build_settings_catalog();
    return catalog;
}

const SettingEntry& entry(const std::string& id) {
    const auto& catalog = the_catalog();
    const auto it = std::find_if(catalog.begin(), catalog.end(), [&](const SettingEntry& e) { return e.id == id; });
    // Throwing rather than returning end turns a missing id into a test failure that names the id,
    // instead of dereferencing the end iterator.
    if (it == catalog.end()) throw std::runtime_error("no entry " + id);
    return *it;
}

std::vector<std::string> ids_in(std::size_t first, std::size_t count) {
    std::vector<std::string> ids;
    // at() throws when the slice runs past the catalogue's end, so a shorter catalogue fails the
    // test instead of reading out of range.
    for (std::size_t i = first; i < first + count; ++i) ids.push_back(the_catalog().at(i).id);
    return ids;
}

}  // namespace

TEST(Section, NamesAndDescriptionsByValue) {
    ASSERT_EQ(kAllSections.size(), 17u);
    // Each section's numeric value equals its position, so kAllSections lists the sections in
    // value order with no gaps.
    for (std::size_t i = 0; i < kAllSections.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(kAllSections[i]), i);
    EXPECT_EQ(section_variant_name(Section::FirewallTasks), "FirewallTasks");
    EXPECT_EQ(section_display_name(Section::FirewallTasks), "Firewall & Admin");
    EXPECT_EQ(section_display_name(Section::Behavior), "System & Gaming");
    EXPECT_EQ(section_display_name(Section::TimeUpdates), "Time & Updates");
    EXPECT_EQ(section_variant_name(Section::History), "History");
    EXPECT_EQ(section_description(Section::WindowsLinks), "Direct links to OS-locked settings and Windows specialist tools");
    EXPECT_EQ(section_description(Section::Accessibility),
              "Text size, mouse pointer size, always-visible scrollbars, mono audio, Sticky/Filter/Toggle keys, and "
              "vision tools");
}

TEST(SettingsCatalog, GroupsInOrderWithUniqueIdsAndTitles) {
    const auto& catalog = the_catalog();
    // Positions traced below: 0 is network.wifi and 37 is history.undo. 38..45 hold eight privacy
    // capabilities and 46..62 one panel per section (17). 63..80 hold 18 streamline tweaks and
    // 81..106 hold 26 links. 81 + 26 = 107, so the links close the catalogue.
    ASSERT_EQ(catalog.size(), 107u);
    const auto all_start_with = [](const std::vector<std::string>& ids, const std::string& prefix) {
        return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return id.starts_with(prefix); });
    };
    EXPECT_EQ(catalog.front().id, "network.wifi");
    EXPECT_EQ(catalog[37].id, "history.undo");
    EXPECT_THAT(ids_in(38, 8),
                ElementsAre("privacy.activity", "privacy.webcam", "privacy.microphone", "privacy.location",
                            "privacy.systemAIModels", "privacy.broadFileSystemAccess", "privacy.appDiagnostics",
                            "privacy.graphicsCaptureProgrammatic"));
    std::vector<std::string> panels;
    // Panel ids come from section_variant_name in kAllSections order, e.g. "panel.FirewallTasks".
    for (Section s : kAllSections) panels.push_back("panel." + std::string(section_variant_name(s)));
    EXPECT_THAT(ids_in(46, 17), ElementsAreArray(panels));
    EXPECT_THAT(ids_in(63, 18),
                ElementsAre("streamline.tweak.advertising_id", "streamline.tweak.tailored_experiences",
                            "streamline.tweak.start_recommendations", "streamline.tweak.settings_suggested_content",
                            "streamline.tweak.welcome_experience_tips", "streamline.tweak.lock_screen_fun_facts",
                            "streamline.tweak.website_language_opt_out", "streamline.tweak.feedback_never",
                            "streamline.tweak.diagnostic_data_required", "streamline.tweak.ceip_consolidator_task",
                            "streamline.tweak.ceip_usb_task", "streamline.tweak.search_highlights",
                            "streamline.tweak.widgets_policy", "streamline.tweak.manual_offline_maps",
                            "streamline.tweak.disable_wmp_network_sharing", "streamline.tweak.disable_retail_demo",
                            "streamline.tweak.disable_fax_service", "streamline.tweak.disable_print_spooler"));
    // Checks only the prefix; the exact link ids and their order are checked against windows_links
    // below.
    EXPECT_TRUE(all_start_with(ids_in(81, 26), "link."));

    std::set<std::string> ids, titles;
    for (const SettingEntry& e : catalog) {
        // set::insert reports false in second when the value is already present, so each duplicate
        // id or title fails once, named in the message.
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_TRUE(titles.insert(e.title).second) << e.title;
    }
}

TEST(SettingsCatalog, OptionalFieldsBelongToTheirFamilies) {
    for (const SettingEntry& e : the_catalog()) {
        const bool is_link = e.id.starts_with("link.");
        // Every privacy. id except privacy.consent must carry a capability, and no other id may.
        const bool is_capability = e.id.starts_with("privacy.") && e.id != "privacy.consent";
        // An external target is present exactly on link. entries.
        EXPECT_EQ(e.external_target.has_value(), is_link) << e.id;
        EXPECT_EQ(e.privacy_capability.has_value(), is_capability) << e.id;
        if (is_link) {
            EXPECT_EQ(e.section, Section::WindowsLinks) << e.id;
        }
        // Panel entries carry no keywords except panel.Overview, whose keywords are checked in the
        // exact-entries test.
        if (e.id.starts_with("panel.") && e.id != "panel.Overview") {
            EXPECT_TRUE(e.keywords.empty()) << e.id;
        }
    }
    std::vector<std::string> taskbar;
    for (const SettingEntry& e : the_catalog()) {
        // group_key is optional; comparing it with a string is true only when it holds that
        // string, so entries without a group are skipped.
        if (e.group_key == "taskbar") taskbar.push_back(e.id);
    }
    EXPECT_THAT(taskbar, ElementsAre("personalize.launcher", "personalize.taskbar"));
    for (const char* id : {"display.resolution", "audio.devices", "power.plans", "services.scm", "accessibility.all",
                           "privacy.consent", "privacy.webcam", "time.region", "time.updates", "history.undo"}) {
        // These entries, spread over several families, must have no group at all, not just a
        // different one.
        EXPECT_FALSE(entry(id).group_key.has_value()) << id;
    }
}

TEST(SettingsCatalog, AdminFlags) {
    std::vector<std::string> admin;
    for (const SettingEntry& e : the_catalog()) {
        // Collected in catalogue order, so ElementsAre fixes both which entries need admin and
        // their order.
        if (e.requires_admin) admin.push_back(e.id);
    }
    EXPECT_THAT(admin,
                ElementsAre("network.adapters", "services.scm", "firewall.profiles", "firewall.tasks",
                            "firewall.diagnostics", "behavior.developer", "streamline.tweak.diagnostic_data_required",
                            "streamline.tweak.ceip_consolidator_task", "streamline.tweak.ceip_usb_task",
                            "streamline.tweak.search_highlights", "streamline.tweak.widgets_policy",
                            "streamline.tweak.manual_offline_maps", "streamline.tweak.disable_wmp_network_sharing",
                            "streamline.tweak.disable_retail_demo", "streamline.tweak.disable_fax_service",
                            "streamline.tweak.disable_print_spooler"));
}

TEST(SettingsCatalog, ExactEntriesOfEachGroup) {
    // Compared with == below, so every field must match, including the absent external target and
    // privacy capability.
    SettingEntry wifi = new_setting_entry(
        "network.wifi", "Wi-Fi, Saved Passwords & Wireless Networks",
        "View current Wi-Fi, scan, connect, disconnect, reveal password, or forget profile", Section::Network, "wifi",
        {"wifi", "wi-fi", "wireless", "wlan", "ssid", "internet", "connect", "signal", "wifi password", "forget wifi"},
        false);
    EXPECT_EQ(entry("network.wifi"), wifi);
    // Keywords may also come from a list built at run time.
    const std::vector<std::string> wifi_keywords(wifi.keywords.begin(), wifi.keywords.end());
    // The group key as a std::string and the keywords as a vector must build an entry equal to the
    // one built from literals.
    EXPECT_EQ(new_setting_entry(wifi.id, wifi.title, wifi.description, Section::Network, std::string("wifi"),
                                wifi_keywords, false),
              wifi);

    const SettingEntry& streamline_running = entry("streamline.running");
    EXPECT_EQ(streamline_running.title, "Streamline: What's Running (svchost & Processes)");
    EXPECT_EQ(streamline_running.group_key, "running");
    EXPECT_EQ(streamline_running.section, Section::Streamline);

    const SettingEntry& developer = entry("behavior.developer");
    EXPECT_EQ(developer.description,
              "Enable Developer Mode, Win32 Long Paths (>260 chars), Sudo for Windows, Optional Features");
    EXPECT_THAT(developer.keywords,
                ElementsAre("developer", "developer mode", "long paths", "sudo", "optional features", "wsl"));

    const SettingEntry& ai = entry("privacy.systemAIModels");
    // The optional equals the string only when it holds exactly that name, in its original mixed
    // case.
    EXPECT_EQ(ai.privacy_capability, "systemAIModels");
    EXPECT_EQ(ai.title, "Privacy: System AI Models");
    // For this capability entry, the keywords are the lower-cased capability name, the lower-cased
    // title and "privacy".
    EXPECT_THAT(ai.keywords, ElementsAre("systemaimodels", "privacy: system ai models", "privacy"));
    EXPECT_EQ(ai.description, "Allows apps to invoke on-device Windows AI / local generative models.");
    EXPECT_EQ(ai.section, Section::Privacy);

    const SettingEntry& overview = entry("panel.Overview");
    EXPECT_EQ(overview.title, "Quorvane Control Panel");
    EXPECT_THAT(overview.keywords, ElementsAre("quorvane", "control panel", "overview"));
    EXPECT_EQ(entry("panel.Audio").title, "Sound");
    EXPECT_EQ(entry("panel.History").title, "Undo History");
    EXPECT_EQ(entry("panel.FirewallTasks").section, Section::FirewallTasks);

    const SettingEntry& feedback = entry("streamline.tweak.feedback_never");
    EXPECT_EQ(feedback.title, "Set Windows feedback prompts to Never");
    // Keywords keep the case they were written in, as "Diagnostics & feedback" shows.
    EXPECT_THAT(feedback.keywords, ElementsAre("Diagnostics & feedback", "feedback_never"));
    EXPECT_EQ(feedback.group_key, "tuneup");
    // Within the tuneup group, this tweak needs no admin, unlike the tweaks from
    // diagnostic_data_required onward in the admin list.
    EXPECT_FALSE(feedback.requires_admin);

    const SettingEntry& defender = entry("link.defender");
    EXPECT_EQ(defender.description,
              "Opens in Windows \xE2\x80\x94 Tamper Protection blocks third-party writes to Defender settings.");
    EXPECT_EQ(defender.external_target, "windowsdefender://threat/");
    EXPECT_THAT(defender.keywords, ElementsAre("defender", "antivirus", "security", "tamper", "malware"));
    EXPECT_EQ(entry("link.uac").external_target, "UserAccountControlSettings.exe");
}

TEST(WindowsLinks, TableOrderCategoriesAndTargets) {
    const std::vector<WindowsLink> links = windows_links();
    // 26 rows, the same count as the link. entries at the end of the catalogue.
    ASSERT_EQ(links.size(), 26u);
    std::set<std::string_view> ids;
    std::vector<std::string_view> categories;  // in order of first appearance
    for (const WindowsLink& link : links) {
        EXPECT_TRUE(ids.insert(link.id).second);
        // A new category starts whenever a row's category differs from the previous row's. The
        // find then checks that it was not seen before, so each category forms one contiguous run.
        if (categories.empty() || categories.back() != link.category) {
            // Rows of one category are adjacent: a category never reappears.
            EXPECT_EQ(std::find(categories.begin(), categories.end(), link.category), categories.end()) << link.id;
            categories.push_back(link.category);
        }
    }
    EXPECT_THAT(categories,
                ElementsAre("Security (Tamper Protected)", "Identity (TPM / NGC Protected)",
                            "Shell (UCPD Kernel Driver Protected)", "Account & Licensing", "Security & Recovery",
                            "Servicing", "Personalization (System Managed)", "Display (System Managed)",
                            "Devices & Wireless", "Legacy Specialist Tool"));
    // Fixed indexes pin rows 1, 20 and 22 and the last row, so reordering the table fails here.
    EXPECT_EQ(links[1].target, "windowsdefender://coreisolation/");
    EXPECT_EQ(links[22].id, "link.joycpl");
    EXPECT_EQ(links[22].target, "joy.cpl");
    EXPECT_THAT(links[20].keywords, ElementsAre("tpm", "trusted platform module", "tpm 2.0"));
    EXPECT_EQ(links.back().reason, "Full hardware driver tree and driver rollback wizard.");
}

TEST(PrivacyText, LooksUpTrimmedAsciiLowerCaseNames) {
    const std::string_view camera = "Allows apps to capture video and photos using your cameras.";
    const std::string_view fallback =
        "Controls whether Windows apps are allowed to access this system capability for your user account.";
    struct Case {
        std::string_view name;
        std::string_view sentence;
    };
    // The cases cover trimming of ASCII and Unicode white space, ASCII case folding, and exact
    // matches of names that contain dots. They also cover the fallback for unknown, empty, blank
    // or non-ASCII names and for names with inner spaces.
    const Case cases[] = {
        {"Webcam", camera},
        {" webcam ", camera},
        {"\xE2\x80\x83WEBCAM\t", camera},  // em space: Unicode white space
        {"web cam", fallback},
        {"broadFileSystemAccess",
         "Lets packaged Windows apps access all files and folders you have permission to read across your drives, "
         "outside their sandbox."},
        {"graphicsCaptureProgrammatic",
         "Allows apps to capture screenshots or record windows programmatically without showing a system picker."},
        {"sensors.custom", "Allows apps to read data from custom hardware sensors attached to your PC."},
        {"sensorscustom", fallback},
        {"", fallback},
        {" \t ", fallback},
        {"w\xC3\xA9" "bcam", fallback},  // non-ASCII letter never folds into a match
        {"WEBCAM\xC3\xA9", fallback},
    };
    // Any name that matches no capability gets the generic fallback sentence rather than an empty
    // one.
    for (const Case& c : cases) EXPECT_EQ(privacy_capability_description(c.name), c.sentence) << c.name;
}
