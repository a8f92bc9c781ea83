/*
 * Runs the Windows Update install command through UpdateAgent in three phases (searching,
 * downloading and installing) under one overall time limit. Each phase opens its own
 * UpdateChannel, a mutex-guarded queue; the agent gets the sending end, whose copies share one
 * end. pump_update_progress drains the receiving end on the command's thread and passes throttled
 * progress and heartbeat events to the sink. It stops when the phase completes, its senders go
 * away or the limit passes. Choosing which updates to take and wording the final AdminResponse are
 * separate functions, so the command itself only sequences agent calls.
 */
#include "update_install.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

#include "core_model/text.h"
#include "helper_entry.h"

namespace zel_helper {

using core_model::AdminEvent;
using core_model::AdminResponse;
using win_api::Result;

namespace {
// Each update title in a progress event is cut to this many characters.
constexpr std::size_t kTitleCharacters = 512;
}  // namespace

AdminEvent::Progress build_update_progress(std::string_view phase, const std::vector<std::string>& titles,
                                           const UpdateProgressReport& report) {
    AdminEvent::Progress progress;
    progress.phase = std::string(phase);
    // The percentage is clamped to the 0 to 100 range, so -5 becomes 0 and 130 becomes 100.
    progress.percent = static_cast<std::uint8_t>(std::clamp<std::int32_t>(report.percent, 0, 100));
    progress.total_count = static_cast<std::uint32_t>(titles.size());
    // A 0-based index inside the title list becomes 1-based, and its title is cut to
    // kTitleCharacters. An index of -1 or past the end leaves current_index and current_title as
    // default-constructed.
    if (report.current_index >= 0 && static_cast<std::size_t>(report.current_index) < titles.size()) {
        progress.current_index = static_cast<std::uint32_t>(report.current_index) + 1;
        progress.current_title = first_characters(titles[static_cast<std::size_t>(report.current_index)],
                                                  kTitleCharacters);
    }
    progress.bytes_done = report.bytes_done;
    progress.bytes_total = report.bytes_total;
    return progress;
}

// Reads a 96-bit magnitude high:low divided by 10 to the power of scale, truncated: high 0, low
// 12345, scale 2 gives 123. Negative values give 0, and anything above 64 bits saturates at the
// uint64 maximum.
std::uint64_t decimal_bytes(bool negative, std::uint8_t scale, std::uint32_t high, std::uint64_t low) {
    if (negative) return 0;
    // Held in 128 bits so the high part keeps its weight until the scaling is done.
    unsigned __int128 value = (static_cast<unsigned __int128>(high) << 64) | low;
    // Dividing step by step truncates exactly as one division by the whole power would.
    for (unsigned i = 0; i < scale && value != 0; ++i) value /= 10;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    return value > kMax ? kMax : static_cast<std::uint64_t>(value);
}

// ---- Channel ----------------------------------------------------------------------------------

namespace detail {

// State shared by the send end and the receiver; every field is read and written only under the
// mutex.
struct UpdateChannelState {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<UpdateCallbackMessage> queue;
    bool senders_gone = false;
    bool receiver_gone = false;
};

// Shared by every copy of a sender; released with the last one, on whichever thread that is.
struct UpdateSendEnd {
    std::shared_ptr<UpdateChannelState> state;
    // Runs once, when the last sender copy goes. It wakes a waiting receiver so it can report
    // Closed once the queue is drained. An end without state closes nothing.
    ~UpdateSendEnd() {
        if (!state) return;
        std::lock_guard lock(state->mutex);
        state->senders_gone = true;
        state->changed.notify_all();
    }
};

}  // namespace detail

// Returns false and drops the message when this sender has no end or the receiver is gone.
// Otherwise it queues the message in order and wakes the receiver.
bool UpdateSender::send(UpdateCallbackMessage message) const {
    if (!end_) return false;
    detail::UpdateChannelState& state = *end_->state;
    std::lock_guard lock(state.mutex);
    if (state.receiver_gone) return false;
    state.queue.push_back(std::move(message));
    state.changed.notify_all();
    return true;
}

// Marking receiver_gone makes every later send fail. Clearing the queue keeps messages sent after
// a phase stopped from staying in the state the senders still hold.
UpdateReceiver::~UpdateReceiver() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_gone = true;
    state_->queue.clear();
}

// Waits at most `wait`. A queued message is returned before Closed is, so nothing sent before the
// senders went is lost. If neither happens within the wait, the status stays as UpdateReceived
// default-constructs it.
UpdateReceived UpdateReceiver::receive_for(std::chrono::milliseconds wait) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, wait, [&] { return !state_->queue.empty() || state_->senders_gone; });
    UpdateReceived received;
    if (!state_->queue.empty()) {
        received.status = UpdateReceived::Status::Message;
        received.message = std::move(state_->queue.front());
        state_->queue.pop_front();
    } else if (state_->senders_gone) {
        received.status = UpdateReceived::Status::Closed;
    }
    return received;
}

