// Streamline over a fake Windows: tweak values in a map, a stand-in elevation helper that carries out
// the batches on that map, and the baseline store in a throw-away folder on the real disk.
#include "win_api/streamline.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "../../core-model/tests/store_test_support.h"

namespace win_api {
namespace {

namespace cm = core_model;
using cm::AdminCommand;
using cm::AdminResponse;
using Id = StreamlineTweakId;
using Value = StreamlineOriginalValue;
using store_test::FaultInjector;
using store_test::TempDir;

// Short constructors for the three kinds of value a tweak can hold. RegAbsent below stands for a
// registry value that does not exist.
Value dword(std::uint32_t n) { return Value{Value::RegDword{n}}; }
Value start_type(std::uint32_t n) { return Value{Value::ServiceStartType{n}}; }
Value task(bool enabled) { return Value{Value::TaskEnabled{enabled}}; }
const Value absent{Value::RegAbsent{}};

// Titles come from the catalogue, so expected messages follow any change of wording there.
std::string title(Id id) { return std::string(cm::tweak_info(id).title); }

// The exact text a timed-out helper call returns; apply and revert tests expect it copied into
// their answers unchanged.
const char kTimedOut[] = "Timed out waiting for the admin response. The outcome is unknown: the change may still complete";

// A machine as Streamline sees it. Registry tweaks without an entry read as RegAbsent; services and
// tasks without one do not exist.
class FakeHost final : public StreamlineHost {
public:
    // Only services and tasks are seeded, since without an entry they would read as not present,
    // while registry tweaks simply start absent. The print spooler and offline maps start at 2, so
    // applying them has something to change.
    FakeHost() {
        values = {{Id::DisablePrintSpooler, start_type(2)}, {Id::DisableWmpNetworkSharing, start_type(3)},
                  {Id::ManualOfflineMaps, start_type(2)},   {Id::DisableRetailDemo, start_type(3)},
                  {Id::DisableFaxService, start_type(3)},   {Id::CeipConsolidatorTask, task(true)},
                  {Id::CeipUsbTask, task(true)}};
    }

    // A non-Home ID by default. Set it to an empty optional to make the edition unreadable, or to
    // an error to make the read itself fail.
    Result<std::optional<std::string>> edition = std::optional<std::string>("Professional");
    std::map<Id, Value> values;
    // Per-tweak read failures; read() returns the text as an Error before looking at any value, so
    // an entry here hides whatever values holds.
    std::map<Id, std::string> read_errors;
    // Per-tweak failures for current-user writes and deletes; the map is left unchanged when one
    // applies.
    std::map<Id, std::string> write_errors;
    // This is how tests get a batch that reports success while a read-back shows no change.
    std::set<Id> helper_ignores;  // the stand-in helper answers but leaves these unchanged
    // Lets tests prove that a tweak was never read, such as Pro-only tweaks on a Home edition.
    std::vector<std::string> reads;  // tweak ids read, in order
    // Each current-user write as name=value or name deleted. It is logged before an injected error
    // is returned, so failed writes are listed too.
    std::vector<std::string> writes;
    // Every admin command in order, including those answered by admin, so tests can check both the
    // commands and their arguments.
    std::vector<AdminCommand> admin_calls;
    // Replaces the stand-in helper when set.
    std::function<Result<AdminResponse>(const AdminCommand&)> admin;
    // Returned only when the walk reaches the end of packages; a visitor that stops early gets Ok
    // instead.
    Status packages_status = Ok{};
    std::vector<UserPackage> packages;
    // By default the save dialog returns an empty optional path, which export reports as
    // cancelled.
    std::function<SaveDialogOutcome()> dialog = [] { return SaveDialogOutcome(std::optional<std::string>()); };
    int dialogs_shown = 0;
    // Each host gets its own folder, so the baseline store starts missing and nothing carries over
    // between hosts.
    TempDir dir;
    FaultInjector::Fault file_fault;
    // Every file step of the store and of the export goes through the injector. It hands each
    // step's name, such as read_file followed by the file name, to file_fault when one is set, and
    // a returned error fails that step. Clearing file_fault lets later steps succeed again.
    FaultInjector file_system{cm::system_file_system(), [this](const std::string& step) -> std::optional<cm::FileError> {
                                  return file_fault ? file_fault(step) : std::nullopt;
                              }};

    // Every store access in these tests, by the code under test and by the helpers below, goes to
    // this one file in the host's own folder.
    std::filesystem::path store_path() const { return dir.path() / "Quorvane" / "streamline_baseline.json"; }
    // Loads the store apart from the code under test; a load failure is a test failure and yields
    // no records.
    cm::StreamlineBaselineRecords records() {
        auto loaded = cm::load_baseline_store(store_path());
        EXPECT_TRUE(std::holds_alternative<cm::StreamlineBaselineStore>(loaded));
        if (auto* store = std::get_if<cm::StreamlineBaselineStore>(&loaded)) return store->records;
        return {};
    }
    // Writes records straight to disk before a run. The parent folder is created first because a
    // fresh host has none.
    void put_records(const cm::StreamlineBaselineRecords& records) {
        std::filesystem::create_directories(store_path().parent_path());
        ASSERT_EQ(cm::save_baseline_store(store_path(), cm::StreamlineBaselineStore{records}), std::nullopt);
    }
    // The tweak's value as the machine holds it now.
    std::optional<Value> value_of(Id id) const {
        // A value in the map always wins. Without one, a registry tweak reads as RegAbsent, while
        // a service or task gives nullopt, so nullopt only ever means a missing service or task.
        auto found = values.find(id);
        if (found != values.end()) return found->second;
        if (cm::streamline_setting(id).kind == cm::StreamlineSettingKind::RegistryDword) return absent;
        return std::nullopt;
    }

    Result<std::optional<std::string>> read_edition_id() override { return edition; }
    // Maps the path and name back to the tweak, and checks that a machine-wide read is asked for
    // exactly the tweaks that require admin.
    TweakRead read_registry_dword(bool machine_wide, std::string_view path, std::string_view name) override {
        const Id id = find(cm::StreamlineSettingKind::RegistryDword, path, name);
        EXPECT_EQ(machine_wide, cm::tweak_info(id).requires_admin);
        return read(id);
    }
    // Reshapes a read for the service query: an error stays an error, not present becomes an empty
    // optional, and a value is unpacked to its start type. A value of another kind here would make
    // std::get throw.
    Result<std::optional<std::uint32_t>> query_service_start_type(std::string_view service) override {
        TweakRead got = read(find(cm::StreamlineSettingKind::Service, "", service));
        if (auto* error = std::get_if<Error>(&got)) return *error;
        if (std::holds_alternative<TweakNotPresent>(got)) return std::optional<std::uint32_t>();
        return std::optional<std::uint32_t>(std::get<Value::ServiceStartType>(std::get<Value>(got).value).value);
    }
    // Same reshaping as for services, but unpacking the task's enabled flag.
    Result<std::optional<bool>> query_task_enabled(std::string_view folder, std::string_view name) override {
        TweakRead got = read(find(cm::StreamlineSettingKind::ScheduledTask, folder, name));
        if (auto* error = std::get_if<Error>(&got)) return *error;
        if (std::holds_alternative<TweakNotPresent>(got)) return std::optional<bool>();
        return std::optional<bool>(std::get<Value::TaskEnabled>(std::get<Value>(got).value).value);
    }
    // The write is logged before the error check, so a failed write still appears in writes while
    // values keeps its old entry.
    Status set_user_dword(std::string_view path, std::string_view name, std::uint32_t value) override {
        const Id id = find(cm::StreamlineSettingKind::RegistryDword, path, name);
        writes.push_back(std::string(name) + "=" + std::to_string(value));
        if (auto error = write_errors.find(id); error != write_errors.end()) return fail(error->second);
        values[id] = dword(value);
        return Ok{};
    }
    // Deleting erases the map entry, which value_of then reports as RegAbsent.
    Status delete_user_value(std::string_view path, std::string_view name) override {
        const Id id = find(cm::StreamlineSettingKind::RegistryDword, path, name);
        writes.push_back(std::string(name) + " deleted");
        if (auto error = write_errors.find(id); error != write_errors.end()) return fail(error->second);
        values.erase(id);
        return Ok{};
    }
    // The command is logged first, so it is recorded even when admin replaces the helper.
    Result<AdminResponse> run_admin_command(const AdminCommand& command) override {
        admin_calls.push_back(command);
        if (admin) return admin(command);
        return stand_in_helper(command);
    }
    Status for_each_user_package(const std::function<bool(const UserPackage&)>& visit) override {
        for (const UserPackage& package : packages) {
            if (!visit(package)) return Ok{};
        }
        return packages_status;
    }
    // A fixed clock, so every record apply creates carries 1700000000 as its time.
    std::uint64_t unix_now() override { return 1700000000; }
    // The store path handed to the code under test is the same one records() and put_records()
    // use.
    std::filesystem::path baseline_path() override { return store_path(); }
    cm::FileSystem& files() override { return file_system; }
    // Counted before the dialog runs, so a dialog that throws is still counted.
    SaveDialogOutcome save_undo_dialog() override {
        ++dialogs_shown;
        return dialog();
    }

