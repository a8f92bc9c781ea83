#include "win/windows_update_agent.h"

#include <windows.h>

#include <optional>

#include "core_model/error_text.h"
#include "win/com_reader.h"
#include "win/device_clock_commands.h"
#include "win/file_commands.h"
#include "win/update_agent_abi.h"
#include "win/update_callbacks.h"
#include "win_api/com.h"

namespace zel_helper {

using win_api::Bstr;
using win_api::ComPtr;
using win_api::com_failure;
using win_api::Error;
using win_api::Result;
using win_api::Status;

namespace {

Result<ComPtr<IUpdateCollection>> new_collection() {
    ComPtr<IUpdateCollection> collection;
    HRESULT hr = CoCreateInstance(wua::kClsidUpdateCollection, nullptr, CLSCTX_INPROC_SERVER,
                                  __uuidof(IUpdateCollection), collection.put_void());
    if (FAILED(hr)) return com_failure(hr);
    if (!collection) return com_failure(E_POINTER);
    return collection;
}

Result<ComPtr<IUpdate>> item(IUpdateCollection* collection, LONG index) {
    ComPtr<IUpdate> update;
    HRESULT hr = collection->get_Item(index, update.put());
    if (FAILED(hr)) return com_failure(hr);
    if (!update) return com_failure(E_POINTER);
    return update;
}

Result<LONG> count_of(IUpdateCollection* collection) {
    LONG count = 0;
    HRESULT hr = collection->get_Count(&count);
    if (FAILED(hr)) return com_failure(hr);
    return count;
}

class WindowsUpdateAgent final : public UpdateAgent {
public:
    Status open() override {
        auto session = win_api::create_in_process<IUpdateSession>(wua::kClsidUpdateSession);
        if (!session) return Error{session.error()};
        apartment_.emplace(std::move(session->apartment));
        session_ = std::move(session->object);
        return check(session_->CreateUpdateSearcher(searcher_.put()), searcher_);
    }

    Status begin_search(std::string_view criteria, UpdateSender sender) override {
        ComPtr<IUnknown> completion = make_completion_callback(std::move(sender));
        Bstr text = Bstr::from_utf8(criteria);
        win_api::Variant state;
        running_ = Running::Search;
        return check(searcher_->BeginSearch(text.get(), completion.get(), *state.get(), search_job_.put()), search_job_);
    }

    Result<std::vector<std::string>> end_search() override {
        running_ = Running::None;
        ComPtr<ISearchResult> result;
        HRESULT hr = searcher_->EndSearch(search_job_.get(), result.put());
        if (FAILED(hr)) return com_failure(hr);
        if (FAILED(hr = search_job_->CleanUp())) return com_failure(hr);
        if (!result) return com_failure(E_POINTER);
        OperationResultCode code{};
        if (FAILED(hr = result->get_ResultCode(&code))) return com_failure(hr);
        if (code != orcSucceeded && code != orcSucceededWithErrors) {
            return win_api::fail(core_model::windows_error_text_from(
                static_cast<std::uint32_t>(E_FAIL),
                "Windows Update search failed (result " + std::to_string(static_cast<int>(code)) + ")"));
        }
        if (FAILED(hr = result->get_Updates(found_.put()))) return com_failure(hr);
        if (!found_) return com_failure(E_POINTER);
        auto selection = new_collection();
        if (!selection) return Error{selection.error()};
        selected_ = std::move(*selection);

        auto count = count_of(found_.get());
        if (!count) return Error{count.error()};
        std::vector<std::string> ids;
        for (LONG i = 0; i < *count; ++i) {
            auto update = item(found_.get(), i);
            if (!update) return Error{update.error()};
            ComPtr<IUpdateIdentity> identity;
            if (FAILED(hr = (*update)->get_Identity(identity.put()))) return com_failure(hr);
            if (!identity) return com_failure(E_POINTER);
            Bstr id;
            if (FAILED(hr = identity->get_UpdateID(id.put()))) return com_failure(hr);
            ids.push_back(id.to_utf8());
        }
        return ids;
    }

    Status select(std::size_t found_index) override {
        auto update = item(found_.get(), static_cast<LONG>(found_index));
        if (!update) return Error{update.error()};
        LONG added = 0;
        return check(selected_->Add(update->get(), &added));
    }

