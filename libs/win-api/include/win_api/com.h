#pragma once
// COM plumbing: the per-call apartment guard, owned interface pointers, BSTR and VARIANT.
#ifdef _WIN32
#include <windows.h>
#include <oaidl.h>
#include <objbase.h>

#include <string>
#include <string_view>
#include <utility>

#include "win_api/result.h"

namespace win_api {

enum class ComThreading { MultiThreaded, ApartmentThreaded };

// Initialises COM on the calling thread for one operation. A thread that already has an
// apartment of the other kind (RPC_E_CHANGED_MODE) is accepted and then left alone; S_OK and
// S_FALSE are each paired with one CoUninitialize when the guard is released.
class ComApartment {
public:
    static Result<ComApartment> enter(ComThreading threading);

    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ComApartment(ComApartment&& other) noexcept : owns_(std::exchange(other.owns_, false)) {}
    ComApartment& operator=(ComApartment&& other) noexcept;
    ~ComApartment();

    // False when the thread was already in an apartment of the other kind.
    bool initialised_here() const { return owns_; }

private:
    explicit ComApartment(bool owns) : owns_(owns) {}
    bool owns_ = false;
};

// An owned interface pointer: Release once when replaced or destroyed.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    explicit ComPtr(T* p) : ptr_(p) {}
    ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
        if (ptr_) ptr_->AddRef();
    }
    ComPtr& operator=(const ComPtr& other) {
        if (this != &other) {
            if (other.ptr_) other.ptr_->AddRef();
            reset(other.ptr_);
        }
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(std::exchange(other.ptr_, nullptr));
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    T* detach() { return std::exchange(ptr_, nullptr); }
    void reset(T* p = nullptr) {
        T* old = std::exchange(ptr_, p);
        if (old) old->Release();
    }
    // For out-parameters: releases the current pointer first.
    T** put() {
        reset();
        return &ptr_;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    // QueryInterface into another owned pointer.
    template <class U>
    HRESULT query(REFIID iid, ComPtr<U>& out) const {
        if (!ptr_) return E_POINTER;
        return ptr_->QueryInterface(iid, out.put_void());
    }

private:
    T* ptr_ = nullptr;
};

// An owned BSTR (SysFreeString).
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(BSTR b) : b_(b) {}
    static Bstr from_utf8(std::string_view text);
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept;
    ~Bstr();

    BSTR get() const { return b_; }
    BSTR* put();
    BSTR detach() { return std::exchange(b_, nullptr); }
    // The text up to its stored length or first NUL (a null BSTR is empty), decoded leniently.
    std::string to_utf8() const;

private:
    BSTR b_ = nullptr;
};

// An owned VARIANT (VariantInit on creation, VariantClear on release).
class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;
    ~Variant() { VariantClear(&v_); }

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    // Clears the current content first.
    VARIANT* put() {
        VariantClear(&v_);
        return &v_;
    }
    VARTYPE type() const { return v_.vt; }

private:
    VARIANT v_;
};

}  // namespace win_api
#endif
