// The history query and the search result driven by scripted objects: Wine's Windows Update Agent
// neither searches nor counts the history, so the readers' own rules are shown here.
#include "win/update_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_com.h"

namespace {

using win_test::Fake;
using win_test::put_text;

// A scripted history entry. The default result code 2 counts as succeeded, 3 as succeeded with
// errors, and 4 as failed. title_read and hresult_read, when failing, are returned by the matching
// read.
struct EntryShape {
    std::wstring title;
    std::wstring update_id = L"id";
    LONG operation = 1;  // installation
    LONG result_code = 2;
    LONG hresult = 0;
    DATE date = 45723.37847222222;  // 2025-03-07 09:05:00
    HRESULT title_read = S_OK;
    HRESULT hresult_read = S_OK;
};

// Only the update id can be read.
class FakeIdentity : public Fake<IUpdateIdentity> {
public:
    explicit FakeIdentity(std::wstring id) : id_(std::move(id)) {}
    HRESULT STDMETHODCALLTYPE get_RevisionNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UpdateID(BSTR* id) override { return put_text(id_, id); }

private:
    std::wstring id_;
};

class FakeEntry : public Fake<IUpdateHistoryEntry> {
public:
    explicit FakeEntry(const EntryShape& shape) : s_(shape) {}
    HRESULT STDMETHODCALLTYPE get_Operation(UpdateOperation* op) override {
        *op = static_cast<UpdateOperation>(s_.operation);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultCode(OperationResultCode* code) override {
        *code = static_cast<OperationResultCode>(s_.result_code);
        return S_OK;
    }
    // The value is written even when the read fails. Case 3 of varied() shows such an entry is
    // still dropped.
    HRESULT STDMETHODCALLTYPE get_HResult(LONG* hr) override {
        *hr = s_.hresult;
        return s_.hresult_read;
    }
    HRESULT STDMETHODCALLTYPE get_Date(DATE* date) override {
        *date = s_.date;
        return S_OK;
    }
    // Always succeeds, so no entry is dropped for its identity.
    HRESULT STDMETHODCALLTYPE get_UpdateIdentity(IUpdateIdentity** identity) override {
        *identity = new FakeIdentity(s_.update_id);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Title(BSTR* title) override {
        return FAILED(s_.title_read) ? s_.title_read : put_text(s_.title, title);
    }
    HRESULT STDMETHODCALLTYPE get_Description(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UnmappedResultCode(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ClientApplicationID(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ServerSelection(ServerSelection*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ServiceID(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UninstallationSteps(IStringCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UninstallationNotes(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SupportUrl(BSTR*) override { return E_NOTIMPL; }

private:
    EntryShape s_;
};

// Indexes from 0, unlike the Task Scheduler collections; an index outside 0 to size - 1 gives
// E_INVALIDARG.
class FakeHistory : public Fake<IUpdateHistoryEntryCollection> {
public:
    explicit FakeHistory(std::vector<EntryShape> entries) : entries_(std::move(entries)) {}
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IUpdateHistoryEntry** entry) override {
        if (index < 0 || index >= static_cast<LONG>(entries_.size())) return E_INVALIDARG;
        *entry = new FakeEntry(entries_[static_cast<std::size_t>(index)]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        *count = static_cast<LONG>(entries_.size());
        return S_OK;
    }

private:
    std::vector<EntryShape> entries_;
};

// A searcher whose history holds `total` entries, newest first, made by `entry(i)`.
class FakeSearcher : public Fake<IUpdateSearcher> {
public:
    // The history size GetTotalHistoryCount reports; negative values are allowed so the reader's
    // handling of them can be tested.
    LONG total = 0;
    // Returned by GetTotalHistoryCount after total has already been written.
    HRESULT count_read = S_OK;
    // Builds the entry for a history position; QueryHistory calls it once for each position it
    // returns.
    EntryShape (*entry)(LONG index) = nullptr;
    // The start and count of every QueryHistory call, in call order.
    std::vector<std::pair<LONG, LONG>> queries;

    HRESULT STDMETHODCALLTYPE GetTotalHistoryCount(LONG* count) override {
        *count = total;
        return count_read;
    }
    HRESULT STDMETHODCALLTYPE QueryHistory(LONG start, LONG count, IUpdateHistoryEntryCollection** out) override {
        queries.emplace_back(start, count);
        std::vector<EntryShape> entries;
        // Stops at total, so start 0 and count 40 with a total of 3 yields three entries, and a
        // negative total yields none.
        for (LONG i = start; i < start + count && i < total; ++i) entries.push_back(entry(i));
        *out = new FakeHistory(std::move(entries));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CanAutomaticallyUpgradeService(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CanAutomaticallyUpgradeService(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ClientApplicationID(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ClientApplicationID(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IncludePotentiallySupersededUpdates(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IncludePotentiallySupersededUpdates(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ServerSelection(ServerSelection*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ServerSelection(ServerSelection) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginSearch(BSTR, IUnknown*, VARIANT, ISearchJob**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndSearch(ISearchJob*, ISearchResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EscapeString(BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Search(BSTR, ISearchResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Online(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Online(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ServiceID(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ServiceID(BSTR) override { return E_NOTIMPL; }
};

// The index is carried in both title and id, so order and range can be checked from either end.
EntryShape numbered(LONG i) {
    EntryShape e;
    e.title = L"Update " + std::to_wstring(i);
    e.update_id = L"id-" + std::to_wstring(i);
    return e;
}

// Totals of 0 and -3 give an empty history and no query. A total of 3 gives one query for (0, 3),
// and 500 gives one for (0, 40).
TEST(UpdateHistoryQuery, AtMostTheNewestFortyInCollectionOrder) {
    struct Case {
        LONG total;
        std::size_t want;
    } cases[] = {{0, 0}, {-3, 0}, {3, 3}, {500, 40}};
    for (const auto& c : cases) {
        FakeSearcher searcher;
        searcher.total = c.total;
        searcher.entry = numbered;
        auto history = win_api::query_update_history(&searcher);
        ASSERT_TRUE(history) << history.error();
        ASSERT_EQ(history->size(), c.want) << c.total;
        if (c.want == 0) {
            EXPECT_TRUE(searcher.queries.empty()) << "an empty history is not queried";
            continue;
        }
        EXPECT_EQ(searcher.queries, (std::vector<std::pair<LONG, LONG>>{{0, static_cast<LONG>(c.want)}}));
        EXPECT_EQ(history->front().update_id, "id-0");
        // The last entry is at position want - 1, so a total of 500 ends with "Update 39".
        EXPECT_EQ(history->back().title, "Update " + std::to_string(c.want - 1));
    }
}

// Six entries, one for each rule the history reader keeps.
EntryShape varied(LONG i) {
    EntryShape e;
    switch (i) {
        case 0:  // succeeded, KB numbers from the title
            // The expected list is KB5053598 once, then KB12.
            e.title = L"Security Update (kb5053598) KB5053598 and KB12";
            break;
        case 1:  // its title cannot be read: left out
            e.title_read = E_FAIL;
            break;
        case 2:  // succeeded with errors, non-negative HResult
            e.title = L"Defender update";
            e.result_code = 3;
            break;
        case 3:  // succeeded with errors but the HResult cannot be read: left out
            e.title = L"Broken";
            e.result_code = 3;
            e.hresult_read = E_FAIL;
            break;
        case 4:  // a successful uninstallation
            e.title = L"Removed KB1";
            e.operation = 2;
            break;
        case 5:  // failed, and without a usable date
            e.title = L"Failed";
            e.result_code = 4;
            e.hresult_read = E_FAIL;  // never read for a failed result
            e.date = 0;
            break;
    }
    e.update_id = L"id-" + std::to_wstring(i);
    return e;
}

// Of six entries, the unreadable title (1) and the unreadable HResult on a partial success (3) are
// dropped, and the other four keep their order.
TEST(UpdateHistoryQuery, EntriesFilledAndUnreadableOnesLeftOut) {
    FakeSearcher searcher;
    searcher.total = 6;
    searcher.entry = varied;
    auto history = win_api::query_update_history(&searcher);
    ASSERT_TRUE(history) << history.error();
    ASSERT_EQ(history->size(), 4u);
    const auto& h = *history;
    EXPECT_EQ(h[0].update_id, "id-0");
    EXPECT_EQ(h[0].kb_articles, (std::vector<std::string>{"KB5053598", "KB12"}));
    EXPECT_EQ(h[0].date, "2025-03-07 09:05:00");
    EXPECT_TRUE(h[0].is_installed);
    // History entries carry no size and are never mandatory.
    EXPECT_EQ(h[0].size_mb, 0u);
    EXPECT_FALSE(h[0].is_mandatory);
    EXPECT_EQ(h[1].update_id, "id-2");
    // Success with errors still counts as installed, while the uninstallation and the failure do
    // not.
    EXPECT_TRUE(h[1].is_installed);
    EXPECT_EQ(h[2].update_id, "id-4");
    EXPECT_FALSE(h[2].is_installed);
    EXPECT_EQ(h[3].update_id, "id-5");
    EXPECT_FALSE(h[3].is_installed);
    // A DATE of 0 gives no date.
    EXPECT_EQ(h[3].date, std::nullopt);
}

TEST(UpdateHistoryQuery, CountFailureIsTheError) {
    FakeSearcher searcher;
    searcher.count_read = E_ACCESSDENIED;
    auto history = win_api::query_update_history(&searcher);
    ASSERT_FALSE(history);
    // The error text carries the HRESULT in hex; 0x80070005 is E_ACCESSDENIED.
    EXPECT_NE(history.error().find("(0x80070005)"), std::string::npos) << history.error();
}

// ---- The search result ----------------------------------------------------------------------

#define QV_NOT_IMPLEMENTED(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// A scripted pending update. The size is given in bytes as a double and handed out as a DECIMAL.
// mandatory_read is returned by get_IsMandatory after the flag is written.
struct UpdateShape {
    std::vector<std::wstring> kb_ids;
    std::wstring id = L"update-id";
    std::wstring title = L"Title";
    double size_bytes = 0;
    bool mandatory = false;
    DATE changed = 45723.37847222222;  // 2025-03-07 09:05:00
    HRESULT mandatory_read = S_OK;
};

// Indexes from 0; an index outside range gives E_INVALIDARG.
class FakeStrings : public Fake<IStringCollection> {
public:
    explicit FakeStrings(std::vector<std::wstring> items) : items_(std::move(items)) {}
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, BSTR* out) override {
        if (index < 0 || index >= static_cast<LONG>(items_.size())) return E_INVALIDARG;
        return put_text(items_[static_cast<std::size_t>(index)], out);
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        *count = static_cast<LONG>(items_.size());
        return S_OK;
    }
    QV_NOT_IMPLEMENTED(put_Item, LONG, BSTR)
    QV_NOT_IMPLEMENTED(get__NewEnum, IUnknown**)
    QV_NOT_IMPLEMENTED(get_ReadOnly, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(Add, BSTR, LONG*)
    QV_NOT_IMPLEMENTED(Clear)
    QV_NOT_IMPLEMENTED(Copy, IStringCollection**)
    QV_NOT_IMPLEMENTED(Insert, LONG, BSTR)
    QV_NOT_IMPLEMENTED(RemoveAt, LONG)

private:
    std::vector<std::wstring> items_;
};

class FakeUpdate : public Fake<IUpdate> {
public:
    explicit FakeUpdate(const UpdateShape& shape) : s_(shape) {}
    HRESULT STDMETHODCALLTYPE get_Title(BSTR* v) override { return put_text(s_.title, v); }
    HRESULT STDMETHODCALLTYPE get_Identity(IUpdateIdentity** v) override {
        *v = new FakeIdentity(s_.id);
        return S_OK;
    }
    // Always false, matching the last field of the expected record.
    HRESULT STDMETHODCALLTYPE get_IsInstalled(VARIANT_BOOL* v) override {
        *v = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsMandatory(VARIANT_BOOL* v) override {
        *v = s_.mandatory ? VARIANT_TRUE : VARIANT_FALSE;
        return s_.mandatory_read;
    }
    HRESULT STDMETHODCALLTYPE get_LastDeploymentChangeTime(DATE* v) override {
        *v = s_.changed;
        return S_OK;
    }
    // 1048577 bytes, one byte over 1 MiB, is expected to come out as the 2 in the first record,
    // and 0 bytes as size_mb 0.
    HRESULT STDMETHODCALLTYPE get_MaxDownloadSize(DECIMAL* v) override { return VarDecFromR8(s_.size_bytes, v); }
    HRESULT STDMETHODCALLTYPE get_KBArticleIDs(IStringCollection** v) override {
        *v = new FakeStrings(s_.kb_ids);
        return S_OK;
    }
    QV_NOT_IMPLEMENTED(get_AutoSelectOnWebSites, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_BundledUpdates, IUpdateCollection**)
    QV_NOT_IMPLEMENTED(get_CanRequireSource, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_Categories, ICategoryCollection**)
    QV_NOT_IMPLEMENTED(get_Deadline, VARIANT*)
    QV_NOT_IMPLEMENTED(get_DeltaCompressedContentAvailable, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_DeltaCompressedContentPreferred, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_Description, BSTR*)
    QV_NOT_IMPLEMENTED(get_EulaAccepted, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_EulaText, BSTR*)
    QV_NOT_IMPLEMENTED(get_HandlerID, BSTR*)
    QV_NOT_IMPLEMENTED(get_Image, IImageInformation**)
    QV_NOT_IMPLEMENTED(get_InstallationBehavior, IInstallationBehavior**)
    QV_NOT_IMPLEMENTED(get_IsBeta, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_IsDownloaded, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_IsHidden, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(put_IsHidden, VARIANT_BOOL)
    QV_NOT_IMPLEMENTED(get_IsUninstallable, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(get_Languages, IStringCollection**)
    QV_NOT_IMPLEMENTED(get_MinDownloadSize, DECIMAL*)
    QV_NOT_IMPLEMENTED(get_MoreInfoUrls, IStringCollection**)
    QV_NOT_IMPLEMENTED(get_MsrcSeverity, BSTR*)
    QV_NOT_IMPLEMENTED(get_RecommendedCpuSpeed, LONG*)
    QV_NOT_IMPLEMENTED(get_RecommendedHardDiskSpace, LONG*)
    QV_NOT_IMPLEMENTED(get_RecommendedMemory, LONG*)
    QV_NOT_IMPLEMENTED(get_ReleaseNotes, BSTR*)
    QV_NOT_IMPLEMENTED(get_SecurityBulletinIDs, IStringCollection**)
    QV_NOT_IMPLEMENTED(get_SupersededUpdateIDs, IStringCollection**)
    QV_NOT_IMPLEMENTED(get_SupportUrl, BSTR*)
    QV_NOT_IMPLEMENTED(get_Type, UpdateType*)
    QV_NOT_IMPLEMENTED(get_UninstallationNotes, BSTR*)
    QV_NOT_IMPLEMENTED(get_UninstallationBehavior, IInstallationBehavior**)
    QV_NOT_IMPLEMENTED(get_UninstallationSteps, IStringCollection**)
    QV_NOT_IMPLEMENTED(AcceptEula)
    QV_NOT_IMPLEMENTED(get_DeploymentAction, DeploymentAction*)
    QV_NOT_IMPLEMENTED(CopyFromCache, BSTR, VARIANT_BOOL)
    QV_NOT_IMPLEMENTED(get_DownloadPriority, DownloadPriority*)
    QV_NOT_IMPLEMENTED(get_DownloadContents, IUpdateDownloadContentCollection**)

private:
    UpdateShape s_;
};

// Indexes from 0 and hands out a new FakeUpdate built from a copy of the shape.
class FakeUpdates : public Fake<IUpdateCollection> {
public:
    explicit FakeUpdates(std::vector<UpdateShape> items) : items_(std::move(items)) {}
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IUpdate** out) override {
        if (index < 0 || index >= static_cast<LONG>(items_.size())) return E_INVALIDARG;
        *out = new FakeUpdate(items_[static_cast<std::size_t>(index)]);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        *count = static_cast<LONG>(items_.size());
        return S_OK;
    }
    QV_NOT_IMPLEMENTED(put_Item, LONG, IUpdate*)
    QV_NOT_IMPLEMENTED(get__NewEnum, IUnknown**)
    QV_NOT_IMPLEMENTED(get_ReadOnly, VARIANT_BOOL*)
    QV_NOT_IMPLEMENTED(Add, IUpdate*, LONG*)
    QV_NOT_IMPLEMENTED(Clear)
    QV_NOT_IMPLEMENTED(Copy, IUpdateCollection**)
    QV_NOT_IMPLEMENTED(Insert, LONG, IUpdate*)
    QV_NOT_IMPLEMENTED(RemoveAt, LONG)

private:
    std::vector<UpdateShape> items_;
};

// Only the result code and the update list can be read.
class FakeSearchResult : public Fake<ISearchResult> {
public:
    FakeSearchResult(LONG code, std::vector<UpdateShape> updates) : code_(code), updates_(std::move(updates)) {}
    HRESULT STDMETHODCALLTYPE get_ResultCode(OperationResultCode* code) override {
        *code = static_cast<OperationResultCode>(code_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Updates(IUpdateCollection** out) override {
        *out = new FakeUpdates(updates_);
        return S_OK;
    }
    QV_NOT_IMPLEMENTED(get_RootCategories, ICategoryCollection**)
    QV_NOT_IMPLEMENTED(get_Warnings, IUpdateExceptionCollection**)

private:
    LONG code_;
    std::vector<UpdateShape> updates_;
};

#undef QV_NOT_IMPLEMENTED

// Wraps the updates in a scripted result, reads it, and releases the test's reference before
// returning the reader's result.
win_api::Result<std::vector<win_api::PendingUpdate>> read(LONG code, std::vector<UpdateShape> updates) {
    auto* found = new FakeSearchResult(code, std::move(updates));
    auto result = win_api::read_search_result(found);
    found->Release();
    return result;
}

// Result codes 2 and 3 both yield every update, in the order given.
TEST(UpdateSearchResult, UpdatesInWindowsOrderAlsoWhenSucceededWithErrors) {
    UpdateShape first;
    // "KB" is added unless the id already starts with uppercase "KB", so "5053598" becomes
    // "KB5053598" and "kb7" becomes "KBkb7".
    first.kb_ids = {L"5053598", L"KB123", L"kb7"};
    first.id = L"a1";
    first.title = L"Cumulative Update";
    first.size_bytes = 1048577;
    first.mandatory = true;
    UpdateShape second;
    second.id = L"b2";
    second.size_bytes = 0;
    // A change time of 0 gives no date.
    second.changed = 0;
    for (LONG code : {2, 3}) {
        auto updates = read(code, {first, second});
        ASSERT_TRUE(updates) << updates.error();
        ASSERT_EQ(updates->size(), 2u);
        const auto& u = (*updates)[0];
        EXPECT_EQ(u, (win_api::PendingUpdate{"a1", "Cumulative Update", {"KB5053598", "KB123", "KBkb7"},
                                             "2025-03-07 09:05:00", 2, true, false}));
        EXPECT_EQ((*updates)[1].update_id, "b2");
        EXPECT_EQ((*updates)[1].size_mb, 0u);
        EXPECT_EQ((*updates)[1].date, std::nullopt);
        EXPECT_TRUE((*updates)[1].kb_articles.empty());
    }
}

// Unlike the history, any other result code or any failed property read on any update fails the
// whole read. An empty list with code 2 succeeds with no updates.
TEST(UpdateSearchResult, OtherCodesAndUnreadablePropertiesFailTheWholeScan) {
    auto refused = read(4, {UpdateShape{}});
    ASSERT_FALSE(refused);
    // Code 4 is reported together with 0x80004005, the hex form of E_FAIL.
    EXPECT_EQ(refused.error(), "Windows Update search returned result code 4 (0x80004005)");

    UpdateShape broken;
    broken.mandatory_read = E_ACCESSDENIED;
    auto failed = read(2, {UpdateShape{}, broken});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("(0x80070005)"), std::string::npos) << failed.error();

    auto none = read(2, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
