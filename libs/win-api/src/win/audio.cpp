// Core Audio: endpoints of both flows and the sessions on the active output devices, read and
// changed through COM in the calling thread's multi-threaded apartment.
#include "win_api/audio.h"

#include <windows.h>
#include <audiopolicy.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <propidl.h>
#include <propsys.h>

#include <vector>

#include "core_model/text.h"
#include "policy_config.h"
#include "system_library.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// CLSCTX_ALL as a DWORD, so one constant serves CoCreateInstance and IMMDevice::Activate alike.
constexpr DWORD kClsctxAll = CLSCTX_ALL;
// State mask listing only active devices; it is also the exact value GetState must return for an
// endpoint to be reported as active.
constexpr DWORD kStateActive = 1;
// Wider mask for the endpoint listing, so endpoints that are not active still appear, reported
// with active false.
constexpr DWORD kStateActiveOrDisabled = 3;
// Process access right passed to OpenProcess; it is all QueryFullProcessImageNameW needs here.
constexpr DWORD kQueryLimitedInformation = 0x1000;
// Image path buffer size in UTF-16 units; it is passed in as the capacity, and the call overwrites
// it with the count written.
constexpr DWORD kImageBufferUnits = 32768;

// The device's friendly name property.
const PROPERTYKEY kDeviceFriendlyName = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};

// The peak meter of a device or session; the platform headers name it without declaring it.
const IID kIID_IAudioMeterInformation = {0xC02216F6, 0x8C67, 0x4B5B, {0x9D, 0x00, 0xD0, 0x08, 0xE7, 0x3E, 0x00, 0x64}};
// The methods are declared in the interface's slot order after IUnknown. Only GetPeakValue is
// called, but the other slots must stay so the vtable lines up.
struct AudioMeter : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPeakValue(float* peak) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMeteringChannelCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetChannelsPeakValues(UINT32 count, float* peaks) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* mask) = 0;
};

using PropVariantToStringAllocFn = HRESULT WINAPI(const PROPVARIANT&, wchar_t**);

// COM for this call, then the device enumerator; the enumerator is released before COM is.
struct AudioCall {
    // Declared before the enumerator: members are destroyed in reverse order, so the enumerator is
    // released while the apartment is still entered. Swapping the two fields would release a COM
    // object after leaving COM.
    ComApartment apartment;
    ComPtr<IMMDeviceEnumerator> enumerator;
};

// Also used with E_POINTER when a call reports success but hands back a null interface, so callers
// can always dereference what they receive.
Error com_fail(HRESULT hr) { return fail(com_error_text(hr)); }

// Callers keep the returned AudioCall alive for all their COM work. If creation fails after the
// apartment was entered, the returned error destroys `call`, and the apartment is left again.
Result<AudioCall> open_audio() {
    auto apartment = ComApartment::enter(ComThreading::MultiThreaded);
    if (!apartment) return Error{apartment.error()};
    AudioCall call{std::move(*apartment), {}};
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, kClsctxAll, __uuidof(IMMDeviceEnumerator),
                                  call.enumerator.put_void());
    if (FAILED(hr)) return com_fail(hr);
    if (!call.enumerator) return com_fail(E_POINTER);
    return call;
}

// `iid` defaults to T's uuid. AudioMeter has none, so the meter IID is passed explicitly. A
// success with a null result is turned into E_POINTER.
template <class T>
HRESULT activate(IMMDevice* device, ComPtr<T>& out, REFIID iid = __uuidof(T)) {
    HRESULT hr = device->Activate(iid, kClsctxAll, nullptr, out.put_void());
    if (SUCCEEDED(hr) && !out) hr = E_POINTER;
    return hr;
}

std::string take_co_text(wchar_t* text, bool strict) {
    // Ownership is taken before the null check, so the COM string is freed on every path,
    // including a failed strict conversion. With `strict`, text that is not valid UTF-16 gives an
    // empty string instead of an approximation.
    CoTaskMemory<wchar_t> owned(text);
    if (!text) return {};
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text), wcslen(text));
    if (strict) return core_model::utf16_to_utf8(units).value_or("");
    return wide_to_string(units);
}