// Sender copies share one UpdateSendEnd, so the channel closes only when the last copy is
// destroyed; both ends point at the same state.
UpdateChannel UpdateChannel::open() {
    auto state = std::make_shared<detail::UpdateChannelState>();
    UpdateChannel channel;
    channel.sender.end_ = std::make_shared<detail::UpdateSendEnd>();
    channel.sender.end_->state = state;
    channel.receiver.state_ = std::move(state);
    return channel;
}

// ---- Pump -------------------------------------------------------------------------------------

PumpEnd pump_update_progress(const UpdateReceive& receive, std::string_view phase,
                             const std::vector<std::string>& titles, const AdminEventSink& sink,
                             const UpdateClock& now, SteadyTime give_up_at) {
    // Both timers start now, so the first progress or heartbeat event comes no earlier than one
    // interval in.
    SteadyTime last_progress = now();
    SteadyTime last_event = last_progress;
    std::optional<UpdateProgressReport> pending;
    while (true) {
        // The wait is capped at kProgressInterval so the time checks below still run when no
        // message arrives.
        UpdateReceived received = receive(kProgressInterval);
        if (received.status == UpdateReceived::Status::Closed) return PumpEnd::SendersGone;
        if (received.status == UpdateReceived::Status::Message) {
            // Completed ends the phase even with a progress report still pending. A newer progress
            // report replaces an unsent one, so only the latest is shown.
            if (std::holds_alternative<UpdateCallbackMessage::Completed>(received.message.value))
                return PumpEnd::Completed;
            pending = std::get<UpdateCallbackMessage::Progress>(received.message.value).report;
        }
        const SteadyTime t = now();
        // Checked after every wake, so an agent that keeps sending cannot hold the pump past
        // give_up_at.
        if (t >= give_up_at) return PumpEnd::LimitReached;
        // At most one progress event goes out per kProgressInterval. Sending one also counts as an
        // event and skips the heartbeat check this round.
        if (pending && t - last_progress >= kProgressInterval) {
            sink(AdminEvent(build_update_progress(phase, titles, *pending)));
            pending.reset();
            last_progress = last_event = t;
            continue;
        }
        // With no event for kHeartbeatInterval a heartbeat goes out, so the sink still hears
        // something during a quiet phase.
        if (t - last_event >= kHeartbeatInterval) {
            sink(AdminEvent(AdminEvent::Heartbeat{}));
            last_event = t;
        }
    }
}

// ---- Decisions and answers ----------------------------------------------------------------------

std::string_view update_search_criteria(bool every_pending) {
    // Without requested ids the search also leaves out hidden and browse-only updates. With ids,
    // only installed state and type filter, so a named hidden update can still be found.
    return every_pending ? "IsInstalled=0 and IsHidden=0 and BrowseOnly=0 and Type='Software'"
                         : "IsInstalled=0 and Type='Software'";
}

bool update_requested(const std::vector<std::string>& requested, std::string_view update_id) {
    // An empty list takes every update found. Ids match after trimming and ignoring ASCII case, so
    // " ABC " matches "abc".
    if (requested.empty()) return true;
    return std::any_of(requested.begin(), requested.end(), [&](const std::string& id) {
        return core_model::eq_ignore_ascii_case(core_model::trim(id), update_id);
    });
}

bool update_install_succeeded(std::optional<std::int32_t> result_code, std::optional<std::int32_t> hresult) {
    // A missing result code never counts as success, and code 3 also needs an HRESULT that is
    // present and not negative.
    if (result_code == 2) return true;
    return result_code == 3 && hresult && *hresult >= 0;
}

// For example, selected 5, downloaded 4, succeeded 3 and result 3 give "Installed 3 of 5 selected
// update(s). 1 did not download. 1 failed to install (result 3)". The response succeeds only when
// succeeded equals selected.
AdminResponse installation_response(const InstallationTally& tally) {
    std::string message = "Installed " + std::to_string(tally.succeeded) + " of " + std::to_string(tally.selected) +
                          " selected update(s)";
    if (tally.downloaded < tally.selected)
        message += ". " + std::to_string(tally.selected - tally.downloaded) + " did not download";
    if (tally.succeeded < tally.downloaded) {
        message += ". " + std::to_string(tally.downloaded - tally.succeeded) + " failed to install (result " +
                   std::to_string(tally.result_code) + ")";
    }
    if (tally.reboot_required) message += ". Restart required";
    return {tally.succeeded == tally.selected, std::move(message), tally.reboot_required};
}

// With no ids, finding nothing pending is a success; with named ids, none of them being pending is
// a failure.
AdminResponse nothing_selected_response(bool every_pending) {
    if (every_pending) return {true, "Installed 0 updates. No pending software updates", false};
    return {false, "Installed 0 updates. None of the requested updates are pending", false};
}

AdminResponse nothing_downloaded_response(std::size_t selected, std::int32_t result_code) {
    return {false,
            "Installed 0 updates. Download failed for " + std::to_string(selected) + " update(s) (result " +
                std::to_string(result_code) + ")",
            false};
}