    // What the real helper does, on the map: every listed tweak set (or restored) unless ignored.
    Result<AdminResponse> stand_in_helper(const AdminCommand& command) {
        // Every restore point request succeeds, with the message that apply copies into its
        // answer.
        if (std::holds_alternative<AdminCommand::CreateSystemRestorePoint>(command.value))
            return AdminResponse{true, "System Restore point #7 ready", false};
        std::size_t count = 0;
        // Sets each listed tweak to tweak_target_value unless helper_ignores holds it, yet reports
        // the whole batch as applied. The gap between report and read-back is what the
        // verification tests rely on.
        if (const auto* batch = std::get_if<AdminCommand::StreamlineApplyBatch>(&command.value)) {
            for (Id id : batch->tweaks) {
                if (!helper_ignores.count(id)) values[id] = tweak_target_value(id);
            }
            count = batch->tweaks.size();
            return AdminResponse{true, "Applied " + std::to_string(count) + ". Skipped 0. Failed 0.", false};
        }
        if (const auto* batch = std::get_if<AdminCommand::StreamlineRevertBatch>(&command.value)) {
            for (const auto& item : batch->items) {
                if (helper_ignores.count(item.tweak_id)) continue;
                // Restoring RegAbsent erases the entry; for a service or task that would make it
                // read as not present.
                if (item.original == absent) {
                    values.erase(item.tweak_id);
                } else {
                    values[item.tweak_id] = item.original;
                }
            }
            // The count covers every item, including those helper_ignores skipped.
            count = batch->items.size();
            return AdminResponse{true, "Reverted " + std::to_string(count) + ". Skipped 0. Failed 0.", false};
        }
        // Any other command gets an error answer.
        return fail("unexpected command");
    }

private:
    // A linear search over every tweak id by kind, path and name. An address no tweak uses throws,
    // which fails the test rather than quietly reading or writing nothing.
    Id find(cm::StreamlineSettingKind kind, std::string_view path, std::string_view name) {
        for (Id id : cm::all_streamline_tweak_ids()) {
            const auto setting = cm::streamline_setting(id);
            if (setting.kind == kind && setting.path == path && setting.name == name) return id;
        }
        throw std::logic_error("no tweak lives at " + std::string(path) + " " + std::string(name));
    }
    // Logs the read by tweak key first, so reads that then fail are counted too.
    TweakRead read(Id id) {
        reads.push_back(std::string(cm::tweak_key(id)));
        if (auto error = read_errors.find(id); error != read_errors.end()) return Error{error->second};
        auto value = value_of(id);
        if (!value) return TweakNotPresent{};
        return *value;
    }
};

// Flattens a result to comparable text, with errors prefixed by ERROR, so one string comparison
// covers both outcomes.
std::string text_of(const Result<std::string>& r) { return r.ok() ? r.value() : "ERROR " + r.error(); }

// The names of the admin commands sent, in order, for comparing against an expected list.
std::vector<std::string> command_names(const FakeHost& host) {
    std::vector<std::string> names;
    for (const AdminCommand& c : host.admin_calls) names.emplace_back(cm::admin_command_name(c));
    return names;
}

// The originals the store holds, by tweak.
std::map<Id, Value> originals(const cm::StreamlineBaselineRecords& records) {
    std::map<Id, Value> out;
    for (const auto& [id, record] : records) out[id] = record.original;
    return out;
}

// A baseline record as apply would write it, with the target and the original described by
// describe_tweak_value. The default time 100 sets it apart from records apply creates at the fixed
// clock.
cm::StreamlineBaselineRecord record(Id id, Value original, std::uint64_t when = 100) {
    return {id, when, original, describe_tweak_value(tweak_target_value(id)), describe_tweak_value(original)};
}

// ---- Targets and labels ------------------------------------------------------------------------

TEST(StreamlineTweakState, TargetsAndTheirAlternates) {
    struct Case {
        Id id;
        Value value;
        bool at_target;
    };
    // DiagnosticDataRequired accepts 1 or 0, and ManualOfflineMaps accepts 3 or 4, so a tweak can
    // count as at target on more than one value. A value of the wrong kind is never at target.
    const Case cases[] = {
        {Id::AdvertisingId, dword(0), true},
        {Id::AdvertisingId, dword(1), false},
        {Id::AdvertisingId, absent, false},
        {Id::WebsiteLanguageOptOut, dword(1), true},
        {Id::WebsiteLanguageOptOut, dword(0), false},
        {Id::DiagnosticDataRequired, dword(1), true},
        {Id::DiagnosticDataRequired, dword(0), true},
        {Id::DiagnosticDataRequired, dword(3), false},
        {Id::ManualOfflineMaps, start_type(3), true},
        {Id::ManualOfflineMaps, start_type(4), true},
        {Id::ManualOfflineMaps, start_type(2), false},
        {Id::DisablePrintSpooler, start_type(3), false},
        {Id::DisablePrintSpooler, dword(4), false},
        {Id::CeipUsbTask, task(false), true},
        {Id::CeipUsbTask, task(true), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_at_target(c.id, c.value), c.at_target)
            << cm::tweak_key(c.id) << " " << describe_tweak_value(c.value);
    }
    // The one value each tweak writes is always at target; a registry value never is absent.
    for (Id id : cm::all_streamline_tweak_ids()) {
        EXPECT_TRUE(is_at_target(id, tweak_target_value(id))) << cm::tweak_key(id);
        EXPECT_FALSE(is_at_target(id, absent)) << cm::tweak_key(id);
    }
}

TEST(StreamlineTweakState, Labels) {
    const std::pair<Value, const char*> cases[] = {
        {absent, "Windows default (unset)"},
        {dword(0), "Registry DWORD: 0"},
        {dword(4294967295u), "Registry DWORD: 4294967295"},
        {start_type(0), "Boot"},
        {start_type(1), "System"},
        {start_type(2), "Automatic"},
        {start_type(3), "Manual"},
        {start_type(4), "Disabled"},
        {start_type(7), "Service start type: 7"},
        {task(true), "Enabled"},
        {task(false), "Disabled"},
    };
    // Start types 0 to 4 get words, and any other number is printed raw, as 7 shows.
    for (const auto& [value, label] : cases) EXPECT_EQ(describe_tweak_value(value), label);
}

TEST(StreamlineTweakState, ReadsEachKindFromItsPlace) {
    FakeHost host;
    // Removing the service makes it not present, while the task's read error must come back as an
    // Error with its text, not as not present.
    host.values.erase(Id::DisableFaxService);
    host.read_errors[Id::CeipUsbTask] = "Access is denied. (0x80070005)";
    host.values[Id::WidgetsPolicy] = dword(0);
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::WidgetsPolicy)), dword(0));
    // AdvertisingId has no entry, and a registry tweak without one reads as RegAbsent rather than
    // as not present.
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::AdvertisingId)), absent);
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::ManualOfflineMaps)), start_type(2));
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::CeipConsolidatorTask)), task(true));
    EXPECT_TRUE(std::holds_alternative<TweakNotPresent>(read_tweak_state(host, Id::DisableFaxService)));
    EXPECT_EQ(std::get<Error>(read_tweak_state(host, Id::CeipUsbTask)).text, "Access is denied. (0x80070005)");
}

