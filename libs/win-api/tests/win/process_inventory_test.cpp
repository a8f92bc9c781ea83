// The process inventory of the running Wine session.
#include "win_api/process_inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "core_model/text.h"
#include "win_api/reg.h"

namespace {

using win_api::ProcessEntry;
using win_api::ProcessGroup;

std::string own_image_path() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return win_api::wide_to_string(buffer, n);
}

// A visible top-level window with a title, owned by this process for the test's length.
class TitledWindow {
public:
    TitledWindow() {
        window_ = CreateWindowExW(0, L"STATIC", L"Quorvane inventory test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                  100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~TitledWindow() {
        if (window_) DestroyWindow(window_);
    }
    bool ok() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
};

// A Run entry of the current user that starts this very test program.
class OwnRunEntry {
public:
    explicit OwnRunEntry(std::string name) : name_(std::move(name)) {
        auto run = win_api::reg_create_key(HKEY_CURRENT_USER, win_api::kRunKeyPath);
        const std::string program = own_image_path();
        if (run) (void)win_api::reg_set_string(*run, name_, "\"" + program + "\" --tray", REG_SZ);
    }
    ~OwnRunEntry() {
        auto run = win_api::reg_open_key(HKEY_CURRENT_USER, win_api::kRunKeyPath, KEY_SET_VALUE);
        if (run && run->has_value()) (void)win_api::reg_delete_value_if_present(**run, name_);
    }

private:
    std::string name_;
};

TEST(ProcessInventoryWine, SnapshotOfTheRunningSession) {
    TitledWindow window;
    ASSERT_TRUE(window.ok());
    const std::string entry_name = "QuorvaneTest.Inventory." + std::to_string(GetCurrentProcessId());
    OwnRunEntry run_entry(entry_name);

    auto inventory = win_api::snapshot_processes();
    ASSERT_TRUE(inventory) << inventory.error();
    EXPECT_EQ(inventory->process_count, inventory->processes.size());
    EXPECT_GT(inventory->total_ram_gb, 0.0f);

    auto own = std::find_if(inventory->processes.begin(), inventory->processes.end(),
                            [](const ProcessEntry& p) { return p.pid == GetCurrentProcessId(); });
    ASSERT_NE(own, inventory->processes.end());
    EXPECT_TRUE(core_model::eq_ignore_ascii_case(own->image_path, own_image_path())) << own->image_path;
    EXPECT_EQ(own->display_name, own->name);
    // Wine reads the counters but leaves the private bytes at 0.
    ASSERT_TRUE(own->private_mb.has_value());
    EXPECT_GE(*own->private_mb, 0.0f);
    EXPECT_EQ(own->group, ProcessGroup::AppsInUse);  // its titled window is visible
    EXPECT_EQ(own->startup_entry_id, "HKCU:" + entry_name);
    EXPECT_EQ(own->startup_entry_name, entry_name);

    // Each group's sum is the sum of its rows; the order is by memory, then pid.
    float sums[4] = {};
    for (const auto& p : inventory->processes) sums[static_cast<int>(p.group)] += p.private_mb.value_or(0.0f);
    EXPECT_NEAR(inventory->core_private_mb, sums[0], 0.01f);
    EXPECT_NEAR(inventory->services_private_mb, sums[1], 0.01f);
    EXPECT_NEAR(inventory->background_private_mb, sums[2], 0.01f);
    EXPECT_NEAR(inventory->apps_private_mb, sums[3], 0.01f);
    auto sorted = inventory->processes;
    win_api::sort_process_entries(sorted);
    EXPECT_EQ(sorted, inventory->processes);
    const auto hosts = std::count_if(inventory->processes.begin(), inventory->processes.end(),
                                     [](const ProcessEntry& p) { return core_model::eq_ignore_ascii_case(p.name, "svchost.exe"); });
    EXPECT_EQ(inventory->service_host_count, static_cast<std::uint64_t>(hosts));
}

}  // namespace
