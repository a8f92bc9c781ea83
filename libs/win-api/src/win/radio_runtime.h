#pragma once
// The Windows Runtime radio class "Windows.Devices.Radios.Radio", declared from its documented
// ABI (mingw-w64 has no header for it), and the two radio walks over its statics so that they can
// be driven with stand-in objects. Everything here runs on the "Bluetooth radio" thread after
// RoInitialize.
#include <windows.h>
#include <inspectable.h>

#include <cstdint>
#include <utility>

#include "win_api/result.h"

namespace win_api::radio {

enum class RadioKind : INT32 { Other = 0, WiFi = 1, MobileBroadband = 2, Bluetooth = 3, FM = 4 };
enum class RadioState : INT32 { Unknown = 0, On = 1, Off = 2, Disabled = 3 };
enum class RadioAccessStatus : INT32 { Unspecified = 0, Allowed = 1, DeniedByUser = 2, DeniedBySystem = 3 };
enum class AsyncStatus : INT32 { Started = 0, Completed = 1, Canceled = 2, Error = 3 };

struct EventToken {
    INT64 value;
};

// IAsyncInfo {00000036-0000-0000-C000-000000000046}.
struct IAsyncInfoShape : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* error_code) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
inline constexpr IID kIID_IAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// IAsyncOperation<T>: only the result is read; completion is watched through IAsyncInfo.
template <class T>
struct IAsyncOperationShape : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(T* results) = 0;
};

// IVectorView<T>.
template <class T>
struct IVectorViewShape : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE IndexOf(T value, UINT32* index, BOOLEAN* found) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 start, UINT32 capacity, T* items, UINT32* actual) = 0;
};

// IRadio {252118DF-B33E-416A-875F-1CF38AE2D83E}.
struct IRadio : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE SetStateAsync(RadioState value,
                                                    IAsyncOperationShape<RadioAccessStatus>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_StateChanged(IUnknown* handler, EventToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_StateChanged(EventToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(RadioState* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Kind(RadioKind* value) = 0;
};

using RadioList = IVectorViewShape<IRadio*>;

// IRadioStatics {5FB6A12E-67CB-46AE-AAE9-65919F86EFF4}, the activation factory's interface.
struct IRadioStatics : public IInspectable {
    virtual HRESULT STDMETHODCALLTYPE GetRadiosAsync(IAsyncOperationShape<RadioList*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceSelector(HSTRING* selector) = 0;
    virtual HRESULT STDMETHODCALLTYPE FromIdAsync(HSTRING device_id, IAsyncOperationShape<IRadio*>** operation) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestAccessAsync(IAsyncOperationShape<RadioAccessStatus>** operation) = 0;
};
inline constexpr IID kIID_IRadioStatics = {0x5FB6A12E, 0x67CB, 0x46AE, {0xAA, 0xE9, 0x65, 0x91, 0x9F, 0x86, 0xEF, 0xF4}};
inline constexpr IID kIID_IRadio = {0x252118DF, 0xB33E, 0x416A, {0x87, 0x5F, 0x1C, 0xF3, 0x8A, 0xE2, 0xD8, 0x3E}};
inline constexpr wchar_t kRadioClass[] = L"Windows.Devices.Radios.Radio";

// (a Bluetooth radio is in the list, one of them is on).
Result<std::pair<bool, bool>> read_radio_state(IRadioStatics* statics);
// Asks for access, then moves every Bluetooth radio that is not in the target state.
Status switch_bluetooth_radios(IRadioStatics* statics, bool on);

}  // namespace win_api::radio