TEST(StreamlineTweakState, HomeEditionIsAnyEditionIdBeginningWithCore) {
    const std::pair<const char*, bool> cases[] = {
        {"Core", true},         {"core", true},        {"CoreSingleLanguage", true}, {"COREN", true},
        {"Professional", false}, {"Enterprise", false}, {"Cor", false},               {"", false},
        {"ProfessionalCore", false},
    };
    // The test expects any ID starting with Core, in any case, to count as Home; Core later in the
    // ID, or a prefix shorter than Core, does not.
    for (const auto& [edition, home] : cases) EXPECT_EQ(edition_is_home(edition), home) << edition;

    FakeHost host;
    host.edition = std::optional<std::string>();
    // An edition read that yields no value becomes a fixed error; an error from the host is passed
    // up unchanged.
    EXPECT_EQ(is_home_edition(host).error(), "Could not read Windows EditionID");
    host.edition = fail("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion is missing");
    EXPECT_EQ(is_home_edition(host).error(), "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion is missing");
}

// ---- Inspection ---------------------------------------------------------------------------------

StreamlineTweakState state_of(const StreamlineInspection& inspection, Id id) {
    // Finds a tweak's state in an inspection; a missing tweak fails the test and returns a default
    // state so the caller can go on.
    for (const auto& state : inspection.tweaks) {
        if (state.tweak_id == id) return state;
    }
    ADD_FAILURE() << "no state for " << cm::tweak_key(id);
    return {};
}

TEST(StreamlineInspection, StatusOfEachTweak) {
    FakeHost host;
    host.values[Id::AdvertisingId] = dword(0);         // at target, never applied by us
    host.values[Id::TailoredExperiences] = dword(1);   // tracked, and Windows turned it back on
    host.values[Id::ManualOfflineMaps] = start_type(4);  // disabled counts for "manual"
    host.values.erase(Id::DisableFaxService);           // tracked, but the service is gone
    host.read_errors[Id::CeipUsbTask] = "Access is denied. (0x80070005)";
    // Three tracked tweaks with different stories. TailoredExperiences is back at its original,
    // FaxService's service is gone, and StartRecommendations is still at target after being absent
    // before.
    host.put_records({{Id::TailoredExperiences, record(Id::TailoredExperiences, dword(1))},
                      {Id::DisableFaxService, record(Id::DisableFaxService, start_type(3))},
                      {Id::StartRecommendations, record(Id::StartRecommendations, absent)}});
    host.values[Id::StartRecommendations] = dword(0);  // tracked and still in effect

    auto inspected = inspect_streamline(host);
    ASSERT_TRUE(inspected.ok()) << inspected.error();
    struct Case {
        Id id;
        StreamlineTweakStatus status;
        std::string label;
        bool tracked;
    };
    // At target is Streamlined whether tracked or not, and off target with a record is
    // ResetByWindows while off target without one is Unchanged. A missing service is NotPresent,
    // and a read error is Unreadable with the error as its label.
    const Case cases[] = {
        {Id::AdvertisingId, StreamlineTweakStatus::Streamlined, "Registry DWORD: 0", false},
        {Id::TailoredExperiences, StreamlineTweakStatus::ResetByWindows, "Registry DWORD: 1", true},
        {Id::StartRecommendations, StreamlineTweakStatus::Streamlined, "Registry DWORD: 0", true},
        {Id::FeedbackFrequencyNever, StreamlineTweakStatus::Unchanged, "Windows default (unset)", false},
        {Id::ManualOfflineMaps, StreamlineTweakStatus::Streamlined, "Disabled", false},
        {Id::DisablePrintSpooler, StreamlineTweakStatus::Unchanged, "Automatic", false},
        {Id::DisableFaxService, StreamlineTweakStatus::NotPresent, "Not present", true},
        {Id::CeipUsbTask, StreamlineTweakStatus::Unreadable, "Access is denied. (0x80070005)", false},
        {Id::CeipConsolidatorTask, StreamlineTweakStatus::Unchanged, "Enabled", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cm::tweak_key(c.id));
        const StreamlineTweakState state = state_of(*inspected, c.id);
        EXPECT_EQ(state.status, c.status);
        EXPECT_EQ(state.current_label, c.label);
        EXPECT_EQ(state.baseline.has_value(), c.tracked);
    }
    // The inspected baseline is the stored record itself, time and labels included.
    EXPECT_EQ(state_of(*inspected, Id::TailoredExperiences).baseline,
              record(Id::TailoredExperiences, dword(1)));
    // A service that disappeared is not a reset by Windows.
    EXPECT_EQ(inspected->reset_count, 1u);
    // Three records are tracked, the missing service among them.
    EXPECT_EQ(inspected->tracked_count, 3u);
    EXPECT_FALSE(inspected->is_home_edition);
    EXPECT_TRUE(inspected->load_errors.empty());

    // The states come out in catalogue order, one per catalogue entry.
    std::vector<Id> order;
    for (const auto& state : inspected->tweaks) order.push_back(state.tweak_id);
    std::vector<Id> catalogue;
    for (const auto& entry : cm::catalog()) catalogue.push_back(entry.id);
    EXPECT_EQ(order, catalogue);
}

// On Home, Pro-only tweaks are labelled without being read, since host.reads never holds their
// keys. A stored record for one of them is still shown and counted as tracked, but not as reset.
TEST(StreamlineInspection, HomeEditionShowsProOnlyTweaksWithoutReadingThem) {
    FakeHost host;
    host.edition = std::optional<std::string>("CoreSingleLanguage");
    host.values[Id::DiagnosticDataRequired] = dword(1);
    host.put_records({{Id::WidgetsPolicy, record(Id::WidgetsPolicy, absent)}});
    auto inspected = inspect_streamline(host);
    ASSERT_TRUE(inspected.ok());
    EXPECT_TRUE(inspected->is_home_edition);
    for (Id id : {Id::DiagnosticDataRequired, Id::SearchHighlights, Id::WidgetsPolicy}) {
        const auto state = state_of(*inspected, id);
        EXPECT_EQ(state.status, StreamlineTweakStatus::ProEnterpriseOnly);
        EXPECT_EQ(state.current_label, "Requires Windows 11 Pro or Enterprise");
        EXPECT_EQ(std::count(host.reads.begin(), host.reads.end(), cm::tweak_key(id)), 0);
    }
    EXPECT_TRUE(state_of(*inspected, Id::WidgetsPolicy).baseline.has_value());
    EXPECT_EQ(inspected->tracked_count, 1u);
    EXPECT_EQ(inspected->reset_count, 0u);
}

