#pragma once
// Work that must not touch the caller's COM state runs on a short-lived thread of its own, which
// the caller waits for.
#include <windows.h>

#include <optional>
#include <type_traits>
#include <utility>

#include "win_api/error_text.h"
#include "win_api/result.h"

namespace win_api {

// Runs `body` on a new thread carrying `name` as its description and waits for it to end. A
// thread that cannot be started gives the system's text of that failure; a body that ends by an
// exception gives nullopt (the exception stays on its thread).
template <class Body>
Result<std::optional<std::invoke_result_t<Body&>>> run_on_named_thread(const wchar_t* name, Body body) {
    using Value = std::invoke_result_t<Body&>;
    struct Context {
        const wchar_t* name;
        Body* body;
        std::optional<Value> value;
    } context{name, &body, std::nullopt};

    auto entry = [](void* parameter) -> DWORD {
        auto* ctx = static_cast<Context*>(parameter);
        using SetDescription = HRESULT WINAPI(HANDLE, PCWSTR);
        // Named where Windows supports thread descriptions (Windows 10 1607 and later).
        if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
            if (auto* describe = reinterpret_cast<SetDescription*>(
                    reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription"))))
                describe(GetCurrentThread(), ctx->name);
        try {
            ctx->value.emplace((*ctx->body)());
        } catch (...) {
        }
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, entry, &context, 0, nullptr);
    if (!thread) return fail(last_error_text());
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return std::move(context.value);
}

}  // namespace win_api
