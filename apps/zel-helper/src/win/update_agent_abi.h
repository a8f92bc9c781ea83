#pragma once
// Windows Update Agent interfaces the mingw-w64 headers do not carry, declared from their
// documented shapes: the callbacks of the asynchronous search, download and installation with
// their argument objects, and IUpdateInstaller2. Methods are listed in vtable order.
#include <windows.h>
#include <wuapi.h>

namespace zel_helper::wua {

struct ISearchCompletedCallbackArgs : public IDispatch {};
struct IDownloadCompletedCallbackArgs : public IDispatch {};
struct IInstallationCompletedCallbackArgs : public IDispatch {};

struct IDownloadProgressChangedCallbackArgs : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Progress(IDownloadProgress** progress) = 0;
};
struct IInstallationProgressChangedCallbackArgs : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Progress(IInstallationProgress** progress) = 0;
};

struct ISearchCompletedCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(ISearchJob* job, ISearchCompletedCallbackArgs* args) = 0;
};
struct IDownloadCompletedCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IDownloadJob* job, IDownloadCompletedCallbackArgs* args) = 0;
};
struct IInstallationCompletedCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IInstallationJob* job, IInstallationCompletedCallbackArgs* args) = 0;
};
struct IDownloadProgressChangedCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IDownloadJob* job, IDownloadProgressChangedCallbackArgs* args) = 0;
};
struct IInstallationProgressChangedCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IInstallationJob* job, IInstallationProgressChangedCallbackArgs* args) = 0;
};

struct IUpdateInstaller2 : public IUpdateInstaller {
    virtual HRESULT STDMETHODCALLTYPE get_ForceQuiet(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ForceQuiet(VARIANT_BOOL value) = 0;
};

// CLSID_UpdateSession and CLSID_UpdateCollection.
inline constexpr CLSID kClsidUpdateSession = {
    0x4CB43D7F, 0x7EEE, 0x4906, {0x86, 0x98, 0x60, 0xDA, 0x1C, 0x38, 0xF2, 0xFE}};
inline constexpr CLSID kClsidUpdateCollection = {
    0x13639463, 0x00DB, 0x4646, {0x80, 0x3D, 0x52, 0x80, 0x26, 0x14, 0x0D, 0x88}};

}  // namespace zel_helper::wua

// The interface identifiers, for __uuidof.
__CRT_UUID_DECL(zel_helper::wua::ISearchCompletedCallbackArgs, 0xA700A634, 0x2850, 0x4C47, 0x93, 0x8A, 0x9E, 0x4B,
                0x6E, 0x5A, 0xF9, 0xA6)
__CRT_UUID_DECL(zel_helper::wua::IDownloadCompletedCallbackArgs, 0xFA565B23, 0x498C, 0x47A0, 0x97, 0x9D, 0xE7, 0xD5,
                0xB1, 0x81, 0x33, 0x60)
__CRT_UUID_DECL(zel_helper::wua::IInstallationCompletedCallbackArgs, 0x250E2106, 0x8EFB, 0x4705, 0x96, 0x53, 0xEF,
                0x13, 0xC5, 0x81, 0xB6, 0xA1)
__CRT_UUID_DECL(zel_helper::wua::IDownloadProgressChangedCallbackArgs, 0x324FF2C6, 0x4981, 0x4B04, 0x94, 0x12, 0x57,
                0x48, 0x17, 0x45, 0xAB, 0x24)
__CRT_UUID_DECL(zel_helper::wua::IInstallationProgressChangedCallbackArgs, 0xE4F14E1E, 0x689D, 0x4218, 0xA0, 0xB9,
                0xBC, 0x18, 0x9C, 0x48, 0x4A, 0x01)
__CRT_UUID_DECL(zel_helper::wua::ISearchCompletedCallback, 0x88AEE058, 0xD4B0, 0x4725, 0xA2, 0xF1, 0x81, 0x4A, 0x67,
                0xAE, 0x96, 0x4C)
__CRT_UUID_DECL(zel_helper::wua::IDownloadCompletedCallback, 0x77254866, 0x9F5B, 0x4C8E, 0xB9, 0xE2, 0xC7, 0x7A, 0x85,
                0x30, 0xD6, 0x4B)
__CRT_UUID_DECL(zel_helper::wua::IInstallationCompletedCallback, 0x45F4F6F3, 0xD602, 0x4F98, 0x9A, 0x8A, 0x3E, 0xFA,
                0x15, 0x2A, 0xD2, 0xD3)
__CRT_UUID_DECL(zel_helper::wua::IDownloadProgressChangedCallback, 0x8C3F1CDD, 0x6173, 0x4591, 0xAE, 0xBD, 0xA5, 0x6A,
                0x53, 0xCA, 0x77, 0xC1)
__CRT_UUID_DECL(zel_helper::wua::IInstallationProgressChangedCallback, 0xE01402D5, 0xF8DA, 0x43BA, 0xA0, 0x12, 0x38,
                0x89, 0x4B, 0xD0, 0x48, 0xF1)
__CRT_UUID_DECL(zel_helper::wua::IUpdateInstaller2, 0x3442D4FE, 0x224D, 0x4CEE, 0x98, 0xCF, 0x30, 0xE0, 0xC4, 0xD2,
                0x29, 0xE6)
