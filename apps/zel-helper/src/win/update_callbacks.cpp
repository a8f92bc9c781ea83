#include "win/update_callbacks.h"

#include <atomic>

namespace zel_helper {

using win_api::ComPtr;

namespace {

// Reference counting and QueryInterface for an object implementing `Interfaces` (the first stands
// for its IUnknown), plus IAgileObject, and IMarshal from an aggregated free-threaded marshaler.
template <class First, class... Others>
class AgileCallback : public First, public Others... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IAgileObject)) ||
            IsEqualIID(iid, __uuidof(First))) {
            *out = identity();
        } else {
            (void)((IsEqualIID(iid, __uuidof(Others)) && (*out = static_cast<Others*>(this), true)) || ...);
        }
        if (*out) {
            AddRef();
            return S_OK;
        }
        if (IsEqualIID(iid, __uuidof(IMarshal)) && marshaler_) return marshaler_->QueryInterface(iid, out);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Without the marshaler the object is still agile, only not marshalable.
    AgileCallback() { (void)CoCreateFreeThreadedMarshaler(identity(), marshaler_.put()); }
    virtual ~AgileCallback() = default;
    IUnknown* identity() { return static_cast<First*>(this); }

private:
    std::atomic<ULONG> refs_{1};
    ComPtr<IUnknown> marshaler_;
};

// The progress object the agent hands over, and its index and percent; a failure skips the report.
template <class Args, class Progress>
HRESULT read_position(Args* args, ComPtr<Progress>& progress, UpdateProgressReport& report) {
    if (!args) return E_POINTER;
    HRESULT hr = args->get_Progress(progress.put());
    if (FAILED(hr)) return hr;
    if (!progress) return E_POINTER;
    LONG index = -1;
    LONG percent = 0;
    hr = progress->get_CurrentUpdateIndex(&index);
    if (SUCCEEDED(hr)) hr = progress->get_PercentComplete(&percent);
    report.current_index = index;
    report.percent = percent;
    return hr;
}

// IDownloadProgressChangedCallback::Invoke: the overall position and byte counts (0 when they
// cannot be read).
HRESULT on_download_progress(const UpdateSender& sender, wua::IDownloadProgressChangedCallbackArgs* args) {
    ComPtr<IDownloadProgress> progress;
    UpdateProgressReport report;
    if (HRESULT hr = read_position(args, progress, report); FAILED(hr)) return hr;
    DECIMAL bytes{};
    if (SUCCEEDED(progress->get_TotalBytesDownloaded(&bytes))) report.bytes_done = decimal_value(bytes);
    bytes = DECIMAL{};
    if (SUCCEEDED(progress->get_TotalBytesToDownload(&bytes))) report.bytes_total = decimal_value(bytes);
    (void)sender.send(UpdateCallbackMessage{UpdateCallbackMessage::Progress{report}});
    return S_OK;
}

// IInstallationProgressChangedCallback::Invoke: the overall position; installing counts no bytes.
HRESULT on_install_progress(const UpdateSender& sender, wua::IInstallationProgressChangedCallbackArgs* args) {
    ComPtr<IInstallationProgress> progress;
    UpdateProgressReport report;
    if (HRESULT hr = read_position(args, progress, report); FAILED(hr)) return hr;
    (void)sender.send(UpdateCallbackMessage{UpdateCallbackMessage::Progress{report}});
    return S_OK;
}

class ProgressCallback final
    : public AgileCallback<wua::IDownloadProgressChangedCallback, wua::IInstallationProgressChangedCallback> {
public:
    explicit ProgressCallback(UpdateSender sender) : sender_(std::move(sender)) {}

    HRESULT STDMETHODCALLTYPE Invoke(IDownloadJob*, wua::IDownloadProgressChangedCallbackArgs* args) override {
        return on_download_progress(sender_, args);
    }
    HRESULT STDMETHODCALLTYPE Invoke(IInstallationJob*, wua::IInstallationProgressChangedCallbackArgs* args) override {
        return on_install_progress(sender_, args);
    }

private:
    UpdateSender sender_;
};

class CompletionCallback final
    : public AgileCallback<wua::ISearchCompletedCallback, wua::IDownloadCompletedCallback,
                           wua::IInstallationCompletedCallback> {
public:
    explicit CompletionCallback(UpdateSender sender) : sender_(std::move(sender)) {}

    HRESULT STDMETHODCALLTYPE Invoke(ISearchJob*, wua::ISearchCompletedCallbackArgs*) override { return completed(); }
    HRESULT STDMETHODCALLTYPE Invoke(IDownloadJob*, wua::IDownloadCompletedCallbackArgs*) override {
        return completed();
    }
    HRESULT STDMETHODCALLTYPE Invoke(IInstallationJob*, wua::IInstallationCompletedCallbackArgs*) override {
        return completed();
    }

private:
    HRESULT completed() {
        (void)sender_.send(UpdateCallbackMessage{UpdateCallbackMessage::Completed{}});
        return S_OK;
    }
    UpdateSender sender_;
};

}  // namespace

std::uint64_t decimal_value(const DECIMAL& value) {
    return decimal_bytes((value.sign & DECIMAL_NEG) != 0, value.scale, value.Hi32, value.Lo64);
}

ComPtr<IUnknown> make_progress_callback(UpdateSender sender) {
    auto* object = new ProgressCallback(std::move(sender));
    return ComPtr<IUnknown>(static_cast<wua::IDownloadProgressChangedCallback*>(object));
}

ComPtr<IUnknown> make_completion_callback(UpdateSender sender) {
    auto* object = new CompletionCallback(std::move(sender));
    return ComPtr<IUnknown>(static_cast<wua::ISearchCompletedCallback*>(object));
}

}  // namespace zel_helper
