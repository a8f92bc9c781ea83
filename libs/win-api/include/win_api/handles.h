#pragma once
// Owned Windows resources: kernel handles and memory that Windows hands out to be freed with
// LocalFree or CoTaskMemFree. Each owner releases exactly once and can be moved, not copied.
#ifdef _WIN32
#include <windows.h>

#include <utility>

namespace win_api {

// CloseHandle; a failure is read off the thread and dropped.
void close_handle(HANDLE handle);

// A kernel handle; null and INVALID_HANDLE_VALUE both mean "none".
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~OwnedHandle() { reset(); }

    static bool is_valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    bool valid() const { return is_valid(handle_); }
    explicit operator bool() const { return valid(); }
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) {
        HANDLE old = std::exchange(handle_, handle);
        if (is_valid(old)) close_handle(old);
    }
    // For out-parameters: releases the current handle first.
    HANDLE* put() {
        reset();
        return &handle_;
    }

private:
    HANDLE handle_ = nullptr;
};

// Memory freed with a given function (LocalFree, CoTaskMemFree).
template <class T, class Free>
class OwnedMemory {
public:
    OwnedMemory() = default;
    explicit OwnedMemory(T* p) : ptr_(p) {}
    OwnedMemory(const OwnedMemory&) = delete;
    OwnedMemory& operator=(const OwnedMemory&) = delete;
    OwnedMemory(OwnedMemory&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    OwnedMemory& operator=(OwnedMemory&& other) noexcept {
        if (this != &other) reset(std::exchange(other.ptr_, nullptr));
        return *this;
    }
    ~OwnedMemory() { reset(); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    void reset(T* p = nullptr) {
        T* old = std::exchange(ptr_, p);
        if (old) Free{}(old);
    }
    T** put() {
        reset();
        return &ptr_;
    }

private:
    T* ptr_ = nullptr;
};

struct LocalFreeFn {
    void operator()(void* p) const { LocalFree(static_cast<HLOCAL>(p)); }
};
struct CoTaskMemFreeFn {
    void operator()(void* p) const;
};

template <class T>
using LocalMemory = OwnedMemory<T, LocalFreeFn>;
template <class T>
using CoTaskMemory = OwnedMemory<T, CoTaskMemFreeFn>;

}  // namespace win_api
#endif