    Result<std::vector<std::string>> accept_selected() override {
        auto count = count_of(selected_.get());
        if (!count) return Error{count.error()};
        std::vector<std::string> titles;
        for (LONG i = 0; i < *count; ++i) {
            auto update = item(selected_.get(), i);
            if (!update) return Error{update.error()};
            Bstr title;
            titles.push_back(SUCCEEDED((*update)->get_Title(title.put())) ? title.to_utf8() : std::string());
            VARIANT_BOOL accepted = VARIANT_FALSE;
            HRESULT hr = (*update)->get_EulaAccepted(&accepted);
            if (FAILED(hr)) return com_failure(hr);
            if (accepted == VARIANT_FALSE && FAILED(hr = (*update)->AcceptEula())) return com_failure(hr);
        }
        return titles;
    }

    Status prepare_download() override {
        if (auto made = check(session_->CreateUpdateDownloader(downloader_.put()), downloader_); !made) return made;
        return check(downloader_->put_Updates(selected_.get()));
    }

    Status begin_download(UpdateSender sender) override {
        ComPtr<IUnknown> progress = make_progress_callback(sender);
        ComPtr<IUnknown> completion = make_completion_callback(std::move(sender));
        win_api::Variant state;
        running_ = Running::Download;
        return check(downloader_->BeginDownload(progress.get(), completion.get(), *state.get(), download_job_.put()),
                     download_job_);
    }

    Result<std::vector<bool>> end_download() override {
        running_ = Running::None;
        HRESULT hr = downloader_->EndDownload(download_job_.get(), download_result_.put());
        if (FAILED(hr)) return com_failure(hr);
        if (FAILED(hr = download_job_->CleanUp())) return com_failure(hr);
        if (!download_result_) return com_failure(E_POINTER);
        auto collection = new_collection();
        if (!collection) return Error{collection.error()};
        to_install_ = std::move(*collection);
        auto count = count_of(selected_.get());
        if (!count) return Error{count.error()};
        std::vector<bool> downloaded;
        for (LONG i = 0; i < *count; ++i) {
            auto update = item(selected_.get(), i);
            if (!update) return Error{update.error()};
            VARIANT_BOOL is_downloaded = VARIANT_FALSE;
            if (FAILED(hr = (*update)->get_IsDownloaded(&is_downloaded))) return com_failure(hr);
            downloaded.push_back(is_downloaded != VARIANT_FALSE);
            LONG added = 0;
            if (downloaded.back() && FAILED(hr = to_install_->Add(update->get(), &added))) return com_failure(hr);
        }
        return downloaded;
    }

    Result<std::int32_t> download_result_code() override {
        OperationResultCode code{};
        HRESULT hr = download_result_->get_ResultCode(&code);
        if (FAILED(hr)) return com_failure(hr);
        return static_cast<std::int32_t>(code);
    }

    Status prepare_install() override {
        if (auto made = check(session_->CreateUpdateInstaller(installer_.put()), installer_); !made) return made;
        if (auto set = check(installer_->put_AllowSourcePrompts(VARIANT_FALSE)); !set) return set;
        {
            ComPtr<wua::IUpdateInstaller2> quiet;
            if (auto found = check(installer_.query(__uuidof(wua::IUpdateInstaller2), quiet), quiet); !found) return found;
            if (auto set = check(quiet->put_ForceQuiet(VARIANT_TRUE)); !set) return set;
        }
        return check(installer_->put_Updates(to_install_.get()));
    }

    Result<bool> restart_needed_first() override {
        VARIANT_BOOL needed = VARIANT_FALSE;
        HRESULT hr = installer_->get_RebootRequiredBeforeInstallation(&needed);
        if (FAILED(hr)) return com_failure(hr);
        return needed != VARIANT_FALSE;
    }

    Status begin_install(UpdateSender sender) override {
        ComPtr<IUnknown> progress = make_progress_callback(sender);
        ComPtr<IUnknown> completion = make_completion_callback(std::move(sender));
        win_api::Variant state;
        running_ = Running::Install;
        return check(installer_->BeginInstall(progress.get(), completion.get(), *state.get(), install_job_.put()),
                     install_job_);
    }

