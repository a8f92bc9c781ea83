#include "win_api/bluetooth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <cfgmgr32.h>
#include <devpropdef.h>

#include "text_shapes.h"
#include "win/config_manager.h"
#include "win/named_thread.h"
#include "win/radio_runtime.h"
#include "win_api/reg.h"

namespace {

using namespace win_api::radio;

// Answered by every scripted object's QueryInterface, alongside IUnknown.
constexpr IID kIInspectable = {0xAF86E2E0, 0xB12D, 0x4C6A, {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};

// Scripted Windows Runtime objects: reference counting, QueryInterface by IID, and an inspectable
// part that answers nothing.
template <class... Interfaces>
class Scripted : public Interfaces... {
public:
    // iids_[0] is the id of the first listed interface, and ids from index 1 on are resolved
    // through interface_at, so the list must not be empty.
    explicit Scripted(std::vector<IID> iids) : iids_(std::move(iids)) {}
    virtual ~Scripted() = default;
    // IUnknown, the inspectable id and iids_[0] all yield the first interface; later ids go to
    // interface_at. Any match is returned with an added reference, as COM requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIInspectable) || IsEqualIID(iid, iids_[0]))
            *out = static_cast<first_t*>(this);
        for (std::size_t i = 1; i < iids_.size() && !*out; ++i)
            if (IsEqualIID(iid, iids_[i])) *out = interface_at(i);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The count starts at 1, so the creator owns that reference and must Release it; the last
    // release deletes the object.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    // The inspectable methods all report E_NOTIMPL, so callers get nothing from them.
    HRESULT STDMETHODCALLTYPE GetIids(ULONG*, IID**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel*) override { return E_NOTIMPL; }

protected:
    using first_t = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    // By default no interface beyond the first is reachable.
    virtual void* interface_at(std::size_t) { return nullptr; }

private:
    std::vector<IID> iids_;
    ULONG refs_ = 1;
};

// An operation that has already finished (or failed with `error`).
template <class T>
class Operation : public Scripted<IAsyncOperationShape<T>, IAsyncInfoShape> {
public:
    // The second id lets the code under test reach the IAsyncInfo side. For pointer results, the
    // operation takes its own reference and drops it in the destructor, so the result outlives its
    // creator's release.
    Operation(T result, HRESULT error = S_OK)
        : Scripted<IAsyncOperationShape<T>, IAsyncInfoShape>({IID{0x1, 0, 0, {}}, kIID_IAsyncInfo}),
          result_(result), error_(error) {
        if constexpr (std::is_pointer_v<T>)
            if (result_) result_->AddRef();
    }
    HRESULT STDMETHODCALLTYPE put_Completed(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Completed(IUnknown**) override { return E_NOTIMPL; }
    // Each call hands the caller a new reference, which the caller must release.
    HRESULT STDMETHODCALLTYPE GetResults(T* out) override {
        if constexpr (std::is_pointer_v<T>)
            if (result_) result_->AddRef();
        *out = result_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) override { return *id = 1, S_OK; }
    // The operation is always finished: Error when built with a failing HRESULT, otherwise
    // Completed; get_ErrorCode returns that HRESULT.
    HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) override {
        *status = FAILED(error_) ? AsyncStatus::Error : AsyncStatus::Completed;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) override { return *code = error_, S_OK; }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
    ~Operation() override {
        if constexpr (std::is_pointer_v<T>)
            if (result_) result_->Release();
    }

protected:
    // Any index past the first maps to IAsyncInfo, the only other interface an operation has.
    void* interface_at(std::size_t) override { return static_cast<IAsyncInfoShape*>(this); }

private:
    T result_;
    HRESULT error_;
};

struct RadioScript {
    RadioKind kind;
    RadioState state;
    // The access answer carried by every operation this radio's SetStateAsync returns.
    RadioAccessStatus answer = RadioAccessStatus::Allowed;  // to SetStateAsync
    // When this is a failure, get_Kind returns it instead of the kind.
    HRESULT kind_failure = S_OK;
    // A shared log of requested states in call order; null means calls go unrecorded.
    std::vector<RadioState>* requests = nullptr;           // SetStateAsync calls
};

class FakeRadio : public Scripted<IRadio> {
public:
    explicit FakeRadio(RadioScript script) : Scripted<IRadio>({kIID_IRadio}), script_(script) {}
    // Records the request and answers with a finished operation. The scripted state does not
    // change, so get_State still reports the old one.
    HRESULT STDMETHODCALLTYPE SetStateAsync(RadioState value, IAsyncOperationShape<RadioAccessStatus>** op) override {
        if (script_.requests) script_.requests->push_back(value);
        *op = new Operation<RadioAccessStatus>(script_.answer);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_StateChanged(IUnknown*, EventToken*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE remove_StateChanged(EventToken) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_State(RadioState* value) override { return *value = script_.state, S_OK; }
    // A null HSTRING, which stands for an empty name.
    HRESULT STDMETHODCALLTYPE get_Name(HSTRING* value) override { return *value = nullptr, S_OK; }
    HRESULT STDMETHODCALLTYPE get_Kind(RadioKind* value) override {
        if (FAILED(script_.kind_failure)) return script_.kind_failure;
        return *value = script_.kind, S_OK;
    }

private:
    RadioScript script_;
};

class FakeRadioList : public Scripted<RadioList> {
public:
    // The list holds one reference to each radio it creates and releases them in its destructor.
    explicit FakeRadioList(const std::vector<RadioScript>& radios) : Scripted<RadioList>({IID{0x2, 0, 0, {}}}) {
        for (const auto& r : radios) radios_.push_back(new FakeRadio(r));
    }
    ~FakeRadioList() override {
        for (auto* r : radios_) r->Release();
    }
    // GetAt adds a reference for the caller; an index at or past the size fails with E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE GetAt(UINT32 i, IRadio** item) override {
        if (i >= radios_.size()) return E_INVALIDARG;
        radios_[i]->AddRef();
        *item = radios_[i];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) override { return *size = UINT32(radios_.size()), S_OK; }
    HRESULT STDMETHODCALLTYPE IndexOf(IRadio*, UINT32*, BOOLEAN*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMany(UINT32, UINT32, IRadio**, UINT32*) override { return E_NOTIMPL; }

private:
    std::vector<FakeRadio*> radios_;
};

class FakeStatics : public Scripted<IRadioStatics> {
public:
    FakeStatics(std::vector<RadioScript> radios, RadioAccessStatus access = RadioAccessStatus::Allowed,
                HRESULT list_error = S_OK)
        : Scripted<IRadioStatics>({kIID_IRadioStatics}), radios_(std::move(radios)), access_(access),
          list_error_(list_error) {}
    // Builds a fresh list on each call. The operation takes its own reference, so releasing the
    // creation reference leaves the operation as sole owner. list_error_ makes the operation
    // report Error while still holding the list.
    HRESULT STDMETHODCALLTYPE GetRadiosAsync(IAsyncOperationShape<RadioList*>** op) override {
        auto* list = new FakeRadioList(radios_);
        *op = new Operation<RadioList*>(list, list_error_);
        list->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceSelector(HSTRING*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FromIdAsync(HSTRING, IAsyncOperationShape<IRadio*>**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RequestAccessAsync(IAsyncOperationShape<RadioAccessStatus>** op) override {
        *op = new Operation<RadioAccessStatus>(access_);
        return S_OK;
    }

private:
    std::vector<RadioScript> radios_;
    RadioAccessStatus access_;
    HRESULT list_error_;
};

// Runs read_radio_state on fresh statics, then drops the creation reference, so the fakes are
// freed once the code under test has released its own references.
win_api::Result<std::pair<bool, bool>> read_state(std::vector<RadioScript> radios, HRESULT list_error = S_OK) {
    FakeStatics* statics = new FakeStatics(std::move(radios), RadioAccessStatus::Allowed, list_error);
    auto result = read_radio_state(statics);
    statics->Release();
    return result;
}

TEST(BluetoothRadio, StateFromTheRadioList) {
    using P = std::pair<bool, bool>;
    // The pair reads as (a Bluetooth radio is present, one is On). Wi-Fi radios are ignored, Off
    // and Disabled count as present but not on, and one Off plus one On radio gives on.
    struct Case {
        std::vector<RadioScript> radios;
        P want;
    } cases[] = {
        {{}, {false, false}},
        {{{RadioKind::WiFi, RadioState::On}}, {false, false}},
        {{{RadioKind::WiFi, RadioState::On}, {RadioKind::Bluetooth, RadioState::Off}}, {true, false}},
        {{{RadioKind::Bluetooth, RadioState::Off}, {RadioKind::Bluetooth, RadioState::On}}, {true, true}},
        {{{RadioKind::Bluetooth, RadioState::Disabled}}, {true, false}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto state = read_state(cases[i].radios);
        ASSERT_TRUE(state) << i << ": " << state.error();
        EXPECT_EQ(*state, cases[i].want) << i;
    }
    // The radio's kind cannot be read, and E_ACCESSDENIED comes back as Windows error text with
    // its code, 0x80070005.
    auto failed = read_state({{RadioKind::Bluetooth, RadioState::On, RadioAccessStatus::Allowed, E_ACCESSDENIED}});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(win_test::is_windows_error_text(failed.error())) << failed.error();
    EXPECT_NE(failed.error().find("(0x80070005)"), std::string::npos) << failed.error();

    // A failing radio list reports its own HRESULT: ERROR_NOT_READY, wrapped as 0x80070015.
    auto list_failed = read_state({}, HRESULT_FROM_WIN32(ERROR_NOT_READY));
    EXPECT_NE(list_failed.error().find("(0x80070015)"), std::string::npos) << list_failed.error();
}

// One switching scenario: the radios, the access answer, the target state, the expected error, and
// the expected SetStateAsync calls.
struct SwitchCase {
    const char* name;
    std::vector<RadioScript> radios;
    RadioAccessStatus access;
    bool on;
    const char* error;  // nullptr: succeeds
    // Expected requests in call order, across all radios of the case.
    std::vector<RadioState> requests;
};

TEST(BluetoothRadio, SwitchingEveryBluetoothRadio) {
    const auto allowed = RadioAccessStatus::Allowed;
    const auto denied = RadioAccessStatus::DeniedByUser;
    // A radio already in the target state is not asked, and Wi-Fi radios are never asked. Refused
    // access stops before any request. A DeniedByUser answer ends the walk, so the second Off
    // radio is never asked. Without a Bluetooth radio, the switch fails with its own sentence.
    SwitchCase cases[] = {
        {"already on", {{RadioKind::Bluetooth, RadioState::On}}, allowed, true, nullptr, {}},
        {"one of two moves",
         {{RadioKind::WiFi, RadioState::On}, {RadioKind::Bluetooth, RadioState::On}, {RadioKind::Bluetooth, RadioState::Off}},
         allowed, false, nullptr, {RadioState::Off}},
        {"access refused", {{RadioKind::Bluetooth, RadioState::Off}}, denied, true,
         "Windows denied Bluetooth radio access (0x80070005)", {}},
        {"state change refused ends the walk",
         {{RadioKind::Bluetooth, RadioState::Off, denied}, {RadioKind::Bluetooth, RadioState::Off}}, allowed, true,
         "Windows denied Bluetooth radio access (0x80070005)", {RadioState::On}},
        {"no Bluetooth radio", {{RadioKind::WiFi, RadioState::Off}}, allowed, true, "No Bluetooth radio found (0x80070490)",
         {}},
    };
    for (auto& c : cases) {
        std::vector<RadioState> requests;
        // Every radio logs into one vector. This is set before the statics are built, since
        // FakeStatics copies the scripts.
        for (auto& r : c.radios) r.requests = &requests;
        auto* statics = new FakeStatics(c.radios, c.access);
        auto status = switch_bluetooth_radios(statics, c.on);
        statics->Release();
        // Success is mapped to "success" so one comparison covers both outcomes.
        EXPECT_EQ(status.ok() ? std::string("success") : status.error(), c.error ? c.error : "success") << c.name;
        EXPECT_EQ(requests, c.requests) << c.name;
    }
}

TEST(BluetoothRadio, NamedThreadPassesResultsAndContainsExceptions) {
    // The lambda reports its own thread's description. GetThreadDescription is looked up at run
    // time because older kernel32 builds lack it; without it, the name stays "(no descriptions)"
    // and the name check is skipped.
    auto value = win_api::run_on_named_thread(L"Bluetooth radio", [] {
        using GetDescription = HRESULT WINAPI(HANDLE, PWSTR*);
        auto* get = reinterpret_cast<GetDescription*>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
        std::string name = "(no descriptions)";
        PWSTR text = nullptr;
        if (get && SUCCEEDED(get(GetCurrentThread(), &text)) && text) {
            name = win_api::wide_to_string(text, wcslen(text));
            LocalFree(text);
        }
        return name;
    });
    // The outer result is the thread's run, and the inner optional holds the lambda's value.
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->has_value());
    if (**value != "(no descriptions)") {
        EXPECT_EQ(**value, "Bluetooth radio");
    }

    // A thrown exception stays on the radio thread: the run still succeeds, but with an empty
    // value.
    auto thrown = win_api::run_on_named_thread(L"Bluetooth radio", []() -> int { throw 7; });
    ASSERT_TRUE(thrown);
    EXPECT_FALSE(thrown->has_value());
}

TEST(BluetoothWindows, WithoutBluetoothNothingIsPresent) {
    // Wine has no radio class and no Bluetooth stack: the classic probe decides, finding nothing.
    auto state = win_api::read_bluetooth();
    ASSERT_TRUE(state) << state.error();
    EXPECT_FALSE(state->radio_present);
    EXPECT_FALSE(state->radio_on);
    EXPECT_TRUE(state->devices.empty());

    // The switch reaches the radio thread and comes back with the runtime's "class not registered".
    auto switched = win_api::set_bluetooth_radio(true);
    ASSERT_FALSE(switched.ok());
    EXPECT_NE(switched.error().find("0x80040154"), std::string::npos) << switched.error();
}

TEST(BluetoothWindows, RemovalRefusesAddressesOutsideFortyEightBits) {
    // Valid addresses are 1 to 2^48 - 1. Zero and 0x1000000000000, which is 2^48, are refused
    // before any device call.
    EXPECT_EQ(win_api::remove_bluetooth_device(0).error(), win_api::kInvalidBluetoothAddress);
    EXPECT_EQ(win_api::remove_bluetooth_device(0x1000000000000ull).error(), win_api::kInvalidBluetoothAddress);
    // A valid address reaches BluetoothRemoveDevice, which Wine does not implement.
}

}  // namespace

namespace {

// Stand-in device nodes for the battery levels: one id list per enumerator, one scripted battery
// property per node.
struct BatteryNode {
    // The device instance id as the enumerator lists it.
    std::u16string id;
    // Any value other than CR_SUCCESS is returned by the property call in place of data.
    CONFIGRET property_result = CR_SUCCESS;
    // Type, size and byte handed back on success; a type other than 3 marks a non-byte property.
    DEVPROPTYPE type = 3;  // DEVPROP_TYPE_BYTE
    ULONG size = 1;
    BYTE value = 0;
};
// Nodes per enumerator name; battery_locate searches them in the map's sorted key order.
std::map<std::u16string, std::vector<BatteryNode>> g_enumerators;
// Enumerators whose list-size query fails with CR_REGISTRY_ERROR.
std::vector<std::u16string> g_failing_enumerators;
// Nodes in locate order. A DEVINST handle is its 1-based position here, so locating one id twice
// yields two handles.
std::vector<const BatteryNode*> g_located;

// Returns the size in UTF-16 units of the double-NUL list: each id plus its NUL, plus a final NUL;
// two 26-unit ids give 1 + 27 + 27 = 55. Flags other than the enumerator and present filters
// together are refused. An unknown enumerator gets an empty entry through operator[], and a size
// of 1.
CONFIGRET WINAPI battery_list_size(PULONG length, PCWSTR filter, ULONG flags) {
    const std::u16string name = reinterpret_cast<const char16_t*>(filter);
    if (flags != (CM_GETIDLIST_FILTER_ENUMERATOR | CM_GETIDLIST_FILTER_PRESENT)) return CR_INVALID_FLAG;
    if (std::find(g_failing_enumerators.begin(), g_failing_enumerators.end(), name) != g_failing_enumerators.end())
        return CR_REGISTRY_ERROR;
    ULONG units = 1;
    for (const auto& n : g_enumerators[name]) units += static_cast<ULONG>(n.id.size() + 1);
    *length = units;
    return CR_SUCCESS;
}

// Writes the list whose size battery_list_size reported, failing with CR_BUFFER_SMALL when length
// is shorter.
CONFIGRET WINAPI battery_list(PCWSTR filter, PWCHAR buffer, ULONG length, ULONG) {
    std::u16string list;
    for (const auto& n : g_enumerators[reinterpret_cast<const char16_t*>(filter)]) list += n.id + u'\0';
    list += u'\0';
    if (length < list.size()) return CR_BUFFER_SMALL;
    std::copy(list.begin(), list.end(), reinterpret_cast<char16_t*>(buffer));
    return CR_SUCCESS;
}

// Searches every enumerator's nodes for the id. On a match, it appends the node to g_located and
// returns its new 1-based position as the handle.
CONFIGRET WINAPI battery_locate(PDEVINST devinst, DEVINSTID_W id, ULONG) {
    for (const auto& [name, nodes] : g_enumerators)
        for (const auto& n : nodes)
            if (n.id == reinterpret_cast<const char16_t*>(id)) {
                g_located.push_back(&n);
                *devinst = static_cast<DEVINST>(g_located.size());
                return CR_SUCCESS;
            }
    return CR_NO_SUCH_DEVNODE;
}

// Answers only the battery key with a one-byte buffer, else CR_INVALID_DATA. The handle minus one
// indexes g_located; a scripted failure is returned as is, otherwise type, size and byte are
// copied out.
CONFIGRET WINAPI battery_property(DEVINST devinst, const DEVPROPKEY* key, DEVPROPTYPE* type, PBYTE buffer, PULONG size,
                                  ULONG) {
    const DEVPROPKEY battery = {{0x104EA319, 0x6EE2, 0x4701, {0xBD, 0x47, 0x8D, 0xDB, 0xF4, 0x25, 0xBB, 0xE5}}, 2};
    if (!IsEqualGUID(key->fmtid, battery.fmtid) || key->pid != battery.pid || *size != 1) return CR_INVALID_DATA;
    const BatteryNode& n = *g_located.at(devinst - 1);
    if (n.property_result != CR_SUCCESS) return n.property_result;
    *type = n.type;
    *size = n.size;
    *buffer = n.value;
    return CR_SUCCESS;
}

TEST(BluetoothBatteryLevels, FirstNodePerAddressInEnumeratorOrder) {
    // BTHENUM is read before BTHLE, and the first usable node per address wins, so A keeps 40 over
    // 99. C fails in BTHENUM and is out of range at 101, then takes 0 from its hands-free node, so
    // 0 counts. D's type is not a byte. E at 100 is kept as the upper bound. F's address comes
    // from its hands-free id. B's id yields no address.
    g_enumerators = {
        {u"BTHENUM",
         {{u"BTHENUM\\DEV_00000000000A\\1", CR_SUCCESS, 3, 1, 40},
          {u"BTHENUM\\{1}\\7&1&0&00000000000B_C0", CR_SUCCESS, 3, 1, 10},  // no address in this id
          {u"BTHENUM\\DEV_00000000000C\\1", CR_NO_SUCH_VALUE}}},
        {u"BTHLE",
         {{u"BTHLE\\DEV_00000000000A\\2", CR_SUCCESS, 3, 1, 99},  // A already has a level
          {u"BTHLE\\DEV_00000000000C\\2", CR_SUCCESS, 3, 1, 101},  // out of range
          {u"BTHLE\\DEV_00000000000D\\2", CR_SUCCESS, 7, 1, 50},   // not a byte property
          {u"BTHLE\\DEV_00000000000E\\2", CR_SUCCESS, 3, 1, 100}}},
        {u"BTHHFENUM",
         {{u"BTHHFENUM\\BthHFPAudio\\8&1&0&00000000000C&0", CR_SUCCESS, 3, 1, 0},
          {u"BTHHFENUM\\BthHFPAudio\\8&1&0&00000000000F&0", CR_SUCCESS, 3, 1, 60}}},
    };
    // The globals persist between calls, so each run starts from cleared failure and locate
    // tables.
    g_failing_enumerators.clear();
    g_located.clear();
    // A function table routed to the fakes above instead of the system's configuration manager
    // calls.
    win_api::ConfigManager cm;
    cm.list_size = battery_list_size;
    cm.list = battery_list;
    cm.locate = battery_locate;
    cm.property = battery_property;
    auto levels = win_api::bluetooth_battery_levels(cm);
    EXPECT_EQ(levels, (std::map<std::uint64_t, std::uint8_t>{{0xA, 40}, {0xC, 0}, {0xE, 100}, {0xF, 60}}));

    // An enumerator whose list cannot be read is skipped; the others still count.
    g_failing_enumerators = {u"BTHENUM"};
    g_located.clear();
    // With BTHENUM's list failing, A takes BTHLE's 99, and the other levels stay the same.
    levels = win_api::bluetooth_battery_levels(cm);
    EXPECT_EQ(levels, (std::map<std::uint64_t, std::uint8_t>{{0xA, 99}, {0xC, 0}, {0xE, 100}, {0xF, 60}}));

    // Without the property function (older Windows) there are no levels at all.
    cm.property = nullptr;
    EXPECT_TRUE(win_api::bluetooth_battery_levels(cm).empty());
}

}  // namespace
