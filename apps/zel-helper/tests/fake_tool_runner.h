/*
 * A tool runner for tests. It appends every run request to starts and returns the scripted answer,
 * so a test can check the path, arguments, deadline and folder the code under test chose.
 */
#pragma once
// A tool runner that records each start and answers with a scripted output or failure.
#include <string>
#include <vector>

#include "system_tool.h"

namespace zel_helper::testing {

class FakeToolRunner final : public ToolRunner {
public:
    // One recorded run request, with the fields exactly as the caller passed them.
    struct Start {
        std::string path;
        std::vector<std::string> arguments;
        std::chrono::milliseconds deadline{0};
        std::string working_directory;
    };
    // Returned as is by system_directory; a test can set an error here to make the lookup fail.
    win_api::Result<std::string> folder = std::string("C:\\Windows\\system32");
    win_api::Result<win_api::ProcessOutput> answer = win_api::ProcessOutput{};
    std::vector<Start> starts;

    win_api::Result<std::string> system_directory() override { return folder; }
    // Records the start before answering, so a scripted failure still leaves the attempt in
    // starts.
    win_api::Result<win_api::ProcessOutput> run(const std::string& path, const std::vector<std::string>& arguments,
                                                std::chrono::milliseconds deadline,
                                                const std::string& working_directory) override {
        starts.push_back({path, arguments, deadline, working_directory});
        return answer;
    }
};

}  // namespace zel_helper::testing
