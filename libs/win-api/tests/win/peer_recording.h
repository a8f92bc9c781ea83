#pragma once
// Catches one start of the peer program by a library call that does not wait for it: while a
// recording is armed, the peer writes its command line and arguments to a file and sets an event.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win_api/reg.h"

namespace win_test {

class PeerRecording {
public:
    PeerRecording() {
        static int counter = 0;
        const std::wstring id = std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++counter);
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        file_ = std::wstring(temp) + L"quorvane-peer-" + id + L".txt";
        const std::wstring event_name = L"Local\\QuorvanePeerRecord." + id;
        event_ = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        SetEnvironmentVariableW(L"QV_PEER_RECORD", (file_ + L"|" + event_name).c_str());
    }
    PeerRecording(const PeerRecording&) = delete;
    PeerRecording& operator=(const PeerRecording&) = delete;
    ~PeerRecording() {
        SetEnvironmentVariableW(L"QV_PEER_RECORD", nullptr);
        if (event_) CloseHandle(event_);
        DeleteFileW(file_.c_str());
    }

    // Waits (generously) for the peer; the command line, then each argument in brackets.
    std::vector<std::string> wait_lines() {
        if (WaitForSingleObject(event_, 60000) != WAIT_OBJECT_0) return {};
        std::ifstream in{std::filesystem::path(file_)};
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::wstring file_;
    HANDLE event_ = nullptr;
};

}  // namespace win_test
