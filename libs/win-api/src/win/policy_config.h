#pragma once
// The policy-configuration interface that sets default audio devices and enables or disables
// them. Windows ships no header for it; it is declared here from its documented table of
// methods: IUnknown's three, ten this program never calls, then SetDefaultEndpoint and
// SetEndpointVisibility.
#include <windows.h>

#include <cstddef>

namespace win_api {

inline constexpr CLSID kCLSID_PolicyConfig = {0x870AF99C, 0x171D, 0x4F9E, {0xAF, 0x0D, 0xE6, 0x3D, 0xF4, 0x0C, 0x2B, 0xC9}};
inline constexpr IID kIID_IPolicyConfig = {0xF8679F50, 0x850A, 0x41CF, {0x9C, 0x72, 0x43, 0x0F, 0x29, 0x02, 0x90, 0xC8}};

struct IPolicyConfig;

struct IPolicyConfigVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(IPolicyConfig* self, REFIID iid, void** out);
    ULONG(STDMETHODCALLTYPE* AddRef)(IPolicyConfig* self);
    ULONG(STDMETHODCALLTYPE* Release)(IPolicyConfig* self);
    void* unused[10];
    HRESULT(STDMETHODCALLTYPE* SetDefaultEndpoint)(IPolicyConfig* self, const wchar_t* device_id, UINT32 role);
    HRESULT(STDMETHODCALLTYPE* SetEndpointVisibility)(IPolicyConfig* self, const wchar_t* device_id, INT32 visible);
};
// SetDefaultEndpoint is the fourteenth entry and SetEndpointVisibility the fifteenth.
static_assert(offsetof(IPolicyConfigVtbl, SetDefaultEndpoint) == 13 * sizeof(void*));
static_assert(offsetof(IPolicyConfigVtbl, SetEndpointVisibility) == 14 * sizeof(void*));

struct IPolicyConfig {
    const IPolicyConfigVtbl* vtbl;

    HRESULT QueryInterface(REFIID iid, void** out) { return vtbl->QueryInterface(this, iid, out); }
    ULONG AddRef() { return vtbl->AddRef(this); }
    ULONG Release() { return vtbl->Release(this); }
    HRESULT SetDefaultEndpoint(const wchar_t* device_id, UINT32 role) {
        return vtbl->SetDefaultEndpoint(this, device_id, role);
    }
    HRESULT SetEndpointVisibility(const wchar_t* device_id, INT32 visible) {
        return vtbl->SetEndpointVisibility(this, device_id, visible);
    }
};

}  // namespace win_api
