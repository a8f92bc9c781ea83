// The COM apartment guard and the owned BSTR and VARIANT.
#include "win_api/com.h"

#include <oleauto.h>

#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

// Enters COM on the calling thread; RPC_E_CHANGED_MODE means the thread already runs COM in the
// other apartment kind, so a guard that owns nothing is returned and the existing apartment is
// left alone.
Result<ComApartment> ComApartment::enter(ComThreading threading) {
    DWORD flags = threading == ComThreading::MultiThreaded ? COINIT_MULTITHREADED
                                                           : (COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    HRESULT hr = CoInitializeEx(nullptr, flags);
    // S_FALSE (already initialised in this mode) still counts one initialisation to undo.
    if (hr == S_OK || hr == S_FALSE) return ComApartment(true);
    if (hr == RPC_E_CHANGED_MODE) return ComApartment(false);
    return fail(windows_error_text(hr));
}

// Undoes this guard's own initialisation before taking over the other's, so each counted
// initialisation is undone by one CoUninitialize.
ComApartment& ComApartment::operator=(ComApartment&& other) noexcept {
    if (this != &other) {
        if (owns_) CoUninitialize();
        owns_ = std::exchange(other.owns_, false);
    }
    return *this;
}

ComApartment::~ComApartment() {
    if (owns_) CoUninitialize();
}

Bstr Bstr::from_utf8(std::string_view text) {
    std::wstring w = to_wide(text);
    return Bstr(SysAllocStringLen(w.data(), static_cast<UINT>(w.size())));
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
    if (this != &other) {
        SysFreeString(b_);
        b_ = std::exchange(other.b_, nullptr);
    }
    return *this;
}

Bstr::~Bstr() { SysFreeString(b_); }

// Frees any held string first, so a call that writes through the returned pointer does not leak
// the previous value.
BSTR* Bstr::put() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
}

std::string Bstr::to_utf8() const {
    if (!b_) return {};
    return wide_to_string(b_, SysStringLen(b_));
}

// Copies the VARIANT bits and reinitialises the source, so only the new object clears the
// contents.
Variant::Variant(Variant&& other) noexcept {
    v_ = other.v_;
    VariantInit(&other.v_);
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        VariantClear(&v_);
        v_ = other.v_;
        VariantInit(&other.v_);
    }
    return *this;
}

}  // namespace win_api
