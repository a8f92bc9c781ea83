/*
 * Reports and changes Bluetooth state. The radio is read and switched through the Windows Runtime
 * radio API on a named worker thread, while paired devices come from the classic Bluetooth API
 * with battery levels read from device nodes through the Config Manager. Every API is bound at run
 * time from system libraries, and each use loads them afresh. The Windows Runtime is initialised
 * and uninitialised around each radio call on the worker thread. When the runtime does not report
 * a radio, the classic radio probe decides the state.
 */
#include "win_api/bluetooth.h"

#include <windows.h>
#include <bluetoothapis.h>
#include <cfgmgr32.h>
#include <devpropdef.h>
#include <roapi.h>
#include <winstring.h>

#include <map>

#include "win/config_manager.h"
#include "win/named_thread.h"
#include "win/radio_runtime.h"
#include "win/system_library.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

// The functions are bound at run time, so these checks stop the build if the headers' struct
// layouts are not the ones the code passes to them.
static_assert(sizeof(BLUETOOTH_FIND_RADIO_PARAMS) == 4);
static_assert(sizeof(BLUETOOTH_DEVICE_SEARCH_PARAMS) == 40);
static_assert(sizeof(BLUETOOTH_DEVICE_INFO) == 560);

constexpr wchar_t kRadioThreadName[] = L"Bluetooth radio";
// The battery level Windows keeps on a Bluetooth device node.
constexpr DEVPROPKEY kBatteryLevelKey = {{0x104EA319, 0x6EE2, 0x4701, {0xBD, 0x47, 0x8D, 0xDB, 0xF4, 0x25, 0xBB, 0xE5}}, 2};
// Searched in this order. Because the first level read for an address is kept, an earlier
// enumerator wins.
constexpr const wchar_t* kBatteryEnumerators[] = {L"BTHENUM", L"BTHLE", L"BTHHFENUM"};
constexpr ULONG kPresentNodesOfEnumerator = CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT;

// The classic Bluetooth functions; neither library is among Windows' known DLLs.
struct ClassicBluetooth {
    SystemLibrary library;
    decltype(&BluetoothFindFirstRadio) find_first_radio = nullptr;
    decltype(&BluetoothFindRadioClose) find_radio_close = nullptr;
    decltype(&BluetoothFindFirstDevice) find_first_device = nullptr;
    decltype(&BluetoothFindNextDevice) find_next_device = nullptr;
    decltype(&BluetoothFindDeviceClose) find_device_close = nullptr;
    decltype(&BluetoothRemoveDevice) remove_device = nullptr;

    // If neither library loads, the error from the second load is returned.
    static Result<ClassicBluetooth> load() {
        // The documented home of these functions; newer systems forward it to BluetoothApis.dll.
        auto library = SystemLibrary::load(L"bthprops.cpl");
        if (!library) library = SystemLibrary::load(L"BluetoothApis.dll");
        if (!library) return fail(library.error());
        ClassicBluetooth b{std::move(*library)};
        // Each bind is called before `&& all`, so every symbol is attempted even after one is
        // missing, and a single error reports the gap.
        bool all = b.library.bind(b.find_first_radio, "BluetoothFindFirstRadio");
        all = b.library.bind(b.find_radio_close, "BluetoothFindRadioClose") && all;
        all = b.library.bind(b.find_first_device, "BluetoothFindFirstDevice") && all;
        all = b.library.bind(b.find_next_device, "BluetoothFindNextDevice") && all;
        all = b.library.bind(b.find_device_close, "BluetoothFindDeviceClose") && all;
        all = b.library.bind(b.remove_device, "BluetoothRemoveDevice") && all;
        if (!all) return fail(missing_function_text("The Bluetooth API"));
        return b;
    }
};

// The Windows Runtime entry points, taken from combase at run time: the import libraries name API
// sets rather than a DLL of their own.
struct WindowsRuntime {
    SystemLibrary library;
    decltype(&RoInitialize) initialize = nullptr;
    decltype(&RoUninitialize) uninitialize = nullptr;
    decltype(&RoGetActivationFactory) activation_factory = nullptr;
    decltype(&WindowsCreateString) create_string = nullptr;
    decltype(&WindowsDeleteString) delete_string = nullptr;

