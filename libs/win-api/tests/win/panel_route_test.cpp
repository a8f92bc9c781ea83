/*
 * Exercises the settings-route channel. RoutePeer starts the peer program as a separate process
 * that opens the route window and prints each well-formed route it receives to a pipe. The tests
 * send routes with send_route_to_running_instance and compare what the peer printed. Two named
 * manual-reset events let the test hold the peer's slow handler and learn when it has returned.
 * Further tests call route_window_proc directly, check the launcher restore state and harden the
 * DLL search path.
 */
#include "win_api/panel_route.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win_api/handles.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"
#include "win_test_util.h"

namespace {

// The peer's route window in another process, with its standard output captured.
class RoutePeer {
public:
    RoutePeer() {
        // Handshake events for the slow route, named per test process.
        const std::string tag = "QuorvaneRoutePeer." + std::to_string(GetCurrentProcessId());
        release_.reset(CreateEventW(nullptr, TRUE, FALSE, win_api::to_wide(tag + ".release").c_str()));
        done_.reset(CreateEventW(nullptr, TRUE, FALSE, win_api::to_wide(tag + ".done").c_str()));
        // Inheritable, so the child can receive the write end. The read end is made
        // non-inheritable next so the child holds no copy of it; otherwise ReadFile in output()
        // would never see end of file.
        SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
        HANDLE r = nullptr, w = nullptr;
        CreatePipe(&r, &w, &sa, 0);
        SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
        out_read_.reset(r);
        // The parent's copy of the write end closes when the constructor returns, leaving the
        // child as the only writer.
        win_api::OwnedHandle out_write(w);
        std::string line = win_api::build_command_line(win_test::peer_path(), {"--route-receiver", tag + ".release", tag + ".done"});
        std::wstring wline = win_api::to_wide(line);
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = out_write.get();
        si.hStdError = out_write.get();
        PROCESS_INFORMATION pi{};
        // Inheriting handles passes the write end as the child's stdout and stderr. On failure
        // process_ stays empty and started() reports false.
        if (CreateProcessW(nullptr, wline.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
            process_.reset(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
    ~RoutePeer() {
        // Releasing first lets a peer held in the slow handler continue; a peer still running is
        // then terminated so it does not outlive the test.
        if (release_) SetEvent(release_.get());
        if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 1);
    }
    bool started() const { return process_.valid(); }
    // Whether the route window Windows returns first is the peer's (another program's tests may
    // have one open in the same session).
    bool owns_first_window() const {
        HWND w = FindWindowExW(HWND_MESSAGE, nullptr, win_api::kRouteWindowClassW, nullptr);
        DWORD pid = 0;
        return w && GetWindowThreadProcessId(w, &pid) && pid == GetProcessId(process_.get());
    }
    // Waits until the window can be found.
    bool wait_for_window() {
        // 2400 tries 25 ms apart give up after about 60 seconds.
        for (int i = 0; i < 2400; ++i) {
            if (FindWindowExW(HWND_MESSAGE, nullptr, win_api::kRouteWindowClassW, nullptr)) return true;
            Sleep(25);
        }
        return false;
    }
    // Lets the peer's slow handler return, then waits until it has.
    bool release_slow_handler() {
        SetEvent(release_.get());
        return WaitForSingleObject(done_.get(), 10000) == WAIT_OBJECT_0;
    }
    bool wait_for_exit() { return WaitForSingleObject(process_.get(), 10000) == WAIT_OBJECT_0; }
    std::string output() {
        std::string all;
        char buffer[1024];
        DWORD got = 0;
        while (ReadFile(out_read_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) all.append(buffer, got);
        // Carriage returns are dropped so the text compares against expectations that use only
        // "\n".
        std::erase(all, '\r');
        return all;
    }

private:
    win_api::OwnedHandle process_;
    win_api::OwnedHandle out_read_;
    win_api::OwnedHandle release_;
    win_api::OwnedHandle done_;
};

TEST(SettingsRoute, NoRunningInstanceMeansFalse) {
    if (FindWindowExW(HWND_MESSAGE, nullptr, win_api::kRouteWindowClassW, nullptr)) {
        GTEST_SKIP() << "another process has a settings route window open";
    }
    EXPECT_FALSE(win_api::send_route_to_running_instance("network.wifi"));
}

TEST(SettingsRoute, DeliveredAcrossProcessesOnlyWhenWellFormed) {
    RoutePeer peer;
    ASSERT_TRUE(peer.started());
    ASSERT_TRUE(peer.wait_for_window());
    if (!peer.owns_first_window()) GTEST_SKIP() << "another process has a settings route window open";

    // 256 bytes is the longest route expected to be accepted, and 257 the shortest refused.
    const std::string max_len(256, 'a');
    EXPECT_TRUE(win_api::send_route_to_running_instance("network.wifi"));
    EXPECT_TRUE(win_api::send_route_to_running_instance(max_len));
    // The window checks only the form; which ids open something is the receiving program's call.
    EXPECT_TRUE(win_api::send_route_to_running_instance("not.a.catalogue.id"));
    EXPECT_FALSE(win_api::send_route_to_running_instance(std::string(257, 'a')));
    EXPECT_FALSE(win_api::send_route_to_running_instance(""));
    // Invalid UTF-8: a lone 0xFF byte, and a 0xC3 lead byte followed by a byte that is not a
    // continuation byte.
    EXPECT_FALSE(win_api::send_route_to_running_instance("\xFF"));
    EXPECT_FALSE(win_api::send_route_to_running_instance("net\xC3work.wifi"));
    EXPECT_FALSE(win_api::send_route_to_running_instance("test.refuse"));  // the handler said no

    // A receiver that has not answered within 400 ms counts as not taking the route.
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(win_api::send_route_to_running_instance("test.slow"));
    // The 5000 ms bound checks only that the send gave up well before the handler is released.
    EXPECT_LT(GetTickCount64() - start, 5000u);
    // Released before the quit route so the peer is no longer held in the slow handler.
    ASSERT_TRUE(peer.release_slow_handler());

    EXPECT_TRUE(win_api::send_route_to_running_instance("test.quit"));
    ASSERT_TRUE(peer.wait_for_exit());
    // test.refuse and test.slow appear even though their sends reported false, because they
    // reached the handler; the ill-formed routes never did.
    EXPECT_EQ(peer.output(),
              "network.wifi\n" + max_len + "\nnot.a.catalogue.id\ntest.refuse\ntest.slow\ntest.quit\n");
}

// Calls the window procedure in-process with a null window. dwData 1 with a payload reaches the
// handler and answers 1; another dwData, a null payload, or no handler answers 0.
TEST(SettingsRoute, WindowProcedureAnswers) {
    std::vector<std::string> seen;
    win_api::set_route_handler([&seen](const std::string& route) {
        seen.push_back(route);
        return true;
    });
    COPYDATASTRUCT data{};
    data.dwData = 1;
    // 14 is the length of "panel.Overview" without its terminator, so the route text must be taken
    // from cbData.
    data.cbData = 14;
    data.lpData = const_cast<char*>("panel.Overview");
    auto send = [&] { return win_api::route_window_proc(nullptr, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)); };
    EXPECT_EQ(send(), 1);
    data.dwData = 2;
    EXPECT_EQ(send(), 0);
    data.dwData = 1;
    data.lpData = nullptr;
    EXPECT_EQ(send(), 0);
    EXPECT_EQ(seen, std::vector<std::string>{"panel.Overview"});
    win_api::clear_route_handler();
    data.lpData = const_cast<char*>("panel.Overview");
    EXPECT_EQ(send(), 0);
    // Anything else goes to the default procedure.
    EXPECT_EQ(win_api::route_window_proc(nullptr, WM_COPYDATA, 0, 0), 0);
}

// Only a REG_SZ RestoreState counts, even an empty one; a missing key, an empty key and a DWORD
// value are all expected to read as absent.
TEST(StartupHelpers, LauncherRestoreState) {
    const char* path = "Software\\Quorvane\\Launcher";
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane\\Launcher");
    EXPECT_FALSE(win_api::launcher_restore_state_present());
    auto key = win_api::reg_create_key(HKEY_CURRENT_USER, path);
    ASSERT_TRUE(key);
    EXPECT_FALSE(win_api::launcher_restore_state_present());
    const std::uint8_t one[4] = {1, 0, 0, 0};
    ASSERT_TRUE(win_api::reg_set_value(*key, "RestoreState", REG_DWORD, one));
    EXPECT_FALSE(win_api::launcher_restore_state_present());
    ASSERT_TRUE(win_api::reg_set_string(*key, "RestoreState", "", REG_SZ));
    EXPECT_TRUE(win_api::launcher_restore_state_present());
    // Closes the key handle before the tree is deleted.
    key.value().reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane\\Launcher");
}

TEST(StartupHelpers, HardenedSearchPathStillLoadsSystemLibraries) {
    // After hardening, a system DLL loaded by bare name must still be found.
    win_api::harden_dll_search_path();
    HMODULE lib = LoadLibraryW(L"version.dll");
    EXPECT_NE(lib, nullptr);
    if (lib) FreeLibrary(lib);
}

}  // namespace