// Reports a restart as required while nothing was installed.
AdminResponse restart_first_response() {
    return {false, "Installed 0 updates. Restart required before installation", true};
}

// ---- The command ------------------------------------------------------------------------------

Result<AdminResponse> install_windows_updates(const std::vector<std::string>& update_ids, UpdateAgent& agent,
                                              const AdminEventSink& sink, const UpdateClock& now) {
    // One limit spans all three phases, so a slow download leaves less time for installing.
    const SteadyTime give_up_at = now() + kInstallationLimit;
    const bool every_pending = update_ids.empty();
    auto phase_start = [&](std::string_view phase, const std::vector<std::string>& titles) {
        sink(AdminEvent(build_update_progress(phase, titles, kPhaseStartReport)));
    };
    // One phase's pump over its own channel; false when the installation ran out of time. The
    // receiver goes with the phase, so late callbacks find nobody listening.
    auto finished = [&](std::string_view phase, const std::vector<std::string>& titles, UpdateReceiver receiver) {
        const PumpEnd end = pump_update_progress(
            [&](std::chrono::milliseconds wait) { return receiver.receive_for(wait); }, phase, titles, sink, now,
            give_up_at);
        // Completed and SendersGone both let the command go on; only reaching the limit abandons
        // it.
        return end != PumpEnd::LimitReached;
    };
    auto abandoned = [&]() -> Result<AdminResponse> {
        agent.abandon();
        return AdminResponse{false, kInstallationAbandonedText, false};
    };

    const std::vector<std::string> no_titles;
    // The searching phase is announced before the agent is opened.
    phase_start(kPhaseSearching, no_titles);
    if (auto opened = agent.open(); !opened) return win_api::Error{opened.error()};
    {
        UpdateChannel channel = UpdateChannel::open();
        // The braces end the channel with the pump, so the receiver is gone before end_search is
        // called.
        if (auto begun = agent.begin_search(update_search_criteria(every_pending), std::move(channel.sender)); !begun)
            return win_api::Error{begun.error()};
        if (!finished(kPhaseSearching, no_titles, std::move(channel.receiver))) return abandoned();
    }
    auto found = agent.end_search();
    if (!found) return win_api::Error{found.error()};
    std::size_t selected = 0;
    // Selection keeps the order of the search results and counts each pick; a failed select stops
    // the command.
    for (std::size_t i = 0; i < found->size(); ++i) {
        if (!update_requested(update_ids, (*found)[i])) continue;
        if (auto added = agent.select(i); !added) return win_api::Error{added.error()};
        ++selected;
    }
    // Nothing is downloaded when no update matched.
    if (selected == 0) return nothing_selected_response(every_pending);

    auto titles = agent.accept_selected();
    if (!titles) return win_api::Error{titles.error()};
    // Cut or padded with empty titles to the selected count, so the list holds one title per
    // selected update, indexed like the download flags.
    titles->resize(selected);
    if (auto prepared = agent.prepare_download(); !prepared) return win_api::Error{prepared.error()};
    phase_start(kPhaseDownloading, *titles);
    {
        UpdateChannel channel = UpdateChannel::open();
        if (auto begun = agent.begin_download(std::move(channel.sender)); !begun) return win_api::Error{begun.error()};
        if (!finished(kPhaseDownloading, *titles, std::move(channel.receiver))) return abandoned();
    }
    auto downloaded = agent.end_download();
    if (!downloaded) return win_api::Error{downloaded.error()};
    std::vector<std::string> install_titles;
    // Only updates whose download flag is set go on to install, with their titles; the loop stops
    // at the shorter of the two lists.
    for (std::size_t i = 0; i < selected && i < downloaded->size(); ++i)
        if ((*downloaded)[i]) install_titles.push_back((*titles)[i]);
    if (install_titles.empty()) {
        // With nothing downloaded, the agent's overall download result code is what the answer
        // reports.
        auto code = agent.download_result_code();
        if (!code) return win_api::Error{code.error()};
        return nothing_downloaded_response(selected, *code);
    }

    if (auto prepared = agent.prepare_install(); !prepared) return win_api::Error{prepared.error()};
    // Asked before the installing phase is announced, so a pending restart ends the command before
    // any install begins.
    auto restart_first = agent.restart_needed_first();
    if (!restart_first) return win_api::Error{restart_first.error()};
    if (*restart_first) return restart_first_response();
    phase_start(kPhaseInstalling, install_titles);
    {
        UpdateChannel channel = UpdateChannel::open();
        if (auto begun = agent.begin_install(std::move(channel.sender)); !begun) return win_api::Error{begun.error()};
        if (!finished(kPhaseInstalling, install_titles, std::move(channel.receiver))) return abandoned();
    }
    auto report = agent.end_install();
    if (!report) return win_api::Error{report.error()};
    // A missing install result code is reported as 4 in the answer text.
    return installation_response(InstallationTally{selected, install_titles.size(), report->succeeded,
                                                   report->result_code.value_or(4), report->reboot_required});
}

}  // namespace zel_helper