TEST(StreamlineInspection, EditionFailureEndsIt) {
    FakeHost host;
    host.edition = std::optional<std::string>();
    // An unreadable edition fails the whole inspection, unlike the store and package errors below,
    // which only add load errors.
    EXPECT_EQ(inspect_streamline(host).error(), "Could not read Windows EditionID");
}

// A store that exists but cannot be read must not pass for "nothing tracked" in silence.
TEST(StreamlineInspection, DamagedOrUnreadableStoreKeepsTheTweaksAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> damage;
        std::string error_start;
    };
    const Case cases[] = {
        {"damaged", [](FakeHost& h) { store_test::write_bytes(h.store_path(), "{\"records\": {"); },
         "Reading Streamline baseline: "},
        {"unreadable",
         [](FakeHost& h) {
             h.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))}});
             h.file_fault = [](const std::string& step) -> std::optional<cm::FileError> {
                 if (step == "read_file streamline_baseline.json") return store_test::injected_error("access denied");
                 return std::nullopt;
             };
         },
         "Reading Streamline baseline: access denied (os error 5)"},
    };
    // Each case damages the store, then puts AdvertisingId off target. Had the record from the
    // unreadable case been used, the tweak would show as ResetByWindows, so Unchanged and a
    // tracked count of 0 prove the store was set aside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        std::filesystem::create_directories(host.store_path().parent_path());
        c.damage(host);
        host.values[Id::AdvertisingId] = dword(1);
        auto inspected = inspect_streamline(host);
        ASSERT_TRUE(inspected.ok()) << inspected.error();
        ASSERT_EQ(inspected->load_errors.size(), 1u);
        // rfind at position 0 is a prefix test, since only the start of the message is fixed here.
        EXPECT_EQ(inspected->load_errors[0].rfind(c.error_start, 0), 0u) << inspected->load_errors[0];
        EXPECT_EQ(inspected->tweaks.size(), cm::kStreamlineTweakCount);
        EXPECT_EQ(state_of(*inspected, Id::AdvertisingId).status, StreamlineTweakStatus::Unchanged);
        EXPECT_EQ(inspected->tracked_count, 0u);
    }
    // A store that was never written is simply empty.
    FakeHost fresh;
    auto inspected = inspect_streamline(fresh);
    ASSERT_TRUE(inspected.ok());
    EXPECT_TRUE(inspected->load_errors.empty());
}

TEST(StreamlineInspection, PackagesInstalledForTheUser) {
    FakeHost host;
    host.packages = {
        {"Microsoft.BingNews_4.1_x64__8wekyb3d8bbwe", "microsoft.bingnews_8wekyb3d8bbwe", false},
        {"Microsoft.BingNews_4.2_x64__8wekyb3d8bbwe", "Microsoft.BingNews_8wekyb3d8bbwe", false},
        {"Clipchamp.Clipchamp_2.0_neutral__yxz26nhyzhsrt", "Clipchamp.Clipchamp_yxz26nhyzhsrt", true},
        {"Some.Other_1.0_x64__abc", "Some.Other_abc", false},
    };
    auto inspected = inspect_streamline(host);
    ASSERT_TRUE(inspected.ok());
    // One state per removable app, in removable_apps order, whatever the host lists and in
    // whatever order.
    ASSERT_EQ(inspected->packages.size(), cm::removable_apps().size());
    for (std::size_t i = 0; i < inspected->packages.size(); ++i) {
        const auto& state = inspected->packages[i];
        const auto app = cm::removable_apps()[i];
        EXPECT_EQ(state.package_family, app.package_family);
        EXPECT_EQ(state.display_name, app.display_name);
        EXPECT_EQ(state.store_link, app.store_link);
        EXPECT_TRUE(state.installed_known);
    }
    // The later package of a family wins; letter case does not matter; a framework package counts.
    EXPECT_TRUE(inspected->packages[0].installed);
    EXPECT_EQ(inspected->packages[0].installed_full_name, "Microsoft.BingNews_4.2_x64__8wekyb3d8bbwe");
    // The second app matches no listed family, so it is known to be uninstalled and has no full
    // name.
    EXPECT_FALSE(inspected->packages[1].installed);
    EXPECT_EQ(inspected->packages[1].installed_full_name, std::nullopt);
    EXPECT_TRUE(inspected->packages[3].installed);
}

// Where the package manager is missing, the tweaks (and with them Revert) stay on the page.
TEST(StreamlineInspection, FailedPackageQueryKeepsTheTweaks) {
    FakeHost host;
    host.packages = {{"Microsoft.BingNews_4.2_x64__8wekyb3d8bbwe", "Microsoft.BingNews_8wekyb3d8bbwe", false}};
    // The package walk fails, but inspection still succeeds. The failure becomes a single load
    // error, and every package is marked as unknown rather than as uninstalled.
    host.packages_status = fail("Class not registered (0x80040154)");
    host.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))}});
    host.values[Id::AdvertisingId] = dword(1);
    auto inspected = inspect_streamline(host);
    ASSERT_TRUE(inspected.ok()) << inspected.error();
    EXPECT_EQ(inspected->load_errors,
              std::vector<std::string>{"Could not inspect current-user packages: Class not registered (0x80040154)"});
    for (const auto& state : inspected->packages) {
        EXPECT_FALSE(state.installed_known);
        EXPECT_FALSE(state.installed);
        EXPECT_EQ(state.installed_full_name, std::nullopt);
    }
    // The tweak is still read and still tracked, so ResetByWindows is reported despite the package
    // error.
    EXPECT_EQ(state_of(*inspected, Id::AdvertisingId).status, StreamlineTweakStatus::ResetByWindows);
    EXPECT_EQ(inspected->tracked_count, 1u);
}

// ---- Apply --------------------------------------------------------------------------------------

const std::string kSignOut = "Sign out and back in to complete some changes.";

// Builds the fixed first line of apply's answer, with the five counts in the order shown.
std::string apply_summary(int applied, int skipped, int home, int failed, int unverified) {
    return "Applied " + std::to_string(applied) + ". Skipped " + std::to_string(skipped) + ". Skipped " +
           std::to_string(home) + " on Windows 11 Home. Failed or unverified " + std::to_string(failed) +
           ". Elevated tweaks without a verified change: " + std::to_string(unverified) + ".";
}