    static Result<WindowsRuntime> load() {
        auto library = SystemLibrary::load(L"combase.dll");
        if (!library) return fail(library.error());
        WindowsRuntime rt{std::move(*library)};
        // Same binding pattern as ClassicBluetooth: every entry point is attempted, and any
        // missing one fails the load.
        bool all = rt.library.bind(rt.initialize, "RoInitialize");
        all = rt.library.bind(rt.uninitialize, "RoUninitialize") && all;
        all = rt.library.bind(rt.activation_factory, "RoGetActivationFactory") && all;
        all = rt.library.bind(rt.create_string, "WindowsCreateString") && all;
        all = rt.library.bind(rt.delete_string, "WindowsDeleteString") && all;
        if (!all) return fail(missing_function_text("The Windows Runtime"));
        return rt;
    }

    // The HSTRING is deleted right after the factory lookup, whether it succeeded or not. A
    // success with a null factory is still an error.
    Result<ComPtr<radio::IRadioStatics>> radio_statics() const {
        HSTRING name = nullptr;
        HRESULT hr = create_string(radio::kRadioClass, static_cast<UINT32>(wcslen(radio::kRadioClass)), &name);
        if (FAILED(hr)) return fail(com_error_text(hr));
        ComPtr<radio::IRadioStatics> statics;
        hr = activation_factory(name, radio::kIID_IRadioStatics, statics.put_void());
        delete_string(name);
        if (FAILED(hr)) return fail(com_error_text(hr));
        if (!statics) return fail(windows_error_text(S_OK));
        return statics;
    }
};

// Runs `walk` over the radio statics between RoInitialize and RoUninitialize on this thread.
template <class T, class Walk>
Result<T> with_radio_statics(Walk walk) {
    auto rt = WindowsRuntime::load();
    if (!rt) return fail(rt.error());
    HRESULT hr = rt->initialize(RO_INIT_MULTITHREADED);
    if (FAILED(hr)) return fail(com_error_text(hr));
    // The statics pointer lives inside this lambda, so it is released before RoUninitialize runs.
    Result<T> result = [&]() -> Result<T> {
        auto statics = rt->radio_statics();
        if (!statics) return fail(statics.error());
        return walk(statics->get());
    }();
    rt->uninitialize();
    return result;
}

// The classic probe: any radio found counts as present and on.
bool classic_radio_found(const ClassicBluetooth& bt) {
    // The size field is the only one set.
    BLUETOOTH_FIND_RADIO_PARAMS params{sizeof(BLUETOOTH_FIND_RADIO_PARAMS)};
    HANDLE radio = nullptr;
    HBLUETOOTH_RADIO_FIND find = bt.find_first_radio(&params, &radio);
    if (!find) return false;
    // Only the existence of a radio matters, so its handle is closed at once.
    if (radio) CloseHandle(radio);
    bt.find_radio_close(find);
    return true;
}

// Returns an empty map when the Config Manager cannot load; devices are then listed without
// battery levels.
std::map<std::uint64_t, std::uint8_t> battery_levels() {
    auto cm = ConfigManager::load();
    if (!cm) return {};
    return bluetooth_battery_levels(*cm);
}

BluetoothDevice device_of(const BLUETOOTH_DEVICE_INFO& info, const std::map<std::uint64_t, std::uint8_t>& levels) {
    const std::uint64_t address = info.Address.ullLong;
    std::optional<std::uint8_t> battery;
    if (auto found = levels.find(address); found != levels.end()) battery = found->second;
    const auto* name = reinterpret_cast<const char16_t*>(info.szName);
    // The full name buffer length is passed, not the text length.
    return make_bluetooth_device(address, std::u16string_view(name, BLUETOOTH_MAX_NAME_SIZE), info.fConnected != 0,
                                 info.fRemembered != 0, info.fAuthenticated != 0, battery);
}

// Asks for authenticated, remembered and connected devices, without an inquiry, so no scan is
// started. A null radio handle searches all radios.
std::vector<BluetoothDevice> paired_devices(const ClassicBluetooth& bt) {
    BLUETOOTH_DEVICE_SEARCH_PARAMS search{};
    search.dwSize = sizeof(search);
    search.fReturnAuthenticated = TRUE;
    search.fReturnRemembered = TRUE;
    search.fReturnUnknown = FALSE;
    search.fReturnConnected = TRUE;
    search.fIssueInquiry = FALSE;
    search.cTimeoutMultiplier = 0;
    search.hRadio = nullptr;
    BLUETOOTH_DEVICE_INFO info{};
    info.dwSize = sizeof(info);
    HBLUETOOTH_DEVICE_FIND find = bt.find_first_device(&search, &info);
    // When no device is found, battery levels are not read at all.
    if (!find) return {};
    const auto levels = battery_levels();
    std::vector<BluetoothDevice> devices;
    do {
        devices.push_back(device_of(info, levels));
        // Cleared and re-sized before each FindNext, so no field from the previous device carries
        // over.
        info = BLUETOOTH_DEVICE_INFO{};
        info.dwSize = sizeof(info);
    } while (bt.find_next_device(find, &info));
    bt.find_device_close(find);
    return devices;
}

}  // namespace

