// The real programs end to end: a temporary folder holding zel-helper.exe and the stand-in as
// zel-app.exe, the elevation client starting the helper (under Wine "runas" is a plain start),
// and hand-made requests for the helper's refusals.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/admin_wire.h"
#include "core_model/text.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"
#include "wine_paths.h"

namespace {

struct Outcome {
    std::uint32_t exit_code = 0;
    std::string out;
    std::string err;
};

class ElevationRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = win_api::wide_to_string(temp, wcslen(temp)) + "qv-elevation-" + std::to_string(GetCurrentProcessId()) + "\\";
        folder_ = root_ + "app\\";
        elsewhere_ = root_ + "elsewhere\\";
        for (const std::string& dir : {root_, folder_, elsewhere_}) CreateDirectoryW(win_api::to_wide(dir).c_str(), nullptr);
        copy(windows_path(QV_HELPER_EXE), folder_ + "zel-helper.exe");
        copy(windows_path(QV_STANDIN_EXE), folder_ + "zel-app.exe");
        copy(windows_path(QV_STANDIN_EXE), folder_ + "other.exe");
        copy(windows_path(QV_STANDIN_EXE), elsewhere_ + "zel-app.exe");
    }
    static void TearDownTestSuite() {
        for (const char* f : {"app\\zel-helper.exe", "app\\zel-app.exe", "app\\other.exe", "elsewhere\\zel-app.exe",
                              "app\\request.bin"})
            DeleteFileW(win_api::to_wide(root_ + f).c_str());
        RemoveDirectoryW(win_api::to_wide(folder_).c_str());
        RemoveDirectoryW(win_api::to_wide(elsewhere_).c_str());
        RemoveDirectoryW(win_api::to_wide(root_).c_str());
    }
    static void copy(const std::string& from, const std::string& to) {
        ASSERT_TRUE(CopyFileW(win_api::to_wide(from).c_str(), win_api::to_wide(to).c_str(), FALSE)) << from << " -> " << to;
    }

    static Outcome run(const std::string& program, const std::vector<std::string>& args) {
        auto r = win_api::run_program(program, args, std::chrono::seconds(60));
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
        if (!r.ok()) return {};
        return {r->exit_code, r->standard_output, r->standard_error};
    }
    static std::string client(const core_model::AdminCommand& command, const std::string& exe = "zel-app.exe") {
        return run(folder_ + exe, {"run", core_model::serialize_admin_command(command)}).out;
    }
    static Outcome raw(const std::string& request, std::vector<std::string> extra = {},
                       const std::string& exe = folder_ + "zel-app.exe") {
        const std::string file = folder_ + "request.bin";
        std::ofstream(file, std::ios::binary) << request;
        std::vector<std::string> args{"raw", file};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(exe, args);
    }
    static std::string done(bool ok, const std::string& message) {
        return "EVENT " +
               core_model::serialize_admin_event(core_model::AdminEvent(
                   core_model::AdminEvent::Done{core_model::AdminResponse{ok, message, false}})) +
               "\n";
    }

    static inline std::string root_, folder_, elsewhere_;
};

TEST_F(ElevationRoad, PingAndDnsFlushGetOneDone) {
    using C = core_model::AdminCommand;
    EXPECT_EQ(client(C::Ping{}), "RESPONSE 1 1 Pong\n");
    EXPECT_EQ(client(C::FlushDnsCache{}), "RESPONSE 1 1 DNS resolver cache flushed\n");
}

TEST_F(ElevationRoad, OnlyZelAppFromTheHelpersFolderIsServed) {
    // Another program in the same folder: the helper refuses before creating its pipe.
    EXPECT_EQ(client(core_model::AdminCommand(core_model::AdminCommand::Ping{}), "other.exe"),
              "ERROR Admin helper exited before connecting (exit code 1)\n");
    // zel-app.exe from another folder.
    Outcome foreign = raw("\"Ping\"", {"--helper", folder_ + "zel-helper.exe"}, elsewhere_ + "zel-app.exe");
    EXPECT_EQ(foreign.out, "EXIT 1\n");
    EXPECT_EQ(foreign.err, "Admin helper may only be invoked by Quorvane\n");
    // This test program, naming its own process id.
    const std::string name = "\\\\.\\pipe\\QuorvaneAdmin_" + std::to_string(GetCurrentProcessId()) + "_" +
                             std::string(32, 'a');
    Outcome direct = run(folder_ + "zel-helper.exe", {"--pipe", name});
    EXPECT_EQ(direct.exit_code, 1u);
    EXPECT_EQ(direct.err, "Admin helper may only be invoked by Quorvane\n");
    EXPECT_EQ(direct.out, "");
}