// The endpoint id of a device: empty when Windows gives no string or one that is not UTF-16.
Result<std::string> device_id(IMMDevice* device) {
    wchar_t* id = nullptr;
    HRESULT hr = device->GetId(&id);
    if (FAILED(hr)) {
        // A failed call may still have set the pointer. CoTaskMemFree accepts null, so this is
        // harmless when nothing was set.
        CoTaskMemFree(id);
        return com_fail(hr);
    }
    // Strict, because ids are compared for equality against the default endpoint ids and passed
    // back to GetDevice.
    return take_co_text(id, true);
}

// Any failure, including no default for this flow and role, collapses to "no default", so the
// listing goes on with the flags left false.
std::optional<std::string> default_endpoint_id(IMMDeviceEnumerator* enumerator, EDataFlow flow, ERole role) {
    ComPtr<IMMDevice> device;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(flow, role, device.put())) || !device) return std::nullopt;
    auto id = device_id(device.get());
    if (!id) return std::nullopt;
    return *id;
}

// Returns empty when the store, the property, propsys.dll or its converter is unavailable;
// list_audio_endpoints then falls back to the id. PropVariantToStringAlloc is looked up at run
// time from the optional library.
std::string friendly_name(IMMDevice* device, const SystemLibrary* propsys) {
    ComPtr<IPropertyStore> store;
    if (FAILED(device->OpenPropertyStore(STGM_READ, store.put())) || !store) return {};
    PROPVARIANT value;
    // Initialised before GetValue so that the PropVariantClear below is valid on every path,
    // including a failed read.
    PropVariantInit(&value);
    std::string name;
    if (SUCCEEDED(store->GetValue(kDeviceFriendlyName, &value)) && propsys) {
        if (auto* to_string = propsys->function<PropVariantToStringAllocFn>("PropVariantToStringAlloc")) {
            wchar_t* text = nullptr;
            if (SUCCEEDED(to_string(value, &text))) {
                name = take_co_text(text, false);
            } else {
                CoTaskMemFree(text);
            }
        }
    }
    PropVariantClear(&value);
    return name;
}

// The active output devices' sessions that are not expired and have an identifier, in order;
// `visit` returns true to stop the walk.
template <class Visit>
Status walk_sessions(IMMDeviceEnumerator* enumerator, Visit&& visit) {
    ComPtr<IMMDeviceCollection> devices;
    // Only render endpoints are walked, so capture devices' sessions are never listed or found.
    HRESULT hr = enumerator->EnumAudioEndpoints(eRender, kStateActive, devices.put());
    if (FAILED(hr) || !devices) return com_fail(FAILED(hr) ? hr : E_POINTER);
    UINT device_count = 0;
    if (FAILED(hr = devices->GetCount(&device_count))) return com_fail(hr);
    // A failure on a device or its session manager ends the whole walk with an error. A failure on
    // a single session only skips that session.
    for (UINT d = 0; d < device_count; ++d) {
        ComPtr<IMMDevice> device;
        hr = devices->Item(d, device.put());
        if (FAILED(hr) || !device) return com_fail(FAILED(hr) ? hr : E_POINTER);
        ComPtr<IAudioSessionManager2> manager;
        if (FAILED(hr = activate(device.get(), manager))) return com_fail(hr);
        ComPtr<IAudioSessionEnumerator> sessions;
        hr = manager->GetSessionEnumerator(sessions.put());
        if (FAILED(hr) || !sessions) return com_fail(FAILED(hr) ? hr : E_POINTER);
        int session_count = 0;
        if (FAILED(hr = sessions->GetCount(&session_count))) return com_fail(hr);
        for (int s = 0; s < session_count; ++s) {
            ComPtr<IAudioSessionControl> control;
            if (FAILED(sessions->GetSession(s, control.put())) || !control) continue;
            ComPtr<IAudioSessionControl2> control2;
            if (FAILED(control.query(__uuidof(IAudioSessionControl2), control2)) || !control2) continue;
            AudioSessionState state = AudioSessionStateInactive;
            // A failed state read does not skip the session: it keeps the Inactive default and is
            // still visited.
            if (SUCCEEDED(control2->GetState(&state)) && state == AudioSessionStateExpired) continue;
            wchar_t* raw_id = nullptr;
            if (FAILED(control2->GetSessionInstanceIdentifier(&raw_id))) {
                CoTaskMemFree(raw_id);
                continue;
            }
            // change_session matches against exactly this converted text, so listing and lookup
            // must both produce ids through this one path.
            const std::string id = take_co_text(raw_id, false);
            // Returns Ok at once, leaving any remaining sessions and devices unvisited.
            if (visit(control2.get(), id)) return Ok{};
        }
    }
    return Ok{};
}