TEST(StreamlineApply, Scenarios) {
    const std::string denied = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced: Access is denied. (0x80070005)";
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> setup;
        std::vector<Id> selection;
        bool restore_point;
        std::string answer;  // "ERROR ..." for an error
        std::vector<std::string> commands;
        std::map<Id, Value> records_after;
        std::map<Id, Value> values_after;  // a few values worth checking
    };
    const Case cases[] = {
        {"already at target, alternates included",
         [](FakeHost& h) {
             // All three are already at a target value, alternates included. Nothing changes, and
             // no restore point is requested even though one was asked for, since commands stays
             // empty.
             h.values[Id::AdvertisingId] = dword(0);
             h.values[Id::ManualOfflineMaps] = start_type(4);
             h.values[Id::DiagnosticDataRequired] = dword(0);
         },
         {Id::AdvertisingId, Id::ManualOfflineMaps, Id::DiagnosticDataRequired},
         true,
         "No actionable tweaks. Skipped 3 duplicate, already streamlined, missing, or unreadable selections. "
         "Skipped 0 on Windows 11 Home.",
         {},
         {},
         {{Id::ManualOfflineMaps, start_type(4)}}},
        {"Home edition leaves the Pro-only tweaks alone",
         [](FakeHost& h) {
             // The three Pro-only tweaks are counted as skipped on Home. Had any been read, its
             // injected error would appear in the answer, so the expected text also proves they
             // were not read.
             h.edition = std::optional<std::string>("Core");
             // Reading them would show up as a message in the answer.
             for (Id id : {Id::WidgetsPolicy, Id::DiagnosticDataRequired, Id::SearchHighlights})
                 h.read_errors[id] = "read although Pro-only";
         },
         {Id::WidgetsPolicy, Id::DiagnosticDataRequired, Id::SearchHighlights, Id::AdvertisingId},
         false,
         apply_summary(1, 0, 3, 0, 0),
         {},
         {{Id::AdvertisingId, absent}},
         {{Id::AdvertisingId, dword(0)}, {Id::WidgetsPolicy, absent}}},
        {"a tweak named three times counts once",
         [](FakeHost&) {},
         {Id::FeedbackFrequencyNever, Id::FeedbackFrequencyNever, Id::FeedbackFrequencyNever},
         false,
         apply_summary(1, 2, 0, 0, 0),
         {},
         {{Id::FeedbackFrequencyNever, absent}},
         {{Id::FeedbackFrequencyNever, dword(0)}}},
        {"machine-wide tweaks go to the helper in one batch",
         [](FakeHost&) {},
         {Id::DisablePrintSpooler, Id::WidgetsPolicy},
         false,
         apply_summary(2, 0, 0, 0, 0) + "\nApplied 2. Skipped 0. Failed 0.\n" + kSignOut,
         {"StreamlineApplyBatch"},
         {{Id::WidgetsPolicy, absent}, {Id::DisablePrintSpooler, start_type(2)}},
         {{Id::WidgetsPolicy, dword(0)}, {Id::DisablePrintSpooler, start_type(4)}}},
        {"mixed outcomes",
         [&](FakeHost& h) {
             // Each selected tweak takes a different path. StartRecommendations cannot be read,
             // the fax service has a start type the helper cannot restore, the USB task is left
             // unchanged by the helper, retail demo's service is gone, and TailoredExperiences
             // cannot be written. WMP sharing fails only at its read-back.
             h.read_errors[Id::StartRecommendations] = denied;
             h.values[Id::DisableFaxService] = start_type(1);
             h.values.erase(Id::DisableRetailDemo);
             h.write_errors[Id::TailoredExperiences] = "Privacy: Access is denied. (0x80070005)";
             h.helper_ignores = {Id::CeipUsbTask};
             // The read error is added after the batch has run, so the first read of WMP sharing
             // succeeds and only the check afterwards fails. The helper's message is replaced, and
             // apply copies it into the answer as it stands.
             h.admin = [&h](const AdminCommand& c) {
                 auto response = h.stand_in_helper(c);
                 h.read_errors[Id::DisableWmpNetworkSharing] = "The RPC server is unavailable. (0x800706BA)";
                 response->message = "Applied 1. Skipped 1. Failed 0.\nceip_usb_task: Scheduled task is missing; skipped.";
                 return response;
             };
         },
         {Id::DisableFaxService, Id::CeipUsbTask, Id::AdvertisingId, Id::DisableWmpNetworkSharing,
          Id::TailoredExperiences, Id::StartRecommendations, Id::DisableRetailDemo},
         false,
         apply_summary(1, 3, 0, 2, 1) + "\n" + title(Id::StartRecommendations) + ": " + denied + "\n" +
             title(Id::DisableFaxService) +
             ": Windows reported service start type 1, which the helper cannot restore.\n"
             "Applied 1. Skipped 1. Failed 0.\nceip_usb_task: Scheduled task is missing; skipped.\n"
             "Could not verify " + title(Id::DisableWmpNetworkSharing) +
             ": The RPC server is unavailable. (0x800706BA)\n" + title(Id::TailoredExperiences) +
             ": Privacy: Access is denied. (0x80070005)",
         {"StreamlineApplyBatch"},
         // The unverified read-back keeps its record; the change that did not happen loses it.
         {{Id::AdvertisingId, absent}, {Id::DisableWmpNetworkSharing, start_type(3)}},
         {{Id::AdvertisingId, dword(0)}, {Id::TailoredExperiences, absent}, {Id::DisableFaxService, start_type(1)}}},
        {"a batch that did not complete keeps the records it cannot check",
         [](FakeHost& h) {
             // A timeout leaves the outcome unknown, so WidgetsPolicy counts as unverified and
             // keeps its write-ahead record even though nothing changed.
             h.admin = [](const AdminCommand&) -> Result<AdminResponse> { return fail(kTimedOut); };
         },
         {Id::WidgetsPolicy},
         false,
         apply_summary(0, 0, 0, 0, 1) + "\n" + kTimedOut,
         {"StreamlineApplyBatch"},
         {{Id::WidgetsPolicy, absent}},
         {{Id::WidgetsPolicy, absent}}},
        {"the helper answered without changing it: the record goes",
         [](FakeHost& h) {
             // A reply with its success flag false is a definite answer. The value still reads as
             // before, so the record is dropped, though the tweak still counts as unverified.
             h.admin = [](const AdminCommand&) -> Result<AdminResponse> {
                 return AdminResponse{false, "Applied 0. Skipped 0. Failed 1.\nwidgets_policy: Access is denied. (0x80070005)", false};
             };
         },
         {Id::WidgetsPolicy},
         false,
         apply_summary(0, 0, 0, 0, 1) + "\nApplied 0. Skipped 0. Failed 1.\nwidgets_policy: Access is denied. (0x80070005)",
         {"StreamlineApplyBatch"},
         {},
         {{Id::WidgetsPolicy, absent}}},
        {"declined approval at the batch undoes the run's records and writes nothing",
         [&](FakeHost& h) {
             // A declined batch turns the run into an error. The earlier SearchHighlights record
             // stays, the run's own records go, and the per-user AdvertisingId is never written.
             // The read error collected before the batch still leads the error text.
             h.read_errors[Id::StartRecommendations] = denied;
             h.put_records({{Id::SearchHighlights, record(Id::SearchHighlights, dword(1))}});
             h.admin = [](const AdminCommand&) -> Result<AdminResponse> { return fail(kApprovalDeclinedText); };
         },
         {Id::AdvertisingId, Id::StartRecommendations, Id::WidgetsPolicy},
         false,
         "ERROR " + title(Id::StartRecommendations) + ": " + denied + "\nAdministrator approval was declined.",
         {"StreamlineApplyBatch"},
         {{Id::SearchHighlights, dword(1)}},
         {{Id::AdvertisingId, absent}, {Id::WidgetsPolicy, absent}}},
        {"declined approval for the restore point stops before anything",
         [](FakeHost& h) {
             // The restore point comes first, so declining it ends the run before any record is
             // saved or any value written.
             h.admin = [](const AdminCommand&) -> Result<AdminResponse> { return fail(kApprovalDeclinedText); };
         },
         {Id::AdvertisingId, Id::WidgetsPolicy},
         true,
         "ERROR Administrator approval was declined.",
         {"CreateSystemRestorePoint"},
         {},
         {{Id::AdvertisingId, absent}}},
        {"a refused restore point is a warning and apply goes on",
         [](FakeHost& h) {
             // This answer would refuse any command, but only per-user tweaks are selected, so the
             // restore point is the only command and its refusal becomes a warning.
             h.admin = [](const AdminCommand&) -> Result<AdminResponse> {
                 return AdminResponse{false, "System Protection is disabled on your system drive.", false};
             };
         },
         {Id::AdvertisingId},
         true,
         apply_summary(1, 0, 0, 0, 0) + "\nRestore point warning: System Protection is disabled on your system drive.",
         {"CreateSystemRestorePoint"},
         {{Id::AdvertisingId, absent}},
         {{Id::AdvertisingId, dword(0)}}},
        {"restore point first, then the batch",
         [](FakeHost&) {},
         {Id::SearchHighlights, Id::AdvertisingId},
         true,
         apply_summary(2, 0, 0, 0, 0) + "\nSystem Restore point #7 ready\nApplied 1. Skipped 0. Failed 0.\n" + kSignOut,
         {"CreateSystemRestorePoint", "StreamlineApplyBatch"},
         {{Id::SearchHighlights, absent}, {Id::AdvertisingId, absent}},
         {{Id::SearchHighlights, dword(0)}}},
        {"re-applying a tweak Windows reset keeps the first original",
         [](FakeHost& h) {
             // The existing record keeps its time 42 and original 1. The off-target value 5 that
             // Windows left does not replace it.
             h.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1), 42)}});
             h.values[Id::AdvertisingId] = dword(5);
         },
         {Id::AdvertisingId},
         false,
         apply_summary(1, 0, 0, 0, 0),
         {},
         {{Id::AdvertisingId, dword(1)}},
         {{Id::AdvertisingId, dword(0)}}},
    };
    // Each case runs on a fresh host, so records, values and logs never carry across cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        c.setup(host);
        EXPECT_EQ(text_of(apply_streamline(host, c.selection, c.restore_point)), c.answer);
        EXPECT_EQ(command_names(host), c.commands);
        EXPECT_EQ(originals(host.records()), c.records_after);
        for (const auto& [id, value] : c.values_after) EXPECT_EQ(host.value_of(id), value) << cm::tweak_key(id);
    }
}

