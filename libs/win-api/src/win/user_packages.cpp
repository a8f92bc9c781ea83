// The package manager of the Windows Runtime, reached through combase.dll loaded from System32.
// The Runtime is initialised per call in the multi-threaded apartment; a thread already in the
// other apartment is accepted and then left alone.
#include "win_api/user_packages.h"

#include <roapi.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "core_model/text.h"
#include "package_manager_abi.h"
#include "system_library.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

using namespace package_abi;

using RoInitializeFn = HRESULT WINAPI(RO_INIT_TYPE);
using RoUninitializeFn = void WINAPI();
using RoActivateInstanceFn = HRESULT WINAPI(HSTRING, IInspectable**);
using WindowsCreateStringFn = HRESULT WINAPI(LPCWSTR, UINT32, HSTRING*);
using WindowsDeleteStringFn = HRESULT WINAPI(HSTRING);
using WindowsGetStringRawBufferFn = PCWSTR WINAPI(HSTRING, UINT32*);

// The Runtime functions of one call.
struct Runtime {
    // The library sits in an optional so load_runtime can fill it after construction. The function
    // pointers below are valid only while it stays loaded.
    std::optional<SystemLibrary> library;
    RoInitializeFn* ro_initialize = nullptr;
    RoUninitializeFn* ro_uninitialize = nullptr;
    RoActivateInstanceFn* activate = nullptr;
    WindowsCreateStringFn* create_string = nullptr;
    WindowsDeleteStringFn* delete_string = nullptr;
    WindowsGetStringRawBufferFn* raw_buffer = nullptr;
};

// Failures carry an HRESULT so the callers can word them their own way.
template <class T>
struct HrResult {
    // ok() uses SUCCEEDED, so S_FALSE and other success codes count as success.
    HRESULT hr = S_OK;
    T value{};
    bool ok() const { return SUCCEEDED(hr); }
};

// On success this returns a pointer to the same rt. A load failure becomes ERROR_MOD_NOT_FOUND,
// which drops the loader's text. If any of the six exports is missing, the whole load fails with
// ERROR_PROC_NOT_FOUND.
HrResult<Runtime*> load_runtime(Runtime& rt) {
    auto library = SystemLibrary::load(L"combase.dll");
    if (!library) return {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), nullptr};
    rt.library.emplace(std::move(*library));
    const SystemLibrary& combase = *rt.library;
    rt.ro_initialize = combase.function<RoInitializeFn>("RoInitialize");
    rt.ro_uninitialize = combase.function<RoUninitializeFn>("RoUninitialize");
    rt.activate = combase.function<RoActivateInstanceFn>("RoActivateInstance");
    rt.create_string = combase.function<WindowsCreateStringFn>("WindowsCreateString");
    rt.delete_string = combase.function<WindowsDeleteStringFn>("WindowsDeleteString");
    rt.raw_buffer = combase.function<WindowsGetStringRawBufferFn>("WindowsGetStringRawBuffer");
    if (!rt.ro_initialize || !rt.ro_uninitialize || !rt.activate || !rt.create_string || !rt.delete_string ||
        !rt.raw_buffer) {
        return {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), nullptr};
    }
    return {S_OK, &rt};
}

// An owned HSTRING.
class HString {
public:
    // The object keeps a reference to the Runtime, so it must not outlive it, because its
    // destructor calls delete_string.
    HString(const Runtime& rt) : rt_(rt) {}
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    ~HString() {
        if (s_) rt_.delete_string(s_);
    }
    HSTRING get() const { return s_; }
    // Any string already held is freed before its slot is handed out. This lets the same object be
    // reused as an out parameter without leaking.
    HSTRING* put() {
        if (s_) rt_.delete_string(std::exchange(s_, nullptr));
        return &s_;
    }
    std::string text() const {
        UINT32 length = 0;
        PCWSTR buffer = rt_.raw_buffer(s_, &length);
        // The text uses the length the buffer reports and is converted lossily, so unpaired UTF-16
        // does not fail the call.
        return buffer ? core_model::utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length))
                      : std::string();
    }

private:
    const Runtime& rt_;
    HSTRING s_ = nullptr;
};

HRESULT make_hstring(const Runtime& rt, std::wstring_view text, HString& out) {
    return rt.create_string(text.data(), static_cast<UINT32>(text.size()), out.put());
}

// RoInitialize for the length of one call.
class RuntimeApartment {
public:
    RuntimeApartment(const Runtime& rt) : rt_(rt) {}
    // RPC_E_CHANGED_MODE means the thread is already in the other apartment. It is accepted, but
    // owns_ stays false, so nothing is uninitialised. Any success code, S_FALSE included, sets
    // owns_, so each successful RoInitialize is matched by one RoUninitialize.
    HRESULT enter() {
        HRESULT hr = rt_.ro_initialize(RO_INIT_MULTITHREADED);
        if (hr == RPC_E_CHANGED_MODE) return S_OK;
        if (SUCCEEDED(hr)) owns_ = true;
        return hr;
    }
    ~RuntimeApartment() {
        if (owns_) rt_.ro_uninitialize();
    }

private:
    const Runtime& rt_;
    bool owns_ = false;
};

// The class is activated by its name, and IPackageManager is then requested by IID. A success code
// from activation with a null instance becomes E_POINTER.
HRESULT create_package_manager(const Runtime& rt, ComPtr<IPackageManager>& manager) {
    HString class_name(rt);
    HRESULT hr = make_hstring(rt, kPackageManagerClass, class_name);
    if (FAILED(hr)) return hr;
    ComPtr<IInspectable> instance;
    hr = rt.activate(class_name.get(), instance.put());
    if (FAILED(hr)) return hr;
    if (!instance) return E_POINTER;
    return instance->QueryInterface(kIidPackageManager, manager.put_void());
}