// Returns nullopt when the process cannot be opened (for example, if it has exited or access is
// denied) or when the query fails.
std::optional<std::string> process_image_path(std::uint32_t process_id) {
    OwnedHandle process(OpenProcess(kQueryLimitedInformation, FALSE, process_id));
    if (!process) return std::nullopt;
    std::vector<wchar_t> buffer(kImageBufferUnits, L'\0');
    DWORD size = kImageBufferUnits;
    const BOOL ok = QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &size);
    // The handle is closed once `size` is known; it is not needed for the conversion.
    process.reset();
    if (!ok) return std::nullopt;
    // `size` now holds the characters written, excluding the terminator.
    return wide_to_string(buffer.data(), size);
}

// A session without ISimpleAudioVolume, or whose volume cannot be read, yields nullopt and is left
// out of the list. The remaining fields are filled best-effort and keep their defaults on failure.
std::optional<AudioSession> read_session(IAudioSessionControl2* control, const std::string& id) {
    ComPtr<ISimpleAudioVolume> volume;
    if (FAILED(control->QueryInterface(__uuidof(ISimpleAudioVolume), volume.put_void())) || !volume) return std::nullopt;
    float level = 0.0f;
    if (FAILED(volume->GetMasterVolume(&level))) return std::nullopt;
    AudioSession session;
    session.session_id = id;
    DWORD pid = 0;
    if (SUCCEEDED(control->GetProcessId(&pid))) session.process_id = pid;

    std::optional<std::string> display_name;
    wchar_t* raw_name = nullptr;
    if (SUCCEEDED(control->GetDisplayName(&raw_name))) {
        display_name = take_co_text(raw_name, false);
    } else {
        CoTaskMemFree(raw_name);
    }
    // Name precedence: a usable display name; otherwise the system-sounds label; otherwise the
    // process image. A name beginning with '@' is not shown as is. The image is looked up only in
    // the last case, so no process is opened when it is not needed.
    const bool usable_name = display_name && !display_name->empty() && display_name->front() != '@';
    // Compared with S_OK rather than SUCCEEDED, because S_FALSE (meaning "not system sounds") also
    // counts as success.
    const bool system_sounds = !usable_name && control->IsSystemSoundsSession() == S_OK;
    std::optional<std::string> image;
    if (!usable_name && !system_sounds) image = process_image_path(session.process_id);
    session.name = session_display_name(display_name, system_sounds, image, session.process_id);

    session.volume_percent = volume_percent_from_scalar(level);
    BOOL muted = FALSE;
    if (SUCCEEDED(volume->GetMute(&muted))) session.muted = muted != FALSE;
    ComPtr<AudioMeter> meter;
    float peak = 0.0f;
    if (SUCCEEDED(control->QueryInterface(kIID_IAudioMeterInformation, meter.put_void())) && meter &&
        SUCCEEDED(meter->GetPeakValue(&peak))) {
        session.peak = peak;
    }
    return session;
}

// The device named by an endpoint id, with COM open for the call.
struct EndpointCall {
    // Same ordering rule as AudioCall: the device is released before the enumerator and the
    // apartment. The wide id is kept because GetDevice and the policy calls take it, and its c_str
    // must stay valid for them.
    AudioCall call;
    ComPtr<IMMDevice> device;
    std::wstring id;
};

Result<EndpointCall> open_endpoint(std::string_view endpoint_id) {
    // The id is checked before COM is entered, so a malformed id fails without touching the audio
    // stack.
    if (auto ok = check_endpoint_id(endpoint_id); !ok) return Error{ok.error()};
    std::wstring id = to_wide(endpoint_id);
    auto call = open_audio();
    if (!call) return Error{call.error()};
    EndpointCall endpoint{std::move(*call), {}, std::move(id)};
    HRESULT hr = endpoint.call.enumerator->GetDevice(endpoint.id.c_str(), endpoint.device.put());
    if (FAILED(hr)) return com_fail(hr);
    if (!endpoint.device) return com_fail(E_POINTER);
    return endpoint;
}