TEST(StreamlineApply, RecordsAndTheBatchAsSent) {
    FakeHost host;
    host.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1), 42)}});
    host.values[Id::AdvertisingId] = dword(1);
    // AdvertisingId is already tracked but off target, so it is written per user and kept out of
    // the batch. The batch holds the machine-wide tweaks in an order of its own rather than in
    // selection order.
    ASSERT_TRUE(apply_streamline(host, {Id::DisableFaxService, Id::WidgetsPolicy, Id::AdvertisingId, Id::CeipUsbTask}, true).ok());
    ASSERT_EQ(host.admin_calls.size(), 2u);
    EXPECT_EQ(host.admin_calls[0],
              AdminCommand(AdminCommand::CreateSystemRestorePoint{"Quorvane Streamline"}));
    EXPECT_EQ(host.admin_calls[1], AdminCommand(AdminCommand::StreamlineApplyBatch{
                                       {Id::WidgetsPolicy, Id::CeipUsbTask, Id::DisableFaxService}}));
    const auto records = host.records();
    // The existing record is kept as it was. New records get the fixed clock time, the original
    // read before the change, and both labels.
    EXPECT_EQ(records.at(Id::AdvertisingId), record(Id::AdvertisingId, dword(1), 42));
    EXPECT_EQ(records.at(Id::WidgetsPolicy),
              (cm::StreamlineBaselineRecord{Id::WidgetsPolicy, 1700000000, absent, "Registry DWORD: 0",
                                            "Windows default (unset)"}));
    EXPECT_EQ(records.at(Id::CeipUsbTask),
              (cm::StreamlineBaselineRecord{Id::CeipUsbTask, 1700000000, task(true), "Disabled", "Enabled"}));
    EXPECT_EQ(records.at(Id::DisableFaxService),
              (cm::StreamlineBaselineRecord{Id::DisableFaxService, 1700000000, start_type(3), "Disabled", "Manual"}));
}

// The values about to be replaced are on disk before the helper changes anything, so a run cut off
// at that point leaves records that inspection, apply and revert can all work with.
TEST(StreamlineApply, RunCutOffAfterTheWriteAheadRecordIsRecoverable) {
    FakeHost host;
    std::string store_during_batch;
    // Copies the store file at the moment the batch is sent, before stand_in_helper changes
    // anything.
    host.admin = [&](const AdminCommand& c) {
        store_during_batch = store_test::read_bytes(host.store_path());
        return host.stand_in_helper(c);
    };
    ASSERT_TRUE(apply_streamline(host, {Id::WidgetsPolicy, Id::DisablePrintSpooler, Id::AdvertisingId}, false).ok());

    // The machine as it was before the batch, with the store as it was on disk then.
    FakeHost crashed;
    std::filesystem::create_directories(crashed.store_path().parent_path());
    store_test::write_bytes(crashed.store_path(), store_during_batch);
    EXPECT_EQ(originals(crashed.records()),
              (std::map<Id, Value>{{Id::AdvertisingId, absent}, {Id::WidgetsPolicy, absent},
                                   {Id::DisablePrintSpooler, start_type(2)}}));
    auto inspected = inspect_streamline(crashed);
    ASSERT_TRUE(inspected.ok());
    EXPECT_EQ(state_of(*inspected, Id::DisablePrintSpooler).status, StreamlineTweakStatus::ResetByWindows);
    // All three records are off target on the replayed machine, so each of them counts as reset.
    EXPECT_EQ(inspected->reset_count, 3u);
    // Reverting writes back what was there and forgets the records.
    EXPECT_EQ(text_of(revert_streamline(crashed, {Id::AdvertisingId, Id::WidgetsPolicy, Id::DisablePrintSpooler})),
              "Restored 3 baselines. Skipped 0 duplicate selections or tweaks without a baseline. Could not confirm 0 "
              "reverts.\nReverted 2. Skipped 0. Failed 0.");
    EXPECT_TRUE(crashed.records().empty());
    EXPECT_EQ(crashed.value_of(Id::DisablePrintSpooler), start_type(2));
}