    Result<InstallationReport> end_install() override {
        running_ = Running::None;
        ComPtr<IInstallationResult> result;
        HRESULT hr = installer_->EndInstall(install_job_.get(), result.put());
        if (FAILED(hr)) return com_failure(hr);
        (void)install_job_->CleanUp();
        if (!result) return com_failure(E_POINTER);
        InstallationReport report;
        VARIANT_BOOL reboot = VARIANT_FALSE;
        if (FAILED(hr = result->get_RebootRequired(&reboot))) return com_failure(hr);
        report.reboot_required = reboot != VARIANT_FALSE;
        OperationResultCode overall{};
        if (SUCCEEDED(result->get_ResultCode(&overall))) report.result_code = static_cast<std::int32_t>(overall);
        auto count = count_of(to_install_.get());
        if (!count) return Error{count.error()};
        for (LONG i = 0; i < *count; ++i) {
            ComPtr<IUpdateInstallationResult> one;
            if (FAILED(result->GetUpdateResult(i, one.put())) || !one) continue;
            OperationResultCode code{};
            if (FAILED(one->get_ResultCode(&code))) continue;
            std::optional<std::int32_t> update_hresult;
            LONG value = 0;
            if (code == orcSucceededWithErrors && SUCCEEDED(one->get_HResult(&value))) update_hresult = value;
            if (update_install_succeeded(static_cast<std::int32_t>(code), update_hresult)) ++report.succeeded;
        }
        return report;
    }

    void abandon() override {
        // Only a request: the clean-up calls would wait for the job that did not finish.
        switch (running_) {
            case Running::Search: (void)search_job_->RequestAbort(); break;
            case Running::Download: (void)download_job_->RequestAbort(); break;
            case Running::Install: (void)install_job_->RequestAbort(); break;
            case Running::None: break;
        }
        running_ = Running::None;
    }

private:
    enum class Running { None, Search, Download, Install };

    static Status check(HRESULT hr) {
        if (FAILED(hr)) return com_failure(hr);
        return win_api::Ok{};
    }
    // A call that hands back an object: failing, or succeeding without one.
    template <class T>
    static Status check(HRESULT hr, const ComPtr<T>& made) {
        if (FAILED(hr)) return com_failure(hr);
        if (!made) return com_failure(E_POINTER);
        return win_api::Ok{};
    }

    // Declared first: COM is left only after every object below has been released.
    std::optional<win_api::ComApartment> apartment_;
    ComPtr<IUpdateSession> session_;
    ComPtr<IUpdateSearcher> searcher_;
    ComPtr<ISearchJob> search_job_;
    ComPtr<IUpdateCollection> found_;
    ComPtr<IUpdateCollection> selected_;
    ComPtr<IUpdateDownloader> downloader_;
    ComPtr<IDownloadJob> download_job_;
    ComPtr<IDownloadResult> download_result_;
    ComPtr<IUpdateCollection> to_install_;
    ComPtr<IUpdateInstaller> installer_;
    ComPtr<IInstallationJob> install_job_;
    Running running_ = Running::None;
};

}  // namespace

std::unique_ptr<UpdateAgent> make_windows_update_agent() { return std::make_unique<WindowsUpdateAgent>(); }

HandlerResult WindowsCommandHandlers::install_windows_updates(const std::vector<std::string>& update_ids,
                                                             const AdminEventSink& sink) {
    auto agent = make_windows_update_agent();
    auto response = zel_helper::install_windows_updates(update_ids, *agent, sink);
    if (!response) return Error{response.error()};
    return std::move(*response);
}

std::optional<bool> windows_update_installing() {
    auto session = win_api::create_in_process<IUpdateSession>(wua::kClsidUpdateSession);
    if (!session) return std::nullopt;
    ComPtr<IUpdateInstaller> installer;
    if (FAILED(session->object->CreateUpdateInstaller(installer.put())) || !installer) return std::nullopt;
    VARIANT_BOOL busy = VARIANT_FALSE;
    if (FAILED(installer->get_IsBusy(&busy))) return std::nullopt;
    return busy != VARIANT_FALSE;
}

}  // namespace zel_helper