// Callers create this while their EndpointCall, and so its apartment, is still alive.
Result<ComPtr<IPolicyConfig>> create_policy_config() {
    ComPtr<IPolicyConfig> policy;
    HRESULT hr = CoCreateInstance(kCLSID_PolicyConfig, nullptr, kClsctxAll, kIID_IPolicyConfig, policy.put_void());
    if (FAILED(hr)) return com_fail(hr);
    if (!policy) return com_fail(E_POINTER);
    return policy;
}

// `change` returns an HRESULT. An activation failure and a change failure both surface through
// com_fail.
template <class Change>
Status change_endpoint_volume(std::string_view endpoint_id, Change&& change) {
    auto endpoint = open_endpoint(endpoint_id);
    if (!endpoint) return Error{endpoint.error()};
    ComPtr<IAudioEndpointVolume> volume;
    HRESULT hr = activate(endpoint->device.get(), volume);
    if (SUCCEEDED(hr)) hr = change(volume.get());
    if (FAILED(hr)) return com_fail(hr);
    return Ok{};
}

// `found` distinguishes "no session has that id" from a failed walk or a failed change. The walk
// stops at the first matching session, so later duplicates are never touched.
template <class Change>
Status change_session(std::string_view session_id, Change&& change) {
    auto call = open_audio();
    if (!call) return Error{call.error()};
    bool found = false;
    HRESULT result = S_OK;
    auto walked = walk_sessions(call->enumerator.get(), [&](IAudioSessionControl2* control, const std::string& id) {
        if (id != session_id) return false;
        found = true;
        ComPtr<ISimpleAudioVolume> volume;
        result = control->QueryInterface(__uuidof(ISimpleAudioVolume), volume.put_void());
        if (SUCCEEDED(result) && !volume) result = E_POINTER;
        if (SUCCEEDED(result)) result = change(volume.get());
        return true;
    });
    // Walk errors take precedence over kSessionGone, and that in turn over the change's own
    // HRESULT.
    if (!walked) return walked;
    if (!found) return fail(kSessionGone);
    if (FAILED(result)) return com_fail(result);
    return Ok{};
}

}  // namespace

// Render endpoints come first, then capture. A failure to get a device, its id or its state aborts
// the whole list; volume, meter and name are best-effort.
Result<std::vector<AudioEndpoint>> list_audio_endpoints() {
    auto call = open_audio();
    if (!call) return Error{call.error()};
    IMMDeviceEnumerator* enumerator = call->enumerator.get();
    // Loaded once per listing. If it fails, `names` is null and every endpoint falls back to its
    // id as its name.
    auto propsys = SystemLibrary::load(L"propsys.dll");
    const SystemLibrary* names = propsys ? &*propsys : nullptr;

    std::vector<AudioEndpoint> endpoints;
    for (const EDataFlow flow : {eRender, eCapture}) {
        // Defaults are read once per flow, then compared by id. For example, if the console
        // default is "X", only the device whose id is "X" gets is_default.
        const auto console = default_endpoint_id(enumerator, flow, eConsole);
        const auto communications = default_endpoint_id(enumerator, flow, eCommunications);
        ComPtr<IMMDeviceCollection> devices;
        HRESULT hr = enumerator->EnumAudioEndpoints(flow, kStateActiveOrDisabled, devices.put());
        if (FAILED(hr) || !devices) return com_fail(FAILED(hr) ? hr : E_POINTER);
        UINT count = 0;
        if (FAILED(hr = devices->GetCount(&count))) return com_fail(hr);
        for (UINT i = 0; i < count; ++i) {
            ComPtr<IMMDevice> device;
            hr = devices->Item(i, device.put());
            if (FAILED(hr) || !device) return com_fail(FAILED(hr) ? hr : E_POINTER);
            AudioEndpoint endpoint;
            auto id = device_id(device.get());
            if (!id) return Error{id.error()};
            endpoint.id = std::move(*id);
            endpoint.flow = flow == eRender ? kAudioFlowRender : kAudioFlowCapture;

            ComPtr<IAudioEndpointVolume> volume;
            ComPtr<AudioMeter> meter;
            // A failed activation (for example, on a disabled endpoint) clears the pointer, so the
            // volume, mute and peak fields keep their defaults.
            if (FAILED(activate(device.get(), volume))) volume.reset();
            if (FAILED(activate(device.get(), meter, kIID_IAudioMeterInformation))) meter.reset();
            float peak = 0.0f;
            if (meter && SUCCEEDED(meter->GetPeakValue(&peak))) endpoint.peak = peak;

            endpoint.name = friendly_name(device.get(), names);
            if (endpoint.name.empty()) endpoint.name = endpoint.id;
            endpoint.is_default = console && *console == endpoint.id;
            endpoint.is_default_communications = communications && *communications == endpoint.id;
            if (volume) {
                float level = 0.0f;
                if (SUCCEEDED(volume->GetMasterVolumeLevelScalar(&level))) {
                    endpoint.volume_percent = volume_percent_from_scalar(level);
                }
                BOOL muted = FALSE;
                if (SUCCEEDED(volume->GetMute(&muted))) endpoint.muted = muted != FALSE;
            }
            DWORD state = 0;
            if (FAILED(hr = device->GetState(&state))) return com_fail(hr);
            endpoint.active = state == kStateActive;
            endpoints.push_back(std::move(endpoint));
        }
    }
    return endpoints;
}