TEST(StreamlineApply, StoreFailuresStopBeforeWindowsChanges) {
    struct Case {
        const char* name;
        std::function<std::optional<cm::FileError>(const std::string&)> fault;
        std::string error;
    };
    // Faults are matched by step name prefix, and each case stops a different stage before the
    // batch: opening the lock, reading the store, and flushing the write-ahead save.
    const Case cases[] = {
        {"lock", [](const std::string& s) -> std::optional<cm::FileError> {
             if (s.starts_with("open_lock_file")) return store_test::injected_error();
             return std::nullopt;
         },
         "Opening baseline lock: injected failure (os error 5)"},
        {"load", [](const std::string& s) -> std::optional<cm::FileError> {
             if (s.starts_with("read_file")) return store_test::injected_error();
             return std::nullopt;
         },
         "Reading Streamline baseline: injected failure (os error 5)"},
        {"write-ahead save", [](const std::string& s) -> std::optional<cm::FileError> {
             if (s.starts_with("flush_to_disk")) return store_test::injected_error();
             return std::nullopt;
         },
         "Saving Streamline baseline: injected failure (os error 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.put_records({{Id::SearchHighlights, record(Id::SearchHighlights, dword(1))}});
        host.file_fault = c.fault;
        EXPECT_EQ(text_of(apply_streamline(host, {Id::AdvertisingId, Id::WidgetsPolicy}, false)), "ERROR " + c.error);
        // Neither admin commands nor per-user writes happened.
        EXPECT_TRUE(host.admin_calls.empty());
        EXPECT_TRUE(host.writes.empty());
        // Clearing the fault before reading shows that the record already on disk survived
        // unchanged.
        host.file_fault = nullptr;
        EXPECT_EQ(originals(host.records()), (std::map<Id, Value>{{Id::SearchHighlights, dword(1)}}));
    }
}

TEST(StreamlineApply, UserTweakWriter) {
    FakeHost host;
    // A DWORD is written, then RegAbsent deletes the value again.
    EXPECT_TRUE(apply_user_tweak(host, Id::WebsiteLanguageOptOut, dword(1)).ok());
    EXPECT_EQ(host.value_of(Id::WebsiteLanguageOptOut), dword(1));
    EXPECT_TRUE(apply_user_tweak(host, Id::WebsiteLanguageOptOut, absent).ok());
    EXPECT_EQ(host.writes, (std::vector<std::string>{"HttpAcceptLanguageOptOut=1", "HttpAcceptLanguageOptOut deleted"}));
    // WidgetsPolicy is machine-wide, so the current-user writer refuses it, and a value of the
    // wrong kind is refused too. None of the refusals write anything, as the two logged writes
    // show.
    EXPECT_EQ(apply_user_tweak(host, Id::WidgetsPolicy, dword(0)).error(), "Expected a current-user registry tweak");
    EXPECT_EQ(apply_user_tweak(host, Id::AdvertisingId, task(false)).error(),
              "Baseline value does not match the registry target");
    EXPECT_EQ(apply_user_tweak(host, Id::AdvertisingId, start_type(4)).error(),
              "Baseline value does not match the registry target");
    EXPECT_EQ(host.writes.size(), 2u);
}

// ---- Revert -------------------------------------------------------------------------------------

std::string revert_summary(int restored, int skipped, int unconfirmed) {
    // Builds the fixed first line of revert's answer from its three counts.
    return "Restored " + std::to_string(restored) + " baselines. Skipped " + std::to_string(skipped) +
           " duplicate selections or tweaks without a baseline. Could not confirm " + std::to_string(unconfirmed) +
           " reverts.";
}

TEST(StreamlineRevert, Scenarios) {
    // Four tracked tweaks, two per-user and two machine-wide, which is why a full revert sends a
    // batch of two.
    const cm::StreamlineBaselineRecords tracked = {
        {Id::AdvertisingId, record(Id::AdvertisingId, absent)},
        {Id::FeedbackFrequencyNever, record(Id::FeedbackFrequencyNever, dword(3))},
        {Id::DiagnosticDataRequired, record(Id::DiagnosticDataRequired, dword(3))},
        {Id::DisablePrintSpooler, record(Id::DisablePrintSpooler, start_type(2))},
    };
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> setup;
        std::vector<Id> selection;
        std::string answer;
        std::vector<std::string> commands;
        std::set<Id> records_left;
    };
    const Case cases[] = {
        {"everything back", [](FakeHost&) {},
         {Id::DisablePrintSpooler, Id::AdvertisingId, Id::FeedbackFrequencyNever, Id::DiagnosticDataRequired},
         revert_summary(4, 0, 0) + "\nReverted 2. Skipped 0. Failed 0.",
         {"StreamlineRevertBatch"},
         {}},
        {"duplicates and untracked tweaks are skipped, never touched", [](FakeHost&) {},
         {Id::AdvertisingId, Id::AdvertisingId, Id::WidgetsPolicy, Id::TailoredExperiences},
         revert_summary(1, 3, 0),
         {},
         {Id::FeedbackFrequencyNever, Id::DiagnosticDataRequired, Id::DisablePrintSpooler}},
        {"a value that reads back different keeps its record",
         [](FakeHost& h) { h.helper_ignores = {Id::DisablePrintSpooler}; },
         {Id::DisablePrintSpooler, Id::DiagnosticDataRequired},
         revert_summary(1, 0, 1) + "\nReverted 2. Skipped 0. Failed 0.",
         {"StreamlineRevertBatch"},
         {Id::AdvertisingId, Id::FeedbackFrequencyNever, Id::DisablePrintSpooler}},
        {"read-back and per-user write failures",
         [](FakeHost& h) {
             // The Diagnostic read-back fails after the batch, and the per-user Feedback write
             // fails outright. Both keep their records, and only AdvertisingId is confirmed.
             h.admin = [&h](const AdminCommand& c) {
                 auto response = h.stand_in_helper(c);
                 h.read_errors[Id::DiagnosticDataRequired] = "DataCollection: Access is denied. (0x80070005)";
                 return response;
             };
             h.write_errors[Id::FeedbackFrequencyNever] = "Rules: Access is denied. (0x80070005)";
         },
         {Id::DiagnosticDataRequired, Id::FeedbackFrequencyNever, Id::AdvertisingId},
         revert_summary(1, 0, 2) + "\nReverted 1. Skipped 0. Failed 0.\nCould not verify " +
             title(Id::DiagnosticDataRequired) + ": DataCollection: Access is denied. (0x80070005)\n" +
             title(Id::FeedbackFrequencyNever) + ": Rules: Access is denied. (0x80070005)",
         {"StreamlineRevertBatch"},
         {Id::FeedbackFrequencyNever, Id::DiagnosticDataRequired, Id::DisablePrintSpooler}},
        {"a batch that did not complete is still checked",
         [](FakeHost& h) {
             // The timeout leaves the outcome unknown, so both tweaks are read back. The spooler
             // is at its original and loses its record, while Diagnostic is not and keeps its own.
             h.admin = [](const AdminCommand&) -> Result<AdminResponse> { return fail(kTimedOut); };
             h.values[Id::DisablePrintSpooler] = start_type(2);  // it did get there
         },
         {Id::DisablePrintSpooler, Id::DiagnosticDataRequired},
         revert_summary(1, 0, 1) + "\n" + kTimedOut,
         {"StreamlineRevertBatch"},
         {Id::AdvertisingId, Id::FeedbackFrequencyNever, Id::DiagnosticDataRequired}},
        {"declined approval writes nothing at all",
         [](FakeHost& h) {
             // A declined batch ends the run before any per-user write, so writes stays as it was
             // and every record remains.
             h.admin = [](const AdminCommand&) -> Result<AdminResponse> { return fail(kApprovalDeclinedText); };
         },
         {Id::AdvertisingId, Id::FeedbackFrequencyNever, Id::DisablePrintSpooler},
         "ERROR Administrator approval was declined.",
         {"StreamlineRevertBatch"},
         {Id::AdvertisingId, Id::FeedbackFrequencyNever, Id::DiagnosticDataRequired, Id::DisablePrintSpooler}},
        {"a Pro-only record reverts on a Home edition too",
         [](FakeHost& h) { h.edition = std::optional<std::string>("Core"); },
         {Id::DiagnosticDataRequired},
         revert_summary(1, 0, 0) + "\nReverted 1. Skipped 0. Failed 0.",
         {"StreamlineRevertBatch"},
         {Id::AdvertisingId, Id::FeedbackFrequencyNever, Id::DisablePrintSpooler}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.put_records(tracked);
        // Every tracked tweak starts at its target value, as after a successful apply.
        for (const auto& [id, rec] : tracked) host.values[id] = tweak_target_value(id);
        c.setup(host);
        const std::vector<std::string> writes_before = host.writes;
        EXPECT_EQ(text_of(revert_streamline(host, c.selection)), c.answer);
        EXPECT_EQ(command_names(host), c.commands);
        std::set<Id> left;
        for (const auto& [id, rec] : host.records()) left.insert(id);
        EXPECT_EQ(left, c.records_left);
        // An error answer must leave the per-user registry untouched.
        if (c.answer.starts_with("ERROR")) {
            EXPECT_EQ(host.writes, writes_before);
        }
    }
}

TEST(StreamlineRevert, ValuesWrittenBackAndTheBatchAsSent) {
    FakeHost host;
    host.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, absent)},
                      {Id::FeedbackFrequencyNever, record(Id::FeedbackFrequencyNever, dword(3))},
                      {Id::CeipUsbTask, record(Id::CeipUsbTask, task(true))},
                      {Id::WidgetsPolicy, record(Id::WidgetsPolicy, absent)}});
    host.values[Id::AdvertisingId] = dword(0);
    host.values[Id::FeedbackFrequencyNever] = dword(0);
    host.values[Id::CeipUsbTask] = task(false);
    host.values[Id::WidgetsPolicy] = dword(0);
    ASSERT_TRUE(revert_streamline(host, {Id::WidgetsPolicy, Id::FeedbackFrequencyNever, Id::CeipUsbTask, Id::AdvertisingId}).ok());
    ASSERT_EQ(host.admin_calls.size(), 1u);
    // Only machine-wide tweaks go in the batch, each with its original. The two per-user tweaks
    // are restored by direct writes, and the one whose original was absent is deleted.
    EXPECT_EQ(host.admin_calls[0], AdminCommand(AdminCommand::StreamlineRevertBatch{
                                       {{Id::WidgetsPolicy, absent}, {Id::CeipUsbTask, task(true)}}}));
    EXPECT_EQ(host.writes, (std::vector<std::string>{"Enabled deleted", "NumberOfSIUFInPeriod=3"}));
    EXPECT_EQ(host.value_of(Id::AdvertisingId), absent);
    EXPECT_EQ(host.value_of(Id::FeedbackFrequencyNever), dword(3));
    // After the last record the store is the empty document, not a missing file.
    EXPECT_EQ(store_test::read_bytes(host.store_path()), "{\n  \"records\": {}\n}");
}

