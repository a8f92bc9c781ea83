// Process start to first painted frame of zel-app.exe, beside the toolkit gallery's in the same
// run: each program is started in turn, the time runs until its window carries the property the
// toolkit sets after painting its first frame, and the window is then closed. Prints the median of
// each and their ratio (the goal: zel-app at most 1.5 times the gallery). Run under Wine with
// scripts/wine-bench.sh; both programs must be built (build\windows\bin).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ui/win/window.h"
#include "win_api/reg.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;

std::wstring beside_bench(const wchar_t* relative) {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer, n);
    return path.substr(0, path.find_last_of(L'\\') + 1) + relative;
}

struct Search {
    DWORD process_id;
    HWND found;
};

BOOL CALLBACK find_painted(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->process_id && GetPropW(window, ui::win::kPaintedProperty)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from the start of the process to its first painted frame, or none.
std::optional<double> time_to_first_frame(const std::wstring& program) {
    std::wstring line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const auto start = Clock::now();
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return std::nullopt;
    CloseHandle(info.hThread);
    std::optional<double> elapsed;
    Search search{info.dwProcessId, nullptr};
    const auto give_up = start + std::chrono::seconds(120);
    while (Clock::now() < give_up) {
        EnumWindows(find_painted, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        if (WaitForSingleObject(info.hProcess, 2) == WAIT_OBJECT_0) break;  // ended without a window
    }
    if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 10000);
    }
    CloseHandle(info.hProcess);
    return elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const std::wstring gallery = beside_bench(L"..\\bin\\ui-gallery.exe");
    const std::wstring app = beside_bench(L"..\\bin\\zel-app.exe");
    // One start of each first, unmeasured, so both come from warm file caches.
    if (!time_to_first_frame(gallery) || !time_to_first_frame(app)) {
        std::fprintf(stderr, "ui-gallery.exe or zel-app.exe did not paint a window\n");
        return 1;
    }
    std::vector<double> gallery_ms, app_ms;
    for (int round = 0; round < kRounds; ++round) {
        // Alternating which goes first keeps a slow moment of the machine from favouring one.
        for (int turn = 0; turn < 2; ++turn) {
            const bool app_turn = (round + turn) % 2 == 0;
            auto ms = time_to_first_frame(app_turn ? app : gallery);
            if (!ms) {
                std::fprintf(stderr, "a start did not paint a window\n");
                return 1;
            }
            (app_turn ? app_ms : gallery_ms).push_back(*ms);
        }
    }
    const double g = median(gallery_ms), a = median(app_ms);
    std::printf("process start to first painted frame, median of %d starts under this run's load:\n", kRounds);
    std::printf("  ui-gallery.exe  %8.1f ms\n", g);
    std::printf("  zel-app.exe     %8.1f ms\n", a);
    std::printf("  zel-app / gallery = %.2f (goal: at most 1.50)\n", a / g);
    return 0;
}
