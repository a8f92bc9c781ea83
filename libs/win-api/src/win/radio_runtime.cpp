/*
 * Runs the Windows Runtime radio calls synchronously on the calling thread. run_async starts an
 * operation, and finish polls its IAsyncInfo until it leaves Started and then reads the result,
 * turning each failing HRESULT into an error; radio_list and for_each_bluetooth_radio build on
 * these to walk the Bluetooth radios. read_radio_state reports whether any Bluetooth radio exists
 * and whether one is on. switch_bluetooth_radios requests access once and then moves each
 * Bluetooth radio not yet in the target state.
 */
#include "win/radio_runtime.h"

#include "core_model/error_text.h"
#include "win_api/bluetooth.h"
#include "win_api/com.h"
#include "win_api/error_text.h"

namespace win_api::radio {

namespace {

// Interval between status polls; finish has no overall time limit.
constexpr DWORD kPollMilliseconds = 10;

Error call_failed(HRESULT hr) { return fail(com_error_text(hr)); }
// A call that reported success without handing back its object.
Error no_object() { return fail(windows_error_text(S_OK)); }
Error own_failure(std::uint32_t code, const char* message) {
    return fail(core_model::windows_error_text_from(code, message));
}

// Waits for an operation to finish and takes its result.
template <class T>
Result<T> finish(IAsyncOperationShape<T>* operation) {
    ComPtr<IAsyncInfoShape> info;
    HRESULT hr = operation->QueryInterface(kIID_IAsyncInfo, info.put_void());
    if (FAILED(hr)) return call_failed(hr);
    if (!info) return no_object();
    AsyncStatus status = AsyncStatus::Started;
    for (;;) {
        hr = info->get_Status(&status);
        if (FAILED(hr)) return call_failed(hr);
        // Completed, Canceled and Error all end the polling.
        if (status != AsyncStatus::Started) break;
        Sleep(kPollMilliseconds);
    }
    if (status == AsyncStatus::Error) {
        HRESULT code = S_OK;
        hr = info->get_ErrorCode(&code);
        if (FAILED(hr)) return call_failed(hr);
        // An Error status whose code is not a failure is still reported, as E_FAIL.
        return call_failed(FAILED(code) ? code : E_FAIL);
    }
    if (status == AsyncStatus::Canceled) return call_failed(HRESULT_FROM_WIN32(ERROR_CANCELLED));
    // GetResults is reached only after Completed; results starts value-initialized.
    T results{};
    hr = operation->GetResults(&results);
    if (FAILED(hr)) return call_failed(hr);
    return results;
}

// Starts an operation with `start` and waits for its result.
template <class T, class Start>
Result<T> run_async(Start start) {
    ComPtr<IAsyncOperationShape<T>> operation;
    HRESULT hr = start(operation.put());
    if (FAILED(hr)) return call_failed(hr);
    // A start call that succeeds without handing back an operation fails here before finish is
    // called.
    if (!operation) return no_object();
    return finish(operation.get());
}

Result<ComPtr<RadioList>> radio_list(IRadioStatics* statics) {
    auto list = run_async<RadioList*>([&](auto** op) { return statics->GetRadiosAsync(op); });
    if (!list) return fail(list.error());
    // A completed operation that gives a null list is treated like a missing object.
    if (!*list) return no_object();
    return ComPtr<RadioList>(*list);
}

// Calls `visit` with each Bluetooth radio of the list in order; stops at its first failure.
template <class Visit>
Status for_each_bluetooth_radio(RadioList* list, Visit visit) {
    UINT32 size = 0;
    HRESULT hr = list->get_Size(&size);
    if (FAILED(hr)) return call_failed(hr);
    for (UINT32 i = 0; i < size; ++i) {
        ComPtr<IRadio> radio;
        hr = list->GetAt(i, radio.put());
        if (FAILED(hr)) return call_failed(hr);
        if (!radio) return no_object();
        RadioKind kind = RadioKind::Other;
        hr = radio->get_Kind(&kind);
        if (FAILED(hr)) return call_failed(hr);
        // Radios of any other kind are skipped without calling visit.
        if (kind != RadioKind::Bluetooth) continue;
        if (auto visited = visit(radio.get()); !visited) return visited;
    }
    return Ok{};
}

}  // namespace

Result<std::pair<bool, bool>> read_radio_state(IRadioStatics* statics) {
    auto list = radio_list(statics);
    if (!list) return fail(list.error());
    // With no Bluetooth radio the walk succeeds and the pair is (false, false); one radio that is
    // on makes the second value true.
    bool found = false, on = false;
    auto walked = for_each_bluetooth_radio(list->get(), [&](IRadio* radio) -> Status {
        found = true;
        RadioState state = RadioState::Unknown;
        HRESULT hr = radio->get_State(&state);
        // One unreadable state fails the whole read.
        if (FAILED(hr)) return call_failed(hr);
        if (state == RadioState::On) on = true;
        return Ok{};
    });
    if (!walked) return fail(walked.error());
    return std::pair(found, on);
}

Status switch_bluetooth_radios(IRadioStatics* statics, bool on) {
    const RadioState target = on ? RadioState::On : RadioState::Off;
    auto access = run_async<RadioAccessStatus>([&](auto** op) { return statics->RequestAccessAsync(op); });
    if (!access) return fail(access.error());
    // Any status other than Allowed, including Unspecified, becomes the access-denied failure
    // before the list is read.
    if (*access != RadioAccessStatus::Allowed) return own_failure(kAccessDeniedCode, kBluetoothAccessDenied);
    auto list = radio_list(statics);
    if (!list) return fail(list.error());
    bool found = false;
    auto walked = for_each_bluetooth_radio(list->get(), [&](IRadio* radio) -> Status {
        // A radio already in the target state counts as found and is left alone.
        found = true;
        RadioState state = RadioState::Unknown;
        HRESULT hr = radio->get_State(&state);
        if (FAILED(hr)) return call_failed(hr);
        if (state == target) return Ok{};
        auto changed = run_async<RadioAccessStatus>([&](auto** op) { return radio->SetStateAsync(target, op); });
        if (!changed) return fail(changed.error());
        // A refusal here stops the walk, so radios already switched stay switched.
        if (*changed != RadioAccessStatus::Allowed) return own_failure(kAccessDeniedCode, kBluetoothAccessDenied);
        return Ok{};
    });
    if (!walked) return walked;
    // Checked only after a walk that succeeded.
    if (!found) return own_failure(kNotFoundCode, kNoBluetoothRadio);
    return Ok{};
}

}  // namespace win_api::radio
