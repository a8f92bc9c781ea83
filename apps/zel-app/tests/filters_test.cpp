// The list filters: the text test every list narrows with and the three lists that add chips.
#include <gtest/gtest.h>

#include "zel_app/app.h"
#include "zel_app/kit/filters.h"

using namespace zel_app;

TEST(ListFilters, MatchesQueryLowerCasesTheTextWithFullUnicodeRules) {
    struct Case {
        const char* query;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"", "", true},
        {"", "anything", true},
        {"wi", "Windows Update", true},
        {"dows up", "Windows Update", true},       // inside words, across the space
        {"windows  update", "Windows Update", false},  // two spaces are not one
        {"update windows", "Windows Update", false},   // the order counts
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89 settings", true},  // "été" in "ÉTÉ"
        {"ss", "Stra\xC3\x9F" "e", false},                          // ß lower-cases to itself
        {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", true},
        {"\xCE\xBF\xCF\x82", "\xCE\x9F\xCE\xA3", true},  // a final capital sigma becomes ς
        {"i\xCC\x87", "\xC4\xB0stanbul", true},          // İ lower-cases to i and a combining dot
        {"k", "\xE2\x84\xAA", true},                     // the Kelvin sign lower-cases to k
        {"MIXED", "mixed", false},                       // the query is taken as given
    };
    for (const Case& c : cases) EXPECT_EQ(matches_query(c.query, c.text), c.match) << c.query << " in " << c.text;
}

TEST(ListFilters, QueryIsTrimmedAndLowerCasedOnce) {
    App app;
    app.list_query = " \xE2\x80\x83Sp\xC3\x89" "cial ";  // an em space before, a space after
    EXPECT_EQ(lowered_list_query(app), "sp\xC3\xA9" "cial");
}

TEST(ListFilters, ProcessesBelongToTheirGroupAndMatchAnyOfTheirNames) {
    win_api::ProcessEntry host;
    host.name = "svchost.exe";
    host.display_name = "Service Host";
    host.image_path = "C:\\Windows\\System32\\svchost.exe";
    host.services = {"Dnscache", "WinHttpAutoProxySvc"};
    host.group = win_api::ProcessGroup::WindowsServices;
    auto services = [&](std::string q) { return process_filter(win_api::ProcessGroup::WindowsServices, q)(host); };
    EXPECT_TRUE(services(""));
    EXPECT_TRUE(services("svchost"));
    EXPECT_TRUE(services("service h"));
    EXPECT_TRUE(services("system32"));
    EXPECT_TRUE(services("proxysvc"));  // only a hosted service matches
    EXPECT_FALSE(services("spooler"));
    EXPECT_FALSE(process_filter(win_api::ProcessGroup::WindowsCore, "proxysvc")(host));
}

TEST(ListFilters, InstalledAppChipsAreExactAndTheQuerySearchesNameAndPublisher) {
    auto app_of = [](std::string name, std::string publisher, win_api::AppKind kind) {
        win_api::InstalledApp app;
        app.display_name = std::move(name);
        app.publisher = std::move(publisher);
        app.kind = kind;
        return app;
    };
    win_api::InstalledApp win32 = app_of("Editor", "Contoso", win_api::AppKind::Win32);
    win_api::InstalledApp package = app_of("Photos", "Fabrikam", win_api::AppKind::Msix);
    struct Case {
        const char* filter;
        const char* query;
        bool win32, package;
    };
    const Case cases[] = {
        {"All", "", true, true},
        {"Win32", "", true, false},
        {"MSIX", "", false, true},
        {"MSIX", "contoso", false, false},  // the publisher matches, the kind does not
        {"All", "fabri", false, true},
        {"All", "edit", true, false},
        {"msix", "", false, false},  // chips compare exactly
        {"all", "", false, false},
    };
    for (const Case& c : cases) {
        App app;
        app.list_filter = c.filter;
        auto filter = installed_app_filter(app, c.query);
        EXPECT_EQ(filter(win32), c.win32) << c.filter << " / " << c.query;
        EXPECT_EQ(filter(package), c.package) << c.filter << " / " << c.query;
    }
}

TEST(ListFilters, ServiceChipsCompareStatesIgnoringAsciiCase) {
    win_api::ServiceInfo spooler{"Spooler", "Print Spooler", "Running", "Automatic", false};
    struct Case {
        const char* filter;
        const char* query;
        bool shown;
    };
    const Case cases[] = {
        {"All", "", true},        {"Running", "", true},   {"running", "", true},  {"RUNNING", "spool", true},
        {"Stopped", "", false},   {"Run", "", false},      {"all", "", false},     {"All", "print sp", true},
        {"All", "automatic", false},  // the start type is not searched
    };
    for (const Case& c : cases) {
        App app;
        app.list_filter = c.filter;
        EXPECT_EQ(service_filter(app, c.query)(spooler), c.shown) << c.filter << " / " << c.query;
    }
}
