// Windows Update Agent readers: one in-process Update Session per call, released before return.
#include "win_api/windows_update.h"

#include <windows.h>

#include <oleauto.h>

#include "win/com_reader.h"
#include "win/update_reading.h"
#include "win_api/date_text.h"

namespace win_api {

namespace {

// CLSID_UpdateSession {4CB43D7F-7EEE-4906-8698-60DA1C38F2FE}
constexpr CLSID kClsidUpdateSession = {0x4CB43D7F, 0x7EEE, 0x4906, {0x86, 0x98, 0x60, 0xDA, 0x1C, 0x38, 0xF2, 0xFE}};

// Declared in this order so the searcher is released before the session and COM.
struct OpenSearcher {
    InProcessObject<IUpdateSession> session;
    ComPtr<IUpdateSearcher> searcher;
};

// Creates the in-process Update Session and asks it for a searcher; a success that yields a null
// searcher becomes an E_POINTER failure, so callers never see a null searcher.
Result<OpenSearcher> open_searcher() {
    auto session = create_in_process<IUpdateSession>(kClsidUpdateSession);
    if (!session) return fail(session.error());
    OpenSearcher open{std::move(*session), {}};
    HRESULT hr = open.session.object->CreateUpdateSearcher(open.searcher.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!open.searcher) return com_failure(E_POINTER);
    return open;
}

// A null identity fails with E_POINTER; otherwise the UpdateID BSTR is returned as UTF-8.
Result<std::string> identity_id(IUpdateIdentity* identity) {
    if (!identity) return com_failure(E_POINTER);
    Bstr id;
    HRESULT hr = identity->get_UpdateID(id.put());
    if (FAILED(hr)) return com_failure(hr);
    return id.to_utf8();
}

// Any failed property fails the whole record, and read_search_result then fails the whole search
// with it.
Result<PendingUpdate> read_pending_update(IUpdateCollection* updates, LONG index) {
    ComPtr<IUpdate> update;
    HRESULT hr = updates->get_Item(index, update.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!update) return com_failure(E_POINTER);
    PendingUpdate record;

    ComPtr<IStringCollection> kbs;
    hr = update->get_KBArticleIDs(kbs.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!kbs) return com_failure(E_POINTER);
    LONG kb_count = 0;
    hr = kbs->get_Count(&kb_count);
    if (FAILED(hr)) return com_failure(hr);
    // Each KB string is passed through kb_article_text; one failed get_Item discards the update.
    for (LONG i = 0; i < kb_count; ++i) {
        Bstr kb;
        hr = kbs->get_Item(i, kb.put());
        if (FAILED(hr)) return com_failure(hr);
        record.kb_articles.push_back(kb_article_text(kb.to_utf8()));
    }

    ComPtr<IUpdateIdentity> identity;
    hr = update->get_Identity(identity.put());
    if (FAILED(hr)) return com_failure(hr);
    auto id = identity_id(identity.get());
    if (!id) return fail(id.error());
    record.update_id = std::move(*id);

    Bstr title;
    hr = update->get_Title(title.put());
    if (FAILED(hr)) return com_failure(hr);
    record.title = title.to_utf8();

    DECIMAL size{};
    hr = update->get_MaxDownloadSize(&size);
    if (FAILED(hr)) return com_failure(hr);
    VARIANT_BOOL mandatory = VARIANT_FALSE;
    hr = update->get_IsMandatory(&mandatory);
    if (FAILED(hr)) return com_failure(hr);
    VARIANT_BOOL installed = VARIANT_FALSE;
    hr = update->get_IsInstalled(&installed);
    if (FAILED(hr)) return com_failure(hr);
    DATE changed = 0;
    hr = update->get_LastDeploymentChangeTime(&changed);
    if (FAILED(hr)) return com_failure(hr);

    double bytes = 0;
    // MaxDownloadSize arrives as a DECIMAL and is converted to a double byte count for
    // download_size_mib; a conversion failure goes through windows_error_text rather than
    // com_failure.
    hr = VarR8FromDec(&size, &bytes);
    if (FAILED(hr)) return fail(windows_error_text(hr));
    record.size_mb = download_size_mib(bytes);
    record.is_mandatory = mandatory != VARIANT_FALSE;
    record.is_installed = installed != VARIANT_FALSE;
    record.date = variant_date_to_text(changed);
    return record;
}

}  // namespace

// Unlike read_pending_update, any failed read here returns nullopt, and query_update_history skips
// that entry instead of failing.
std::optional<UpdateHistoryEntry> read_update_history_entry(IUpdateHistoryEntryCollection* history, long index) {
    ComPtr<IUpdateHistoryEntry> entry;
    if (FAILED(history->get_Item(index, entry.put())) || !entry) return std::nullopt;
    UpdateHistoryEntry record;
    Bstr title;
    if (FAILED(entry->get_Title(title.put()))) return std::nullopt;
    record.title = title.to_utf8();
    OperationResultCode result_code{};
    if (FAILED(entry->get_ResultCode(&result_code))) return std::nullopt;
    ComPtr<IUpdateIdentity> identity;
    if (FAILED(entry->get_UpdateIdentity(identity.put())) || !identity) return std::nullopt;
    Bstr id;
    if (FAILED(identity->get_UpdateID(id.put()))) return std::nullopt;
    record.update_id = id.to_utf8();
    // KB numbers are taken from the title text.
    record.kb_articles = kb_numbers_in_title(record.title);
    UpdateOperation operation{};
    if (FAILED(entry->get_Operation(&operation))) return std::nullopt;
    LONG hresult = 0;
    const auto op = static_cast<std::int32_t>(operation);
    const auto rc = static_cast<std::int32_t>(result_code);
    // get_HResult is called only when history_entry_needs_hresult asks for it; otherwise hresult
    // stays 0 for history_entry_installed.
    if (history_entry_needs_hresult(op, rc) && FAILED(entry->get_HResult(&hresult))) return std::nullopt;
    DATE date = 0;
    if (FAILED(entry->get_Date(&date))) return std::nullopt;
    record.date = variant_date_to_text(date);
    record.is_installed = history_entry_installed(op, rc, hresult);
    return record;
}

// history_query_count decides how many of the total entries to fetch, starting at index 0; zero
// skips QueryHistory and returns an empty list.
Result<std::vector<UpdateHistoryEntry>> query_update_history(IUpdateSearcher* searcher) {
    LONG total = 0;
    HRESULT hr = searcher->GetTotalHistoryCount(&total);
    if (FAILED(hr)) return com_failure(hr);
    std::vector<UpdateHistoryEntry> entries;
    const LONG wanted = history_query_count(total);
    if (wanted == 0) return entries;
    ComPtr<IUpdateHistoryEntryCollection> history;
    hr = searcher->QueryHistory(0, wanted, history.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!history) return com_failure(E_POINTER);
    LONG count = 0;
    hr = history->get_Count(&count);
    if (FAILED(hr)) return com_failure(hr);
    // count is read from the returned collection rather than assumed equal to wanted.
    for (LONG i = 0; i < count; ++i) {
        if (auto entry = read_update_history_entry(history.get(), i)) entries.push_back(std::move(*entry));
    }
    return entries;
}

// A result code that update_result_code_usable rejects fails with search_result_code_error before
// any update is read.
Result<std::vector<PendingUpdate>> read_search_result(ISearchResult* found) {
    OperationResultCode code{};
    HRESULT hr = found->get_ResultCode(&code);
    if (FAILED(hr)) return com_failure(hr);
    if (!update_result_code_usable(static_cast<std::int32_t>(code)))
        return fail(search_result_code_error(static_cast<std::int32_t>(code)));
    ComPtr<IUpdateCollection> updates;
    hr = found->get_Updates(updates.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!updates) return com_failure(E_POINTER);
    LONG count = 0;
    hr = updates->get_Count(&count);
    if (FAILED(hr)) return com_failure(hr);
    std::vector<PendingUpdate> list;
    for (LONG i = 0; i < count; ++i) {
        auto update = read_pending_update(updates.get(), i);
        if (!update) return fail(update.error());
        list.push_back(std::move(*update));
    }
    return list;
}

// One session serves both the search and the history query; searcher is borrowed from open and
// stays valid for the whole function.
Result<UpdateSearchResult> search_windows_updates() {
    auto open = open_searcher();
    if (!open) return fail(open.error());
    IUpdateSearcher* searcher = open->searcher.get();

    Bstr criteria = Bstr::from_utf8(kUpdateSearchCriteria);
    ComPtr<ISearchResult> found;
    HRESULT hr = searcher->Search(criteria.get(), found.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!found) return com_failure(E_POINTER);
    auto updates = read_search_result(found.get());
    if (!updates) return fail(updates.error());
    UpdateSearchResult result;
    result.updates = std::move(*updates);
    auto history = query_update_history(searcher);
    if (!history) return fail(history.error());
    result.history = std::move(*history);
    // checked_at is set only after both the search and the history read have succeeded.
    result.checked_at = local_time_text();
    return result;
}

// Opens its own session, reads history only, and releases the session on return.
Result<std::vector<UpdateHistoryEntry>> read_update_history() {
    auto open = open_searcher();
    if (!open) return fail(open.error());
    return query_update_history(open->searcher.get());
}

}  // namespace win_api
