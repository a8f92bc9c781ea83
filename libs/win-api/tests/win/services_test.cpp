/*
 * Checks the service-control wrappers against the live service list, using RpcSs as a service
 * expected to exist and run. The listing is cross-checked against single-service queries and
 * against the process map, which is allowed to run slightly ahead of it.
 */
#include "win_api/services.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ServicesWindows, ListsServicesWithStateAndStartType) {
    auto services = win_api::list_services();
    ASSERT_TRUE(services) << services.error();
    ASSERT_FALSE(services->empty());
    const char* states[] = {"Stopped", "Starting", "Stopping", "Running", "Resuming", "Pausing", "Paused", "Unknown"};
    const char* starts[] = {"Boot", "System", "Automatic", "Manual", "Disabled", "Unknown"};
    for (const auto& s : *services) {
        EXPECT_FALSE(s.service_name.empty());
        EXPECT_FALSE(s.display_name.empty());
        EXPECT_NE(std::find(std::begin(states), std::end(states), s.state), std::end(states)) << s.state;
        EXPECT_NE(std::find(std::begin(starts), std::end(starts), s.start_type), std::end(starts)) << s.start_type;
        // The protected flag in the listing must agree with the single-service check.
        EXPECT_EQ(s.is_protected, win_api::service_is_protected(s.service_name));
    }
    auto rpc = std::find_if(services->begin(), services->end(),
                            [](const auto& s) { return s.service_name == "RpcSs"; });
    ASSERT_NE(rpc, services->end());
    EXPECT_EQ(rpc->state, "Running");
}

TEST(ServicesWindows, SingleServiceQueries) {
    EXPECT_EQ(win_api::query_service_state("RpcSs"), std::optional<bool>(true));
    // A service that does not exist reads as not running, rather than as no answer.
    EXPECT_EQ(win_api::query_service_state("QuorvaneNoSuchService"), std::optional<bool>(false));

    auto manager = win_api::open_service_manager(SC_MANAGER_CONNECT);
    ASSERT_TRUE(manager) << manager.error();
    auto missing = win_api::query_service_start_type(manager->get(), "QuorvaneNoSuchService");
    ASSERT_TRUE(missing) << missing.error();
    // An unknown service gives a successful query with no start type.
    EXPECT_EQ(*missing, std::nullopt);
    auto rpc = win_api::query_service_start_type(manager->get(), "RpcSs");
    ASSERT_TRUE(rpc) << rpc.error();
    ASSERT_TRUE(rpc->has_value());
    // Only an upper bound is checked on the raw start type value.
    EXPECT_LE(**rpc, 4u);
}

TEST(ServicesWindows, RunningServicesMapToTheirProcesses) {
    auto by_process = win_api::services_by_process();
    ASSERT_TRUE(by_process) << by_process.error();
    auto services = win_api::list_services();
    ASSERT_TRUE(services) << services.error();
    std::size_t mapped = 0;
    for (const auto& [pid, names] : *by_process) {
        EXPECT_NE(pid, 0u);
        // The service names for each process come back sorted.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        mapped += names.size();
    }
    bool rpc_found = false;
    for (const auto& [pid, names] : *by_process) {
        rpc_found = rpc_found || std::find(names.begin(), names.end(), "RpcSs") != names.end();
    }
    EXPECT_TRUE(rpc_found);
    auto running = std::count_if(services->begin(), services->end(), [](const auto& s) { return s.state == "Running"; });
    // The two calls take separate snapshots, so two extra mapped services are allowed for services
    // that started in between.
    EXPECT_LE(mapped, static_cast<std::size_t>(running) + 2);  // services may start in between
}

}  // namespace
