// The client's pipe calls against a real message-mode server end in this process, and the texts
// of a refused or failed start.
#include "win_api/elevated_client.h"

#include <gtest/gtest.h>

#include <string>

#include "win_api/error_text.h"

namespace win_api {
namespace {

std::wstring test_pipe_name() {
    return L"\\\\.\\pipe\\QuorvaneClientTest_" + std::to_wstring(GetCurrentProcessId());
}

TEST(ElevatedClientPipe, MessagesCrossWholeAndTheSizeIsPeekedFirst) {
    const std::wstring name = test_pipe_name();
    OwnedHandle server(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX,
                                        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT, 1, 4096, 4096, 0,
                                        nullptr));
    ASSERT_TRUE(server.valid()) << last_error_text();

    (void)ConnectNamedPipe(server.get(), nullptr);  // non-blocking: listening from here on
    auto client = open_admin_pipe(name.c_str());
    ASSERT_TRUE(client.ok()) << client.error();
    ASSERT_TRUE(set_pipe_message_mode(client->get()).ok());

    auto size = peek_pipe_message_size(client->get());
    ASSERT_TRUE(size.ok()) << size.error();
    EXPECT_EQ(*size, 0u);  // nothing sent yet

    auto sent = write_pipe_message(client->get(), "\"Ping\"");
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_EQ(*sent, 6u);
    char request[16] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(server.get(), request, sizeof request, &got, nullptr)) << last_error_text();
    EXPECT_EQ(std::string(request, got), "\"Ping\"");

    // Two events in a row: each is peeked and read on its own.
    for (const char* event : {"\"Heartbeat\"", "{\"Done\":{\"ok\":true,\"message\":\"Pong\",\"reboot_required\":false}}"}) {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(server.get(), event, static_cast<DWORD>(strlen(event)), &written, nullptr));
    }
    for (const char* event : {"\"Heartbeat\"", "{\"Done\":{\"ok\":true,\"message\":\"Pong\",\"reboot_required\":false}}"}) {
        auto left = peek_pipe_message_size(client->get());
        ASSERT_TRUE(left.ok()) << left.error();
        ASSERT_EQ(*left, strlen(event));
        std::string buffer(*left, '\0');
        auto read = read_pipe_message(client->get(), std::span<char>(buffer.data(), buffer.size()));
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ(buffer.substr(0, *read), event);
    }

    // The server went away: the next peek is a Windows error text, not a zero.
    server.reset();
    auto broken = peek_pipe_message_size(client->get());
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().back(), ')');
}

TEST(ElevatedClientPipe, AMissingPipeLeavesItsCodeForTheConnectLoop) {
    const std::wstring name = test_pipe_name() + L"_absent";
    auto opened = open_admin_pipe(name.c_str());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(opened.error(), win32_error_text(ERROR_FILE_NOT_FOUND));
}

TEST(ElevatedClientPipe, StartFailureTexts) {
    EXPECT_EQ(elevation_error_text(0x800704C7u), "Administrator approval was declined.");
    EXPECT_EQ(elevation_error_text(0x80070002u),
              "Could not elevate the admin helper: " + win32_error_text(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace win_api
