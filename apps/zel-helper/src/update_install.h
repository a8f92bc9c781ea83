#pragma once
// Installing Windows updates: the reports the Windows Update Agent's callbacks hand over, the
// channel that carries them to the one thread that writes events, the pump that turns them into
// Progress and Heartbeat events, and the whole command over a seam (UpdateAgent) that the Windows
// build fills with the Windows Update Agent.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands.h"
#include "core_model/admin_command.h"
#include "win_api/result.h"

namespace zel_helper {

// One report of a progress callback.
struct UpdateProgressReport {
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_total = 0;
    std::int32_t current_index = -1;  // 0-based; -1 for none
    std::int32_t percent = 0;
    bool operator==(const UpdateProgressReport&) const = default;
};

struct UpdateCallbackMessage {
    struct Completed {
        bool operator==(const Completed&) const = default;
    };
    struct Progress {
        UpdateProgressReport report;
        bool operator==(const Progress&) const = default;
    };
    std::variant<Completed, Progress> value;
    bool operator==(const UpdateCallbackMessage&) const = default;
};

inline constexpr char kPhaseSearching[] = "Searching";
inline constexpr char kPhaseDownloading[] = "Downloading";
inline constexpr char kPhaseInstalling[] = "Installing";

// At most one progress event per interval, always the newest report.
inline constexpr std::chrono::milliseconds kProgressInterval{200};
// A hung Windows Update would otherwise keep the heartbeats, and so the client, going for ever.
inline constexpr std::chrono::hours kInstallationLimit{2};
inline constexpr char kInstallationAbandonedText[] =
    "Windows Update did not finish within 2 hours and was abandoned. Installation may still be running";

// The event for one report: percent clamped to 0..100, the 1-based index and its title (cut to 512
// characters) when the index names a title, else 0 and an empty title.
core_model::AdminEvent::Progress build_update_progress(std::string_view phase, const std::vector<std::string>& titles,
                                                       const UpdateProgressReport& report);
// A phase opens with this report: nothing done, no update current.
inline constexpr UpdateProgressReport kPhaseStartReport{};

// A DECIMAL byte count (sign, power-of-ten scale, 96-bit magnitude) as a whole number: 0 when
// negative, truncated, saturating at the largest 64-bit value.
std::uint64_t decimal_bytes(bool negative, std::uint8_t scale, std::uint32_t high, std::uint64_t low);

// ---- The channel from the callbacks to the command's thread -------------------------------------

namespace detail {
struct UpdateChannelState;
struct UpdateSendEnd;
}  // namespace detail

// Copies share one sending end; the channel counts as closed once every copy is gone.
class UpdateSender {
public:
    // False once the receiver is gone (the command no longer listens).
    bool send(UpdateCallbackMessage message) const;

private:
    friend struct UpdateChannel;
    std::shared_ptr<detail::UpdateSendEnd> end_;
};

struct UpdateReceived {
    enum class Status { Message, TimedOut, Closed };
    Status status = Status::TimedOut;
    UpdateCallbackMessage message;
};

class UpdateReceiver {
public:
    UpdateReceiver(UpdateReceiver&&) = default;
    UpdateReceiver& operator=(UpdateReceiver&&) = default;
    ~UpdateReceiver();
    // The next message in order; Closed once none is left and every sender is gone.
    UpdateReceived receive_for(std::chrono::milliseconds wait);

private:
    friend struct UpdateChannel;
    UpdateReceiver() = default;
    std::shared_ptr<detail::UpdateChannelState> state_;
};

struct UpdateChannel {
    UpdateSender sender;
    UpdateReceiver receiver;
    static UpdateChannel open();
};

// ---- The pump ------------------------------------------------------------------------------------

using SteadyTime = std::chrono::steady_clock::time_point;
using UpdateClock = std::function<SteadyTime()>;
using UpdateReceive = std::function<UpdateReceived(std::chrono::milliseconds)>;

enum class PumpEnd { Completed, SendersGone, LimitReached };

// Relays one phase's reports as Progress events (at most one per 200 ms, the newest, a report
// still pending at completion dropped) and sends a Heartbeat after 5 s without any event, until
// the phase completes, its senders are gone, or `give_up_at` passes.
PumpEnd pump_update_progress(const UpdateReceive& receive, std::string_view phase,
                             const std::vector<std::string>& titles, const AdminEventSink& sink,
                             const UpdateClock& now, SteadyTime give_up_at);

// ---- Decisions and answers -------------------------------------------------------------------------

// Every pending update (empty list), or whatever is not installed among which the ids are picked.
std::string_view update_search_criteria(bool every_pending);
// Selected: nothing requested, or a requested id (white space trimmed) equal ignoring ASCII case.
bool update_requested(const std::vector<std::string>& requested, std::string_view update_id);
// An update counts as installed with result 2, or result 3 and a non-negative HResult.
bool update_install_succeeded(std::optional<std::int32_t> result_code, std::optional<std::int32_t> hresult);

struct InstallationTally {
    std::size_t selected = 0;
    std::size_t downloaded = 0;  // the updates handed to the installer
    std::size_t succeeded = 0;
    std::int32_t result_code = 4;  // the installation's own result code, 4 when unreadable
    bool reboot_required = false;
};
core_model::AdminResponse installation_response(const InstallationTally& tally);
core_model::AdminResponse nothing_selected_response(bool every_pending);
core_model::AdminResponse nothing_downloaded_response(std::size_t selected, std::int32_t result_code);
core_model::AdminResponse restart_first_response();

// ---- The command over the Windows Update Agent -------------------------------------------------

// What the installation reads after its last phase.
struct InstallationReport {
    bool reboot_required = false;
    std::optional<std::int32_t> result_code;
    std::size_t succeeded = 0;
};

// The Windows Update Agent as the command drives it, one step per call. Every failure is the
// Windows error text that ends the command.
class UpdateAgent {
public:
    virtual ~UpdateAgent() = default;
    // COM for this thread, the update session and its searcher.
    virtual win_api::Status open() = 0;
    // The completion of each phase, and the progress of downloading and installing, go to `sender`.
    virtual win_api::Status begin_search(std::string_view criteria, UpdateSender sender) = 0;
    // Ends the search and checks its result; the found updates' ids in order. An empty selection
    // is ready afterwards.
    virtual win_api::Result<std::vector<std::string>> end_search() = 0;
    virtual win_api::Status select(std::size_t found_index) = 0;
    // The selected updates' titles (empty where one cannot be read), their licences accepted.
    virtual win_api::Result<std::vector<std::string>> accept_selected() = 0;
    virtual win_api::Status prepare_download() = 0;
    virtual win_api::Status begin_download(UpdateSender sender) = 0;
    // Ends the download; which selected updates are downloaded. Those are the ones to install.
    virtual win_api::Result<std::vector<bool>> end_download() = 0;
    virtual win_api::Result<std::int32_t> download_result_code() = 0;
    // A quiet installer without source prompts, given the downloaded updates.
    virtual win_api::Status prepare_install() = 0;
    virtual win_api::Result<bool> restart_needed_first() = 0;
    virtual win_api::Status begin_install(UpdateSender sender) = 0;
    virtual win_api::Result<InstallationReport> end_install() = 0;
    // Asks Windows to stop the running job; nothing waits for it.
    virtual void abandon() = 0;
};

// The whole command: search, select by the requested ids (only compared, never put into the
// criteria), accept licences, download, install, answer. Gives up after 2 hours.
win_api::Result<core_model::AdminResponse> install_windows_updates(
    const std::vector<std::string>& update_ids, UpdateAgent& agent, const AdminEventSink& sink,
    const UpdateClock& now = [] { return std::chrono::steady_clock::now(); });

}  // namespace zel_helper
