#include "win_api/storage.h"
#include "win_api/system.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemInfo, ReadsTheRunningSystem) {
    auto info = win_api::read_system_info();
    ASSERT_TRUE(info) << info.error();
    EXPECT_FALSE(info->computer_name.empty());
    EXPECT_FALSE(info->user_name.empty());
    EXPECT_GT(info->build, 0u);
    // The flag must follow the build on both sides of 26100, so a build of 22631 needs false and
    // 26100 itself needs true.
    EXPECT_EQ(info->build_at_least_26100, info->build >= 26100);
    EXPECT_GT(info->total_memory_mb, 0u);
    EXPECT_LE(info->used_memory_mb, info->total_memory_mb);
    EXPECT_GE(info->logical_processors, 1u);
    // Both values are expected to be no greater than 2.
    EXPECT_LE(info->ucpd_state, 2);
    EXPECT_LE(info->tamper_protection, 2);

    auto build = win_api::read_build_number();
    ASSERT_TRUE(build) << build.error();
    EXPECT_EQ(build.value(), info->build);
}

TEST(Drives, ListsFixedDrivesWithSizes) {
    // Saved before the listing so that the check after it can show list_drives put the thread
    // error mode back.
    DWORD previous = GetThreadErrorMode();
    auto drives = win_api::list_drives();
    ASSERT_TRUE(drives) << drives.error();
    EXPECT_EQ(GetThreadErrorMode(), previous);  // restored
    auto c = std::find_if(drives->begin(), drives->end(), [](const auto& d) { return d.root == "C:\\"; });
    ASSERT_NE(c, drives->end());
    EXPECT_GT(c->total_gb, 0.0);
    // Free space can equal the total but never exceed it.
    EXPECT_LE(c->free_gb, c->total_gb);
}

}  // namespace