TEST_F(ElevationRoad, CommandLineAndPipeNameRefusals) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{}, "Expected --pipe <pipe_name>\n"},
        {{"--PIPE", "x"}, "Expected --pipe <pipe_name>\n"},
        {{"--pipe", "\\\\.\\pipe\\Other_1_" + std::string(32, 'a')}, "Invalid pipe name\n"},
        {{"--pipe", "\\\\.\\pipe\\QuorvaneAdmin_4294967296_" + std::string(32, 'a')}, "Invalid caller process ID\n"},
    };
    for (const Case& c : cases) {
        Outcome o = run(folder_ + "zel-helper.exe", c.args);
        EXPECT_EQ(o.exit_code, 1u);
        EXPECT_EQ(o.err, c.err);
    }
}

TEST_F(ElevationRoad, SecondInstanceOfThePipeNameIsRefused) {
    // The name is taken already: the helper stops with the Windows error text, no pipe, no event.
    Outcome squatted = raw("\"Ping\"", {"--squat"});
    EXPECT_EQ(squatted.out, "EXIT 1\n");
    ASSERT_GE(squatted.err.size(), 2u);
    EXPECT_EQ(squatted.err.substr(squatted.err.size() - 2), ")\n") << squatted.err;
    // The helper's pipe is up: no second server end can be opened beside it.
    Outcome second = raw("\"Ping\"", {"--second"});
    EXPECT_EQ(second.out, "SECOND REFUSED\n" + done(true, "Pong") + "EXIT 0\n");
}

TEST_F(ElevationRoad, BadRequestsEndWithOneFailedDoneAndExitZero) {
    Outcome malformed = raw("{\"Ping\":1}");
    EXPECT_EQ(malformed.out,
              done(false, "Invalid admin request: invalid type: integer `1`, expected unit at line 1 column 9") +
                  "EXIT 0\n");

    Outcome refused = raw("{\"SetTimeZone\":{\"timezone_id\":\" \"}}");
    EXPECT_EQ(refused.out, done(false, "invalid timezone identifier") + "EXIT 0\n");

    // The largest request is read whole; one byte more is not.
    std::string largest = "\"Ping\"" + std::string(core_model::MAX_ADMIN_REQUEST_BYTES - 6, ' ');
    EXPECT_EQ(raw(largest).out, done(true, "Pong") + "EXIT 0\n");
    Outcome oversize = raw(largest + " ");
    EXPECT_NE(oversize.out.find("{\"Done\":{\"ok\":false,\"message\":\""), std::string::npos) << oversize.out;
    EXPECT_NE(oversize.out.find("(0x800700EA)"), std::string::npos) << oversize.out;
    EXPECT_NE(oversize.out.find("EXIT 0\n"), std::string::npos);
}

