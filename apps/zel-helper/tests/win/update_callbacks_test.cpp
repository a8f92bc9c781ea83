// The Windows Update callback objects: agile (used as they are from any apartment), reports read
// from the progress objects the agent hands them, completion, and the channel closing once the
// agent has released them.
#include "win/update_callbacks.h"

#include <gtest/gtest.h>

#include <thread>

#include "../../../../libs/win-api/tests/win/fake_com.h"

namespace zel_helper {
namespace {

using std::chrono::milliseconds;
using win_api::ComPtr;
using win_test::Fake;

// Gives each interface method the tests never call a body that returns E_NOTIMPL, so every fake
// can be instantiated without writing those methods out.
#define QV_NOT_IMPLEMENTED(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// Builds a DECIMAL from a 64-bit magnitude, a count of decimal places and a sign: decimal(12399,
// 2) is 123.99 and decimal(5, 0, true) is -5.
DECIMAL decimal(std::uint64_t low, BYTE scale = 0, bool negative = false) {
    DECIMAL d{};
    d.Lo64 = low;
    d.scale = scale;
    d.sign = negative ? DECIMAL_NEG : 0;
    return d;
}

// The answers a fake download progress gives. An empty byte count makes its getter fail, and
// percent_read is the HRESULT returned together with the percent.
struct DownloadShape {
    LONG index = 1;
    LONG percent = 40;
    HRESULT percent_read = S_OK;
    std::optional<DECIMAL> done = decimal(4096);
    std::optional<DECIMAL> total = decimal(10240);
};

// Read-only fake of the agent's download progress. Only the four getters the callback reads give
// answers, all taken from the shape the fake was built with.
class FakeDownloadProgress : public Fake<IDownloadProgress> {
public:
    explicit FakeDownloadProgress(DownloadShape s) : s_(s) {}
    HRESULT STDMETHODCALLTYPE get_CurrentUpdateIndex(LONG* v) override {
        *v = s_.index;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PercentComplete(LONG* v) override {
        *v = s_.percent;
        return s_.percent_read;
    }
    HRESULT STDMETHODCALLTYPE get_TotalBytesDownloaded(DECIMAL* v) override { return read(s_.done, v); }
    HRESULT STDMETHODCALLTYPE get_TotalBytesToDownload(DECIMAL* v) override { return read(s_.total, v); }
    QV_NOT_IMPLEMENTED(get_CurrentUpdateBytesDownloaded, DECIMAL*)
    QV_NOT_IMPLEMENTED(get_CurrentUpdateBytesToDownload, DECIMAL*)
    QV_NOT_IMPLEMENTED(GetUpdateResult, LONG, IUpdateDownloadResult**)
    QV_NOT_IMPLEMENTED(get_CurrentUpdateDownloadPhase, DownloadPhase*)
    QV_NOT_IMPLEMENTED(get_CurrentUpdatePercentComplete, LONG*)

private:
    // Returns E_FAIL for an unset count, so the tests can check how the callback handles a value
    // it can't read.
    static HRESULT read(const std::optional<DECIMAL>& value, DECIMAL* out) {
        if (!value) return E_FAIL;
        *out = *value;
        return S_OK;
    }
    DownloadShape s_;
};

// Fixed installation progress: update index 0 at 75 percent, the values the install report below
// is expected to carry.
class FakeInstallationProgress : public Fake<IInstallationProgress> {
public:
    HRESULT STDMETHODCALLTYPE get_CurrentUpdateIndex(LONG* v) override {
        *v = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PercentComplete(LONG* v) override {
        *v = 75;
        return S_OK;
    }
    QV_NOT_IMPLEMENTED(get_CurrentUpdatePercentComplete, LONG*)
    QV_NOT_IMPLEMENTED(GetUpdateResult, LONG, IUpdateInstallationResult**)
};

template <class Args, class Progress>
class FakeArgs : public Fake<Args> {
public:
    explicit FakeArgs(Progress* progress) : progress_(progress) {}
    // Hands out the progress with an extra reference, following the COM rule that the caller
    // releases an out-parameter.
    HRESULT STDMETHODCALLTYPE get_Progress(Progress** out) override {
        *out = progress_.get();
        progress_->AddRef();
        return S_OK;
    }

private:
    ComPtr<Progress> progress_;
};
using DownloadArgs = FakeArgs<wua::IDownloadProgressChangedCallbackArgs, IDownloadProgress>;
using InstallArgs = FakeArgs<wua::IInstallationProgressChangedCallbackArgs, IInstallationProgress>;

#undef QV_NOT_IMPLEMENTED

// Calls QueryInterface into an owning pointer. The HRESULT is written to result when one is given,
// and the pointer is empty when the interface isn't answered.
template <class I>
ComPtr<I> query(IUnknown* object, REFIID iid, HRESULT* result = nullptr) {
    ComPtr<I> out;
    HRESULT hr = object->QueryInterface(iid, out.put_void());
    if (result) *result = hr;
    return out;
}

// A zero timeout makes each receive a poll. It returns whatever is already queued, TimedOut when
// nothing is, or Closed once every sender is gone.
UpdateReceived next(UpdateReceiver& receiver) { return receiver.receive_for(milliseconds(0)); }

TEST(UpdateCallbacks, AnswerTheirInterfacesAndAreAgile) {
    UpdateChannel channel = UpdateChannel::open();
    ComPtr<IUnknown> progress = make_progress_callback(channel.sender);
    ComPtr<IUnknown> completion = make_completion_callback(channel.sender);
    struct Case {
        IUnknown* object;
        IID iid;
        bool answers;
    };
    // Each row gives the object, the interface asked for and whether QueryInterface must succeed.
    // The progress object answers only the progress callbacks and the completion object only the
    // completion ones; both answer the agility interfaces, and neither answers IDispatch.
    const Case cases[] = {
        {progress.get(), __uuidof(wua::IDownloadProgressChangedCallback), true},
        {progress.get(), __uuidof(wua::IInstallationProgressChangedCallback), true},
        {progress.get(), __uuidof(wua::ISearchCompletedCallback), false},
        {completion.get(), __uuidof(wua::ISearchCompletedCallback), true},
        {completion.get(), __uuidof(wua::IDownloadCompletedCallback), true},
        {completion.get(), __uuidof(wua::IInstallationCompletedCallback), true},
        {completion.get(), __uuidof(wua::IDownloadProgressChangedCallback), false},
        {progress.get(), __uuidof(IAgileObject), true},
        {completion.get(), __uuidof(IMarshal), true},
        {completion.get(), __uuidof(IDispatch), false},
    };
    for (const Case& c : cases) {
        HRESULT hr = S_OK;
        ComPtr<IUnknown> answer = query<IUnknown>(c.object, c.iid, &hr);
        EXPECT_EQ(SUCCEEDED(hr), c.answers);
        // Every interface leads back to the same identity.
        if (answer) {
            // COM identity rule: asking any of an object's interfaces for IUnknown must give the
            // same pointer as asking the object itself.
            EXPECT_EQ(query<IUnknown>(answer.get(), __uuidof(IUnknown)).get(), query<IUnknown>(c.object, __uuidof(IUnknown)).get());
        }
    }

    // Handed to a single-threaded apartment the object arrives as itself, not as a proxy.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    IStream* stream = nullptr;
    // The test thread joins the multithreaded apartment so it can marshal into a stream, which the
    // STA thread below then unmarshals.
    ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(__uuidof(wua::IDownloadProgressChangedCallback), progress.get(), &stream), S_OK);
    void* arrived = nullptr;
    std::thread sta([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // An agile object unmarshals to its original interface pointer. It is released here and
        // arrived is used only as an address, compared after join.
        if (SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, __uuidof(wua::IDownloadProgressChangedCallback), &arrived))) {
            static_cast<IUnknown*>(arrived)->Release();
        }
        CoUninitialize();
    });
    sta.join();
    EXPECT_EQ(arrived, query<IUnknown>(progress.get(), __uuidof(wua::IDownloadProgressChangedCallback)).get());
    CoUninitialize();
}

TEST(UpdateCallbacks, ReportsFromOtherThreadsThenClosedWhenReleased) {
    UpdateChannel channel = UpdateChannel::open();
    ComPtr<IUnknown> progress = make_progress_callback(channel.sender);
    // The progress object gets a copy of the sender and the completion object gets the original,
    // so the channel has two senders until both objects are gone.
    ComPtr<IUnknown> completion = make_completion_callback(std::move(channel.sender));
    auto download = query<wua::IDownloadProgressChangedCallback>(progress.get(), __uuidof(wua::IDownloadProgressChangedCallback));
    auto install = query<wua::IInstallationProgressChangedCallback>(progress.get(), __uuidof(wua::IInstallationProgressChangedCallback));
    auto searched = query<wua::ISearchCompletedCallback>(completion.get(), __uuidof(wua::ISearchCompletedCallback));
    auto installed = query<wua::IInstallationCompletedCallback>(completion.get(), __uuidof(wua::IInstallationCompletedCallback));
    ASSERT_TRUE(download && install && searched && installed);

    // Three variations on the default shape: an unreadable done count with a fractional total, a
    // negative done count, and a refused percent read.
    DownloadShape unreadable_bytes;
    unreadable_bytes.done.reset();
    unreadable_bytes.total = decimal(12399, 2);
    DownloadShape negative;
    negative.done = decimal(5, 0, true);
    DownloadShape refused;
    refused.percent_read = E_ACCESSDENIED;

    std::vector<HRESULT> results;
    // Every call runs on a thread other than the one that made the callbacks. results is read only
    // after join, which orders these writes before that read.
    std::thread agent([&] {
        for (const DownloadShape& shape : {DownloadShape{}, unreadable_bytes, negative, refused}) {
            ComPtr<DownloadArgs> args(new DownloadArgs(new FakeDownloadProgress(shape)));
            results.push_back(download->Invoke(nullptr, args.get()));
        }
        // A null argument pointer must be rejected with E_POINTER and must send nothing.
        results.push_back(download->Invoke(nullptr, nullptr));
        ComPtr<InstallArgs> args(new InstallArgs(new FakeInstallationProgress()));
        results.push_back(install->Invoke(nullptr, args.get()));
        results.push_back(searched->Invoke(nullptr, nullptr));
        results.push_back(installed->Invoke(nullptr, nullptr));
    });
    agent.join();
    // Eight results for eight calls; the refused percent read and the null arguments are the only
    // failures.
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK, S_OK, E_ACCESSDENIED, E_POINTER, S_OK, S_OK, S_OK}));

    using Msg = UpdateCallbackMessage;
    auto progress_of = [](UpdateProgressReport r) { return Msg{Msg::Progress{r}}; };
    // Reports are {done, total, update index, percent}; the default shape passes through
    // unchanged.
    EXPECT_EQ(next(channel.receiver).message, progress_of({4096, 10240, 1, 40}));
    // An unreadable done count becomes 0, and the total of 123.99 arrives as 123.
    EXPECT_EQ(next(channel.receiver).message, progress_of({0, 123, 1, 40}));
    // A negative done count becomes 0. The refused read and the null call sent nothing, so the
    // install report comes next.
    EXPECT_EQ(next(channel.receiver).message, progress_of({0, 10240, 1, 40}));
    EXPECT_EQ(next(channel.receiver).message, progress_of({0, 0, 0, 75}));
    // One completion comes from the search callback and one from the installation callback.
    EXPECT_EQ(next(channel.receiver).message, Msg{Msg::Completed{}});
    EXPECT_EQ(next(channel.receiver).message, Msg{Msg::Completed{}});
    EXPECT_EQ(next(channel.receiver).status, UpdateReceived::Status::TimedOut);

    // Releasing every interface and then the progress object drops one sender; the channel stays
    // open until the completion object is released too.
    download.reset();
    install.reset();
    searched.reset();
    installed.reset();
    progress.reset();
    EXPECT_EQ(next(channel.receiver).status, UpdateReceived::Status::TimedOut) << "the completion object still holds a sender";
    completion.reset();
    EXPECT_EQ(next(channel.receiver).status, UpdateReceived::Status::Closed);
}

}  // namespace
}  // namespace zel_helper
