#include <gtest/gtest.h>

#include "core_model/protected_lists.h"

using namespace core_model;

TEST(ProtectedLists, Services) {
    struct Case {
        std::string_view name;
        bool protected_;
    };
    const Case cases[] = {
        {" WinDefend ", true},        {"windefend2", false},        {"CoreMessagingRegistrar", true},
        {"RpcSs", true},              {"lsm", true},                {"Spooler", false},
        {"Windows Defender", false},  {"", false},                  {"dhcpx", false},
        {"\xE2\x84\xAA" "eyIso", false},  // KELVIN SIGN is upper case already: not "K"
        {"W\xC4\xB1nDefend", true},         // dotless i upper-cases to "I", as Windows compares
        {"\xC5\xBF" "amSs", true},          // long s upper-cases to "S"
        {"W\xEF\xBD\x89nDefend", false},    // full-width i is another name
    };
    for (const Case& c : cases) EXPECT_EQ(is_protected_service(c.name), c.protected_) << c.name;
}

TEST(ProtectedLists, Devices) {
    struct Case {
        std::string_view id;
        std::string_view class_name;
        bool critical;
    };
    const Case cases[] = {
        {"acpi\\pnp0a08\\0", "", true},
        {"ACPI", "", false},  // the prefix without its backslash
        {"USB\\ROOT_HUB30\\4&1", "", true},
        {" root\\volmgr\\0000", "", true},
        {"HTREE\\ROOT\\0", "", true},
        {"PCI\\VEN_8086&DEV_1234", " DiSpLaY ", true},
        {"PCI\\VEN_8086&DEV_1234", "", false},
        {"HID\\VID_046D", "HIDClass", true},
        {"HID\\VID_046D", "HIDClassic", false},
        {"BTHENUM\\{0000}", "Bluetooth", false},
        {"", "", false},
        {"USB\\ROOT_HU", "", false},  // shorter than the prefix
        {"ACPI\\", "", true},
        {"PCI\\VEN_1", "\xE2\x84\xAA" "eyboard", false},  // KELVIN SIGN is not "k"
    };
    for (const Case& c : cases) EXPECT_EQ(is_critical_device(c.id, c.class_name), c.critical) << c.id << " " << c.class_name;
}

TEST(ProtectedLists, EnvironmentVariables) {
    struct Case {
        std::string_view name;
        bool deleting;
        bool protected_;
    };
    const Case cases[] = {
        {"path", false, false}, {"Path", true, true},      {"PATH", true, true},
        {"PATHEXT", false, true}, {"pathext", true, true}, {"temp", false, true},
        {"Temp", true, true},   {"ComSpec", false, true},  {"CommonProgramFiles(x86)", false, true},
        {"DOTNET_STARTUP_HOOKS", false, true}, {"windir", true, true},
        {" TEMP", false, false},  // compared as passed; the caller trims
        {"MY_TOOL_HOME", true, false}, {"TEMPDIR", false, false},
        // Windows matches value names by each character's simple upper case: long s is "S",
        // dotless i is "I". Full-width and zero-width look-alikes are other names to it.
        {"\xC5\xBFystemRoot", false, true},
        {"w\xC4\xB1nd\xC4\xB1r", false, true},
        {"pat\xC4\xA5", true, false},             // h with circumflex has no plain "H" upper case
        {"\xC5\xBF" "ystemdrive", true, true},
        {"\xEF\xBC\xB7INDIR", false, false},      // full-width W
        {"WIN\xE2\x80\x8B" "DIR", false, false},  // zero-width space inside
        {"TEMP\xE2\x80\x8B", true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_protected_env_var(c.name, c.deleting), c.protected_) << c.name;
}