TEST(StreamlineRevert, StoreFailures) {
    FakeHost host;
    host.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, absent)}});
    host.values[Id::AdvertisingId] = dword(0);
    host.file_fault = [](const std::string& s) -> std::optional<cm::FileError> {
        if (s.starts_with("read_file")) return store_test::injected_error();
        return std::nullopt;
    };
    // A read failure stops revert before any write.
    EXPECT_EQ(revert_streamline(host, {Id::AdvertisingId}).error(),
              "Reading Streamline baseline: injected failure (os error 5)");
    EXPECT_TRUE(host.writes.empty());
    // A failure replacing the store file is reported as a save error, and with the fault cleared
    // the record is still there.
    host.file_fault = [](const std::string& s) -> std::optional<cm::FileError> {
        if (s.starts_with("replace_file")) return store_test::injected_error();
        return std::nullopt;
    };
    EXPECT_EQ(revert_streamline(host, {Id::AdvertisingId}).error(),
              "Saving Streamline baseline: injected failure (os error 5)");
    host.file_fault = nullptr;
    EXPECT_EQ(host.records().size(), 1u);
}

// ---- Undo export --------------------------------------------------------------------------------

std::string utf16le(std::string_view ascii) {
    // Widens ASCII to UTF-16LE by putting a zero byte after each character, for comparing with the
    // start of the exported file.
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

TEST(StreamlineUndoExport, WritesTheFileAtTheChosenPath) {
    FakeHost host;
    host.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))},
                      {Id::DisableFaxService, record(Id::DisableFaxService, start_type(3))}});
    const std::filesystem::path chosen = host.dir.path() / "undo.reg";
    // The old file is longer than the export, so any leftover tail would show in the full byte
    // comparison below.
    store_test::write_bytes(chosen, std::string(5000, 'x'));  // an older, longer file is replaced
    host.dialog = [&] { return SaveDialogOutcome(std::optional<std::string>(chosen.string())); };
    EXPECT_EQ(text_of(export_streamline_undo(host)), "Exported undo registry file to " + chosen.string());
    const std::string bytes = store_test::read_bytes(chosen);
    // The file starts with the UTF-16LE byte order mark, then the 36-character header in 72 bytes.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.substr(2, 72), utf16le("Windows Registry Editor Version 5.00"));
    // The whole file must match the encoder's output for the records on disk.
    EXPECT_EQ(bytes, cm::encode_reg_file(cm::build_streamline_undo_reg(host.records())));
    // The temporary file used for the write is gone after success.
    EXPECT_FALSE(std::filesystem::exists(host.dir.path() / "undo.reg.tmp"));
}

TEST(StreamlineUndoExport, OutcomesOtherThanAWrittenFile) {
    const std::filesystem::path chosen_name = "undo.reg";
    struct Case {
        const char* name;
        std::function<void(FakeHost&)> setup;
        std::string answer;
        int dialogs;
    };
    const Case cases[] = {
        {"no store: nothing to export, no dialog", [](FakeHost&) {},
         std::string(cm::streamline_undo_nothing_to_export), 0},
        {"only service and task records: nothing to export",
         [](FakeHost& h) {
             // Only registry records can be exported, so service and task records alone give the
             // nothing-to-export text without any dialog.
             h.put_records({{Id::CeipUsbTask, record(Id::CeipUsbTask, task(true))},
                            {Id::DisableFaxService, record(Id::DisableFaxService, start_type(3))}});
         },
         std::string(cm::streamline_undo_nothing_to_export), 0},
        {"a damaged store is an error, not an empty export",
         [](FakeHost& h) {
             std::filesystem::create_directories(h.store_path().parent_path());
             // A store that parses as JSON but has the wrong shape is an error, not an empty
             // export.
             store_test::write_bytes(h.store_path(), "{\"records\": 5}");
         },
         "ERROR Reading Streamline baseline: invalid type: integer `5`, expected a map at line 1 column 14", 0},
        {"an unreadable store is an error",
         [](FakeHost& h) {
             h.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))}});
             h.file_fault = [](const std::string& s) -> std::optional<cm::FileError> {
                 if (s.starts_with("read_file")) return store_test::injected_error("access denied");
                 return std::nullopt;
             };
         },
         "ERROR Reading Streamline baseline: access denied (os error 5)", 0},
        {"cancelled",
         [](FakeHost& h) { h.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))}}); },
         "Export cancelled.", 1},
        {"the dialog fails",
         [](FakeHost& h) {
             h.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))}});
             h.dialog = [] { return SaveDialogOutcome(fail("Class not registered (0x80040154)")); };
         },
         "ERROR Class not registered (0x80040154)", 1},
        {"the dialog thread ends abnormally",
         [](FakeHost& h) {
             h.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))}});
             // An exception thrown by the dialog becomes a fixed error rather than escaping.
             h.dialog = []() -> SaveDialogOutcome { throw std::runtime_error("boom"); };
         },
         "ERROR Registry export dialog stopped unexpectedly", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        c.setup(host);
        EXPECT_EQ(text_of(export_streamline_undo(host)), c.answer);
        // The dialog count shows that store errors and an empty export stop before the dialog
        // opens.
        EXPECT_EQ(host.dialogs_shown, c.dialogs);
    }
}

// A write that fails halfway must not leave the user's chosen file half-written.
TEST(StreamlineUndoExport, FailedWriteLeavesTheChosenFileAsItWas) {
    // Each step of the write-then-replace sequence is failed in turn. Every time, the chosen file
    // keeps its old bytes and no temporary file is left behind.
    for (const char* failing_step : {"write_all", "flush_to_disk", "replace_file"}) {
        SCOPED_TRACE(failing_step);
        FakeHost host;
        host.put_records({{Id::AdvertisingId, record(Id::AdvertisingId, dword(1))}});
        const std::filesystem::path chosen = host.dir.path() / "undo.reg";
        store_test::write_bytes(chosen, "previous content");
        host.dialog = [&] { return SaveDialogOutcome(std::optional<std::string>(chosen.string())); };
        host.file_fault = [&](const std::string& s) -> std::optional<cm::FileError> {
            if (s.starts_with(failing_step)) return store_test::injected_error("disk full");
            return std::nullopt;
        };
        // The error names the chosen path, then the file system's text.
        EXPECT_EQ(text_of(export_streamline_undo(host)), "ERROR Writing " + chosen.string() + ": disk full (os error 5)");
        EXPECT_EQ(store_test::read_bytes(chosen), "previous content");
        EXPECT_FALSE(std::filesystem::exists(host.dir.path() / "undo.reg.tmp"));
    }
}

}  // namespace
}  // namespace win_api