// Each request the shared rules refuse is answered once, with the rule's sentence, and runs nothing.
TEST_F(ElevationRoad, RequestsTheRulesRefuseGetOneDoneWithTheReason) {
    using C = core_model::AdminCommand;
    struct Case {
        core_model::AdminCommand command;
        std::string refusal;
    };
    const Case cases[] = {
        {C::SetServiceState{"MSSQL/SQLEXPRESS", true}, "invalid characters in service name: MSSQL/SQLEXPRESS"},
        {C::SetServiceStartType{"Fax\tx", "manual"}, "invalid characters in service name: Fax\tx"},
        {C::SetStaticIpv4{3, "127.0.0.1", 8, std::nullopt}, "IPv4 address 127.0.0.1 is a loopback address"},
        {C::SetStaticIpv4{3, "192.168.1.10", 24, "192.168.2.1"},
         "IPv4 gateway 192.168.2.1 is outside the subnet 192.168.1.0/24"},
        {C::SetDnsServers{3, {"1.1.1.1", "::", "8.8.8.8"}}, "DNS server :: is the unspecified address"},
        {C::SetDnsServers{3, {"1.1.1.1", "1.1.1.1"}}, "DNS server 1.1.1.1 is listed twice"},
        {C::RenameComputer{"12345"}, "PC name cannot be only digits"},
        {C::SetSystemEnvVar{"w\xC4\xB1nd\xC4\xB1r", "C:\\X"},
         "protected Windows system variable 'w\xC4\xB1nd\xC4\xB1r' cannot be modified"},
        {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", "80,,443", "", ""}, "empty item in the port list"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raw(core_model::serialize_admin_command(c.command)).out, done(false, c.refusal) + "EXIT 0\n")
            << c.refusal;
}

TEST_F(ElevationRoad, CommandsThatReachWindowsReportItsAnswers) {
    using C = core_model::AdminCommand;
    // Configuration Manager has no such device.
    std::string device = client(C::SetDeviceEnabled{"ROOT\\QUORVANE\\0000", true});
    EXPECT_EQ(device.rfind("RESPONSE 0 1 Could not locate device ROOT\\QUORVANE\\0000 (CONFIGRET ", 0), 0u) << device;
    EXPECT_EQ(device.substr(device.size() - 2), ")\n");
    // The whole list is read and nothing matches.
    EXPECT_EQ(client(C::SetTimeZone{"Quorvane Standard Time"}),
              "RESPONSE 0 1 Unknown Windows time zone Quorvane Standard Time\n");
    // A name with "$" and a space reaches the service manager whole, which knows no such service.
    for (const char* name : {"MSSQL$SQLEXPRESS", "Bonjour Service"}) {
        std::string started = client(C::SetServiceState{name, true});
        EXPECT_EQ(started.rfind("RESPONSE 0 1 ", 0), 0u) << started;
        EXPECT_NE(started.find("(0x80070424)"), std::string::npos) << started;  // ERROR_SERVICE_DOES_NOT_EXIST
    }
    // Wine ships no w32tm.exe: the start failure is reported, not a hang.
    std::string sync = client(C::SyncSystemTime{});
    EXPECT_EQ(sync.rfind("RESPONSE 0 1 Could not run w32tm: ", 0), 0u) << sync;
    EXPECT_NE(sync.find("(os error 2)"), std::string::npos) << sync;
}

// The installation's first event goes out before Windows Update is asked anything; Wine's agent
// cannot search, and that failure is the final answer.
TEST_F(ElevationRoad, WindowsUpdateInstallationOpensWithItsSearchingPhase) {
    Outcome o = raw("{\"InstallWindowsUpdates\":{\"update_ids\":[]}}");
    const std::string searching =
        "EVENT {\"Progress\":{\"phase\":\"Searching\",\"percent\":0,\"current_index\":0,\"total_count\":0,"
        "\"current_title\":\"\",\"bytes_done\":0,\"bytes_total\":0}}\n";
    EXPECT_EQ(o.out.rfind(searching + "EVENT {\"Done\":{\"ok\":false,\"message\":\"", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("(0x80004001)\",\"reboot_required\":false}}\nEXIT 0\n"), std::string::npos) << o.out;
}

// A library planted beside the installed programs under a system library's name is never loaded:
// the helper imports only known DLLs and loads the others from System32 by full search rules.
TEST_F(ElevationRoad, PlantedLibrariesBesideTheProgramsAreNeverLoaded) {
    const char* names[] = {"dnsapi.dll", "cfgmgr32.dll", "bcrypt.dll", "iphlpapi.dll", "powrprof.dll",
                           "srclient.dll", "wlanapi.dll", "winspool.drv"};
    for (const char* name : names) copy(windows_path(QV_PLANTED_DLL), folder_ + name);
    const std::string marker = folder_ + "planted-ran.txt";
    // The test's environment tells Wine to prefer a library found on the search path over its own
    // for these names, as Windows would for anything outside its known DLLs.
    using C = core_model::AdminCommand;
    std::string flushed = client(C::FlushDnsCache{});
    std::string device = client(C::SetDeviceEnabled{"ROOT\\QUORVANE\\0000", true});
    const bool ran = GetFileAttributesW(win_api::to_wide(marker).c_str()) != INVALID_FILE_ATTRIBUTES;
    for (const char* name : names) DeleteFileW(win_api::to_wide(folder_ + name).c_str());
    DeleteFileW(win_api::to_wide(marker).c_str());
    EXPECT_EQ(flushed, "RESPONSE 1 1 DNS resolver cache flushed\n");
    EXPECT_EQ(device.rfind("RESPONSE 0 1 Could not locate device", 0), 0u) << device;
    EXPECT_FALSE(ran);
}

}  // namespace