std::map<std::uint64_t, std::uint8_t> bluetooth_battery_levels(const ConfigManager& cm) {
    std::map<std::uint64_t, std::uint8_t> levels;
    // Without the property function, the map is empty.
    if (!cm.property) return levels;
    for (const wchar_t* enumerator : kBatteryEnumerators) {
        DeviceIdList list = read_device_id_list(cm, enumerator, kPresentNodesOfEnumerator);
        // When an enumerator's list cannot be read, only that enumerator is skipped.
        if (list.result != CR_SUCCESS) continue;
        for (const std::u16string& id : split_nul_list(list.ids)) {
            auto address = bluetooth_address_from_instance_id(id);
            // The first value found for an address stands: later nodes are not read.
            if (!address || levels.count(*address)) continue;
            DEVINST devinst = 0;
            if (cm.locate(&devinst, reinterpret_cast<DEVINSTID_W>(const_cast<char16_t*>(id.c_str())),
                          CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS)
                continue;
            DEVPROPTYPE type = 0;
            BYTE value = 0;
            // One-byte buffer. A property that does not fit fails and is skipped;
            // battery_percent_from_property checks the type and size it reports.
            ULONG size = 1;
            if (cm.property(devinst, &kBatteryLevelKey, &type, &value, &size, 0) != CR_SUCCESS) continue;
            if (auto percent = battery_percent_from_property(type, size, value)) levels.emplace(*address, *percent);
        }
    }
    return levels;
}

// `first` says whether a radio is present, `second` whether it is on. It must run on the worker
// thread that with_radio_statics initialises.
Result<std::pair<bool, bool>> bluetooth_radio_state_thread() {
    return with_radio_statics<std::pair<bool, bool>>(
        [](radio::IRadioStatics* statics) { return radio::read_radio_state(statics); });
}

Status bluetooth_radio_set_thread(bool on) {
    return with_radio_statics<Ok>(
        [on](radio::IRadioStatics* statics) { return radio::switch_bluetooth_radios(statics, on); });
}

Result<BluetoothState> read_bluetooth() {
    BluetoothState state;
    auto radio = run_on_named_thread(kRadioThreadName, [] { return bluetooth_radio_state_thread(); });
    auto classic = ClassicBluetooth::load();
    // Three checks: the thread ran, the worker produced a result, and that result was ok. The
    // runtime's answer is used only when it reports a radio; otherwise, the classic probe decides.
    if (radio && *radio && (*radio)->ok() && (*radio)->value().first) {
        state.radio_present = true;
        state.radio_on = (*radio)->value().second;
    } else if (classic) {
        // Whatever kept the Windows Runtime from answering is dropped; the classic probe decides.
        state.radio_present = state.radio_on = classic_radio_found(*classic);
    }
    // Devices are listed whichever source gave the radio state, and only when the classic API
    // loads.
    if (classic) state.devices = paired_devices(*classic);
    return state;
}

Status set_bluetooth_radio(bool on) {
    // An empty outer result means the thread failed; an empty inner one means the worker gave no
    // result; otherwise, the worker's own Status is returned.
    auto outcome = run_on_named_thread(kRadioThreadName, [on] { return bluetooth_radio_set_thread(on); });
    if (!outcome) return fail(outcome.error());
    if (!*outcome) return fail(kBluetoothWorkerFailed);
    return std::move(**outcome);
}

Status remove_bluetooth_device(std::uint64_t address) {
    // Checked before any library is loaded.
    if (!is_valid_bluetooth_address(address)) return fail(kInvalidBluetoothAddress);
    auto bt = ClassicBluetooth::load();
    if (!bt) return fail(bt.error());
    BLUETOOTH_ADDRESS target{};
    target.ullLong = address;
    DWORD result = bt->remove_device(&target);
    if (result != ERROR_SUCCESS) return fail(win32_error_text(result));
    return Ok{};
}

}  // namespace win_api