Result<std::vector<AudioSession>> list_audio_sessions() {
    auto call = open_audio();
    if (!call) return Error{call.error()};
    std::vector<AudioSession> sessions;
    auto walked = walk_sessions(call->enumerator.get(), [&](IAudioSessionControl2* control, const std::string& id) {
        if (auto session = read_session(control, id)) sessions.push_back(std::move(*session));
        return false;
    });
    if (!walked) return Error{walked.error()};
    return sessions;
}

Status set_default_audio_endpoint(std::string_view endpoint_id, std::span<const AudioRole> roles) {
    auto endpoint = open_endpoint(endpoint_id);
    if (!endpoint) return Error{endpoint.error()};
    // Only the wide id is needed from here on. The apartment stays entered through endpoint->call
    // until return.
    endpoint->device.reset();
    auto policy = create_policy_config();
    if (!policy) return Error{policy.error()};
    // Roles are applied in the order given. The first failure returns, leaving any earlier roles
    // already switched to this endpoint.
    for (AudioRole role : roles) {
        // The role is passed as its numeric value.
        HRESULT hr = (*policy)->SetDefaultEndpoint(endpoint->id.c_str(), static_cast<UINT32>(role));
        if (FAILED(hr)) return com_fail(hr);
    }
    return Ok{};
}

Status set_endpoint_visibility(std::string_view endpoint_id, bool visible) {
    auto endpoint = open_endpoint(endpoint_id);
    if (!endpoint) return Error{endpoint.error()};
    endpoint->device.reset();
    auto policy = create_policy_config();
    if (!policy) return Error{policy.error()};
    // `visible` is passed as 1 or 0.
    HRESULT hr = (*policy)->SetEndpointVisibility(endpoint->id.c_str(), visible ? 1 : 0);
    if (FAILED(hr)) return com_fail(hr);
    return Ok{};
}

Status set_endpoint_volume(std::string_view endpoint_id, std::uint32_t percent) {
    return change_endpoint_volume(endpoint_id, [&](IAudioEndpointVolume* volume) {
        return volume->SetMasterVolumeLevelScalar(volume_scalar_from_percent(percent), nullptr);
    });
}

Status set_endpoint_mute(std::string_view endpoint_id, bool muted) {
    return change_endpoint_volume(endpoint_id, [&](IAudioEndpointVolume* volume) {
        return volume->SetMute(muted ? TRUE : FALSE, nullptr);
    });
}

// Sessions are looked up by the id that list_audio_sessions reports, among the active output
// devices only.
Status set_session_volume(std::string_view session_id, std::uint32_t percent) {
    return change_session(session_id, [&](ISimpleAudioVolume* volume) {
        return volume->SetMasterVolume(volume_scalar_from_percent(percent), nullptr);
    });
}

Status set_session_mute(std::string_view session_id, bool muted) {
    return change_session(session_id, [&](ISimpleAudioVolume* volume) {
        return volume->SetMute(muted ? TRUE : FALSE, nullptr);
    });
}

}  // namespace win_api
