/*
 * Lists the current user's app packages through the Windows Runtime without linking to it.
 * walk_user_packages loads combase.dll, resolves six runtime functions into a Runtime table,
 * enters a RuntimeApartment and then calls walk. walk activates the package manager by its class
 * name, queries it for IPackageManager, iterates the packages of the current user and turns each
 * package's family name, full name and framework flag into a UserPackage for the visitor. HString
 * and RuntimeApartment keep a reference to the Runtime table, so the table must outlive both.
 * Every failed call, or a null object (reported as E_POINTER), ends the walk with that HRESULT's
 * text.
 */
#include "win/package_manager.h"

#include <hstring.h>
#include <inspectable.h>

#include <string>

#include "win/system_library.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

// ---- Interfaces of the package manager (vtable order as the runtime defines it) ----------------

struct IPackageId : IInspectable {
    // Slot order must match the runtime's vtable. Only get_FullName and get_FamilyName are called;
    // the methods above them keep those two in their slots.
    virtual HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Version(void* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Architecture(INT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResourceId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Publisher(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PublisherId(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FullName(HSTRING* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FamilyName(HSTRING* value) = 0;
};

// Only get_Id and get_IsFramework are called; get_InstalledLocation keeps get_IsFramework in the
// third slot.
struct IPackage : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(IPackageId** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_InstalledLocation(IInspectable** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsFramework(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Dependencies(IInspectable** value) = 0;
};

// IIterator<Package> and IIterable<Package>: only called through, never queried for.
struct IPackageIterator : IInspectable {
    // Called in the order get_HasCurrent, get_Current, MoveNext; GetMany is never called.
    virtual HRESULT STDMETHODCALLTYPE get_Current(IPackage** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasCurrent(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveNext(boolean* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMany(UINT32 capacity, IPackage** items, UINT32* actual) = 0;
};

struct IPackageIterable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE First(IPackageIterator** value) = 0;
};

// Only FindPackagesByUserSecurityId is called. The six methods before it keep it in the seventh
// slot after IInspectable.
struct IPackageManager : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE AddPackageAsync(void* uri, void* dependencies, INT32 options, void** op) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdatePackageAsync(void* uri, void* dependencies, INT32 options, void** op) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemovePackageAsync(HSTRING full_name, void** op) = 0;
    virtual HRESULT STDMETHODCALLTYPE StagePackageAsync(void* uri, void* dependencies, void** op) = 0;
    virtual HRESULT STDMETHODCALLTYPE RegisterPackageAsync(void* uri, void* dependencies, INT32 options, void** op) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindPackages(IPackageIterable** packages) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindPackagesByUserSecurityId(HSTRING user_sid, IPackageIterable** packages) = 0;
};

// {9A7D4B65-5E8F-4FC7-A2E5-7F6925CB8B53}
constexpr IID kIidPackageManager = {0x9A7D4B65, 0x5E8F, 0x4FC7, {0xA2, 0xE5, 0x7F, 0x69, 0x25, 0xCB, 0x8B, 0x53}};
// {163C792F-BD75-413C-BF23-B1FE7B95D825}
constexpr IID kIidPackage = {0x163C792F, 0xBD75, 0x413C, {0xBF, 0x23, 0xB1, 0xFE, 0x7B, 0x95, 0xD8, 0x25}};

// Turned into an HSTRING and passed to RoActivateInstance.
constexpr wchar_t kPackageManagerClass[] = L"Windows.Management.Deployment.PackageManager";
// The value passed to RoInitialize for a multi-threaded apartment.
constexpr int kRoInitMultithreaded = 1;

using RoInitializeFn = HRESULT WINAPI(int);
using RoUninitializeFn = void WINAPI();
using RoActivateInstanceFn = HRESULT WINAPI(HSTRING, IInspectable**);
using WindowsCreateStringFn = HRESULT WINAPI(LPCWSTR, UINT32, HSTRING*);
using WindowsDeleteStringFn = HRESULT WINAPI(HSTRING);
using WindowsGetStringRawBufferFn = PCWSTR WINAPI(HSTRING, UINT32*);

// Filled from combase.dll by walk_user_packages, which checks every pointer for null before
// anything calls through it.
struct Runtime {
    RoInitializeFn* initialize = nullptr;
    RoUninitializeFn* uninitialize = nullptr;
    RoActivateInstanceFn* activate = nullptr;
    WindowsCreateStringFn* create_string = nullptr;
    WindowsDeleteStringFn* delete_string = nullptr;
    WindowsGetStringRawBufferFn* raw_buffer = nullptr;
};

// An owned HSTRING.
class HString {
public:
    // Keeps a reference to the table, which must outlive the string.
    HString(const Runtime& runtime) : runtime_(runtime) {}
    HString(const HString&) = delete;
    HString& operator=(const HString&) = delete;
    ~HString() {
        if (value_) runtime_.delete_string(value_);
    }
    HSTRING get() const { return value_; }
    // Frees any string already held before handing out the slot, so passing the same HString to
    // another call does not leak the earlier string.
    HSTRING* put() {
        if (value_) runtime_.delete_string(value_);
        value_ = nullptr;
        return &value_;
    }
    // Converts exactly the number of UTF-16 units the runtime reports. A null buffer gives an
    // empty string.
    std::string to_utf8() const {
        UINT32 length = 0;
        PCWSTR units = runtime_.raw_buffer(value_, &length);
        return units ? wide_to_string(units, length) : std::string();
    }

private:
    const Runtime& runtime_;
    HSTRING value_ = nullptr;
};

// The Windows Runtime on this thread for one walk.
class RuntimeApartment {
public:
    explicit RuntimeApartment(const Runtime& runtime) : runtime_(runtime) {}
    RuntimeApartment(const RuntimeApartment&) = delete;
    RuntimeApartment& operator=(const RuntimeApartment&) = delete;
    ~RuntimeApartment() {
        if (owns_) runtime_.uninitialize();
    }
    // RPC_E_CHANGED_MODE means the thread is already in the other apartment type. That is
    // accepted, but owns_ stays false, so the destructor never calls RoUninitialize for an
    // initialisation this object did not make. Every succeeding call sets owns_, which keeps each
    // counted RoInitialize paired with one RoUninitialize.
    HRESULT enter() {
        HRESULT hr = runtime_.initialize(kRoInitMultithreaded);
        if (hr == RPC_E_CHANGED_MODE) return S_OK;
        if (SUCCEEDED(hr)) owns_ = true;
        return hr;
    }

private:
    const Runtime& runtime_;
    bool owns_ = false;
};

Error runtime_failure(HRESULT hr) { return Error{com_error_text(hr)}; }

Status walk(const Runtime& runtime, const std::function<bool(const UserPackage&)>& visit) {
    HString class_name(runtime);
    // The length excludes the terminating NUL, as WindowsCreateString expects.
    HRESULT hr = runtime.create_string(kPackageManagerClass, static_cast<UINT32>(wcslen(kPackageManagerClass)),
                                       class_name.put());
    if (FAILED(hr)) return runtime_failure(hr);
    ComPtr<IInspectable> activated;
    hr = runtime.activate(class_name.get(), activated.put());
    if (FAILED(hr)) return runtime_failure(hr);
    if (!activated) return runtime_failure(E_POINTER);
    ComPtr<IPackageManager> manager;
    // The activated object comes back as IInspectable and must be queried for the package-manager
    // interface before its slots can be used.
    hr = activated.query(kIidPackageManager, manager);
    if (FAILED(hr)) return runtime_failure(hr);
    if (!manager) return runtime_failure(E_POINTER);

    // An empty security id means the current user.
    ComPtr<IPackageIterable> packages;
    hr = manager->FindPackagesByUserSecurityId(nullptr, packages.put());
    if (FAILED(hr)) return runtime_failure(hr);
    if (!packages) return runtime_failure(E_POINTER);
    ComPtr<IPackageIterator> it;
    hr = packages->First(it.put());
    if (FAILED(hr)) return runtime_failure(hr);
    if (!it) return runtime_failure(E_POINTER);

    // An empty package list leaves has_current false, and the walk ends with success without
    // entering the loop.
    boolean has_current = false;
    hr = it->get_HasCurrent(&has_current);
    if (FAILED(hr)) return runtime_failure(hr);
    while (has_current) {
        ComPtr<IPackage> item;
        hr = it->get_Current(item.put());
        if (FAILED(hr)) return runtime_failure(hr);
        if (!item) return runtime_failure(E_POINTER);
        ComPtr<IPackage> package;
        // Each item is queried for IPackage by its identifier before use, rather than being used
        // as the iterator returned it.
        hr = item.query(kIidPackage, package);
        if (FAILED(hr)) return runtime_failure(hr);
        if (!package) return runtime_failure(E_POINTER);
        ComPtr<IPackageId> id;
        hr = package->get_Id(id.put());
        if (FAILED(hr)) return runtime_failure(hr);
        if (!id) return runtime_failure(E_POINTER);
        UserPackage record;
        // Both strings are freed at the end of each pass, after to_utf8 has copied them.
        HString family(runtime), full(runtime);
        if (FAILED(hr = id->get_FamilyName(family.put()))) return runtime_failure(hr);
        if (FAILED(hr = id->get_FullName(full.put()))) return runtime_failure(hr);
        boolean framework = false;
        if (FAILED(hr = package->get_IsFramework(&framework))) return runtime_failure(hr);
        record.family_name = family.to_utf8();
        record.full_name = full.to_utf8();
        record.is_framework = framework != 0;
        // A visitor that returns false ends the walk with success, and MoveNext is not called
        // again.
        if (!visit(record)) return Ok{};
        hr = it->MoveNext(&has_current);
        if (FAILED(hr)) return runtime_failure(hr);
    }
    return Ok{};
}

}  // namespace

Status walk_user_packages(const std::function<bool(const UserPackage&)>& visit) {
    // Declared first so it is destroyed last. The library stays loaded while the apartment's
    // destructor calls RoUninitialize through it.
    auto combase = SystemLibrary::load(L"combase.dll");
    if (!combase) return fail(combase.error());
    Runtime runtime;
    runtime.initialize = combase->function<RoInitializeFn>("RoInitialize");
    runtime.uninitialize = combase->function<RoUninitializeFn>("RoUninitialize");
    runtime.activate = combase->function<RoActivateInstanceFn>("RoActivateInstance");
    runtime.create_string = combase->function<WindowsCreateStringFn>("WindowsCreateString");
    runtime.delete_string = combase->function<WindowsDeleteStringFn>("WindowsDeleteString");
    runtime.raw_buffer = combase->function<WindowsGetStringRawBufferFn>("WindowsGetStringRawBuffer");
    // Stops at the first unresolved function and names it in the error.
    const std::pair<const void*, const char*> required[] = {
        {reinterpret_cast<const void*>(runtime.initialize), "RoInitialize"},
        {reinterpret_cast<const void*>(runtime.uninitialize), "RoUninitialize"},
        {reinterpret_cast<const void*>(runtime.activate), "RoActivateInstance"},
        {reinterpret_cast<const void*>(runtime.create_string), "WindowsCreateString"},
        {reinterpret_cast<const void*>(runtime.delete_string), "WindowsDeleteString"},
        {reinterpret_cast<const void*>(runtime.raw_buffer), "WindowsGetStringRawBuffer"},
    };
    for (const auto& [function, name] : required) {
        if (!function) return fail(missing_function_text(name));
    }
    RuntimeApartment apartment(runtime);
    if (HRESULT hr = apartment.enter(); FAILED(hr)) return runtime_failure(hr);
    // Every runtime object is released inside `walk`, before the apartment closes.
    return walk(runtime, visit);
}

}  // namespace win_api