// The whole walk; any failing call or missing object ends it.
HRESULT walk_packages(const Runtime& rt, const std::function<bool(const UserPackage&)>& visit) {
    ComPtr<IPackageManager> manager;
    HRESULT hr = create_package_manager(rt, manager);
    if (FAILED(hr)) return hr;
    HString current_user(rt);  // null: the empty id
    ComPtr<IPackageIterable> packages;
    hr = manager->FindPackagesByUserSecurityId(current_user.get(), packages.put());
    if (FAILED(hr)) return hr;
    if (!packages) return E_POINTER;
    ComPtr<IPackageIterator> it;
    hr = packages->First(it.put());
    if (FAILED(hr)) return hr;
    if (!it) return E_POINTER;
    boolean has_current = 0;
    hr = it->get_HasCurrent(&has_current);
    while (SUCCEEDED(hr) && has_current) {
        ComPtr<IPackage> package;
        hr = it->get_Current(package.put());
        if (FAILED(hr)) return hr;
        if (!package) return E_POINTER;
        ComPtr<IPackageId> id;
        hr = package->get_Id(id.put());
        if (FAILED(hr)) return hr;
        if (!id) return E_POINTER;
        // Fresh strings are made for each package and freed at the end of the iteration. Both are
        // turned into UTF-8 before visit runs.
        HString full_name(rt), family_name(rt);
        if (FAILED(hr = id->get_FullName(full_name.put()))) return hr;
        if (FAILED(hr = id->get_FamilyName(family_name.put()))) return hr;
        boolean framework = 0;
        if (FAILED(hr = package->get_IsFramework(&framework))) return hr;
        if (!visit(UserPackage{full_name.text(), family_name.text(), framework != 0})) return S_OK;
        hr = it->MoveNext(&has_current);
    }
    return hr;
}

// One call in an initialised Runtime: the HRESULT of whatever failed first.
template <class Body>
HRESULT with_runtime(Body&& body) {
    // rt is declared before apartment, so the apartment is destroyed first. That calls
    // RoUninitialize while combase is still loaded, before rt frees the library.
    Runtime rt;
    auto loaded = load_runtime(rt);
    if (!loaded.ok()) return loaded.hr;
    RuntimeApartment apartment(rt);
    HRESULT hr = apartment.enter();
    if (FAILED(hr)) return hr;
    return body(rt);
}

// Starts the removal, waits for it to end, and then returns the deployment's extended error code.
// S_OK there means the package was removed.
HRESULT remove_package(const Runtime& rt, std::string_view full_name) {
    ComPtr<IPackageManager> manager;
    HRESULT hr = create_package_manager(rt, manager);
    if (FAILED(hr)) return hr;
    HString name(rt);
    if (FAILED(hr = make_hstring(rt, to_wide(full_name), name))) return hr;
    ComPtr<IDeploymentOperation> operation;
    hr = manager->RemovePackageAsync(name.get(), operation.put());
    if (FAILED(hr)) return hr;
    if (!operation) return E_POINTER;
    ComPtr<IAsyncInfo> info;
    if (FAILED(hr = operation.query(kIidAsyncInfo, info))) return hr;
    // The removal reports its end through its status; the calling worker waits for it.
    AsyncStatus status = AsyncStatus::Started;
    // The status is polled every 25 ms for as long as it reads Started, with no time limit. A
    // failed status read ends the wait with that HRESULT.
    while (SUCCEEDED(hr = info->get_Status(&status)) && status == AsyncStatus::Started) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    HRESULT wait_error = S_OK;
    if (FAILED(hr)) {
        wait_error = hr;
    } else if (status == AsyncStatus::Canceled) {
        wait_error = HRESULT_FROM_WIN32(ERROR_CANCELLED);
    } else if (status == AsyncStatus::Error) {
        wait_error = E_FAIL;
    }
    // When the wait failed, was cancelled or ended in error, the operation's own error code is
    // preferred if it is a failure code. Otherwise the generic code chosen above is returned.
    if (FAILED(wait_error)) {
        HRESULT code = S_OK;
        if (SUCCEEDED(info->get_ErrorCode(&code)) && FAILED(code)) return code;
        return wait_error;
    }
    ComPtr<IDeploymentResult> result;
    if (FAILED(hr = operation->GetResults(result.put()))) return hr;
    if (!result) return E_POINTER;
    HRESULT extended = S_OK;
    if (FAILED(hr = result->get_ExtendedErrorCode(&extended))) return hr;
    return extended;
}

}  // namespace

Status walk_user_packages(const std::function<bool(const UserPackage&)>& visit) {
    HRESULT hr = with_runtime([&](const Runtime& rt) { return walk_packages(rt, visit); });
    if (FAILED(hr)) return fail(windows_error_text(hr));
    return Ok{};
}

// The search takes the first non-framework package whose family name matches, ignoring ASCII case,
// and stops the walk there. The optional is empty when no package matches.
Result<std::optional<std::string>> find_user_packages(std::string_view package_family) {
    std::optional<std::string> found;
    auto walked = walk_user_packages([&](const UserPackage& package) {
        if (package.is_framework || !core_model::eq_ignore_ascii_case(package.family_name, package_family)) return true;
        found = package.full_name;
        return false;
    });
    if (!walked) return Error{walked.error()};
    return found;
}

Status remove_msix_package(std::string_view package_full_name) {
    // The failure text names the package's full name together with the Windows wording of the
    // HRESULT.
    HRESULT hr = with_runtime([&](const Runtime& rt) { return remove_package(rt, package_full_name); });
    if (FAILED(hr)) {
        return fail("Could not remove MSIX package " + std::string(package_full_name) + ": " + windows_error_text(hr));
    }
    return Ok{};
}

}  // namespace win_api
