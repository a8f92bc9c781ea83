/*
 * Wraps backend calls as ui::Task jobs that run off the interface thread and turn each answer into
 * a Message for the update loop. A worker that ends without a result becomes an ordinary failure
 * text through from_worker, or through flatten for calls whose own result is already a
 * value-or-error. Values the caller passes in, such as generations, load keys, paths and
 * snapshots, are captured into the answer callback and carried back in the Message, so the handler
 * can tell which request an answer belongs to. Windows Update runs on a detached thread of its
 * own, streaming progress through an unbounded channel and ending with a Done or Failed event.
 */
#include "zel_app/jobs.h"

#include <exception>
#include <thread>

#include "core_model/shared_rules.h"
#include "win_api/elevated_client.h"
#include "zel_app/backend_ops.h"
#include "zel_app/disk_cleanup_state.h"

namespace zel_app {

namespace {

// Turns a job's answer into a Result: the worker's value, or a failure carrying
// worker_failure_text when the worker gave none.
template <class T>
Result<T> from_worker(ui::JobResult<T> answer) {
    if (answer) return std::move(answer).value();
    return win_api::fail(worker_failure_text(answer.error()));
}

// A job whose own result is already a value-or-error.
template <class T>
Result<T> flatten(ui::JobResult<Result<T>> answer) {
    // Unwraps one level, so a worker failure and the call's own failure both arrive as the same
    // kind of Result error.
    if (answer) return std::move(answer).value();
    return win_api::fail(worker_failure_text(answer.error()));
}

}  // namespace

std::string worker_failure_text(const std::string& runtime_description) {
    // For example, a runtime description of "an unknown error" reads "The Windows worker exited
    // unexpectedly · an unknown error".
    return "The Windows worker exited unexpectedly · " + runtime_description;
}

// With wifi_scan set, requested is ignored and the Wi-Fi tab is loaded after asking for a fresh
// scan. The settle pause runs only when the scan call succeeded.
PageSnapshot scan_and_load(Backend& backend, LoadKey requested, bool wifi_scan) {
    if (!wifi_scan) return load_section(requested.kind, requested.tab, backend);
    auto scan = backend.bridge_scan_wifi_networks();
    if (scan) backend.clock().sleep_for(kWifiScanSettle);
    PageSnapshot snapshot = load_section(LoadKind::NetworkTab, tab_byte(NetworkTab::WiFi), backend);
    // A failed scan is added to the snapshot's errors only when the Wi-Fi part has no error of its
    // own, so one failure is not reported twice.
    if (!scan && !snapshot.wifi_error) push_text(snapshot.errors, "Wi-Fi scan · " + scan.error());
    return snapshot;
}

// requested decides what is loaded, while generation and stored travel back untouched in
// PageLoaded.
ui::Task job_scan_and_load(BackendHandle backend, LoadKey requested, bool wifi_scan, std::uint64_t generation,
                           LoadKey stored) {
    return ui::Task::perform(
        [backend, requested, wifi_scan]() -> SharedSnapshot {
            // The snapshot is shared as const, so every holder of the SharedSnapshot sees the same
            // object.
            return std::make_shared<const PageSnapshot>(scan_and_load(*backend, requested, wifi_scan));
        },
        [generation, stored](ui::JobResult<SharedSnapshot> answer) {
            return Message(Message::PageLoaded{PageLoad{from_worker(std::move(answer)), generation, stored}});
        });
}

ui::Task job_apply_action(BackendHandle backend, BackendRequest request, ChangeFlags flags) {
    return ui::Task::perform(
        [backend, request = std::move(request)]() mutable { return apply_action(std::move(request), *backend); },
        [flags = std::move(flags)](ui::JobResult<ChangeAnswer> answer) {
            ChangeResult result{flatten(std::move(answer)), flags};
            // Only the admin response timeout text marks the outcome as unknown; every other error
            // stays a known failure.
            result.outcome_unknown = !result.outcome && result.outcome.error() == win_api::kAdminResponseTimeoutText;
            return Message(Message::ChangeFinished{std::move(result)});
        });
}

// Always loads the Audio section. The result goes out as SoundLevelsLoaded, tagged with
// meter_generation.
ui::Task job_load_section(BackendHandle backend, std::uint64_t meter_generation) {
    return ui::Task::perform(
        [backend]() -> SharedSnapshot {
            return std::make_shared<const PageSnapshot>(
                load_section(LoadKind::Section, static_cast<std::uint8_t>(Section::Audio), *backend));
        },
        [meter_generation](ui::JobResult<SharedSnapshot> answer) {
            return Message(Message::SoundLevelsLoaded{from_worker(std::move(answer)), meter_generation});
        });
}

ui::Task job_poll_controllers(BackendHandle backend, std::uint64_t poll_generation) {
    return ui::Task::perform([backend] { return backend->bridge_list_game_controllers(); },
                             [poll_generation](ui::JobResult<Result<std::vector<win_api::ControllerReading>>> answer) {
                                 return Message(Message::ControllersPolled{flatten(std::move(answer)), poll_generation});
                             });
}

// Gives one slot per path in the same order, left empty where decoding failed, so the answer lines
// up with the paths sent back beside it.
std::vector<std::optional<ui::ImageHandle>> load_thumbnails(Backend& backend, const std::vector<std::string>& paths) {
    std::vector<std::optional<ui::ImageHandle>> images;
    images.reserve(paths.size());
    for (const auto& path : paths) {
        auto decoded = backend.bridge_decode_image_rgba(path, kThumbnailWidth, kThumbnailHeight);
        if (decoded) {
            const auto& image = decoded.value();
            images.emplace_back(ui::ImageHandle::from_rgba(image.width, image.height, image.pixels));
        } else {
            images.emplace_back(std::nullopt);
        }
    }
    return images;
}

ui::Task job_load_thumbnails(BackendHandle backend, std::vector<std::string> paths) {
    return ui::Task::perform([backend, paths] { return load_thumbnails(*backend, paths); },
                             [paths](ui::JobResult<std::vector<std::optional<ui::ImageHandle>>> answer) {
                                 return Message(Message::ThumbnailsLoaded{from_worker(std::move(answer)), paths});
                             });
}

ui::Task job_revert_display(BackendHandle backend, std::string snapshot) {
    return ui::Task::perform([backend, snapshot] { return backend->bridge_revert_display_change(snapshot); },
                             [snapshot](ui::JobResult<Status> answer) {
                                 return Message(Message::DisplayRevertFinished{flatten(std::move(answer)), snapshot});
                             });
}

ui::Task job_keep_display(BackendHandle backend, std::string snapshot) {
    return ui::Task::perform([backend, snapshot] { return backend->bridge_keep_display_change(snapshot); },
                             [snapshot](ui::JobResult<Status> answer) {
                                 return Message(Message::DisplayKeepFinished{flatten(std::move(answer)), snapshot});
                             });
}

ui::Task job_search_updates(BackendHandle backend) {
    return ui::Task::perform([backend] { return backend->bridge_search_windows_updates(); },
                             [](ui::JobResult<Result<win_api::UpdateSearchResult>> answer) {
                                 return Message(Message::UpdateScanFinished{flatten(std::move(answer))});
                             });
}

ui::Task job_pick_wallpaper(BackendHandle backend) {
    return ui::Task::perform([backend] { return backend->bridge_pick_image_file(); },
                             [](ui::JobResult<DialogAnswer> answer) {
                                 return Message(Message::WallpaperBrowsed{flatten(std::move(answer))});
                             });
}

ui::Task job_choose_scan_folder(BackendHandle backend) {
    return ui::Task::perform([backend] { return backend->pick_folder(); }, [](ui::JobResult<DialogAnswer> answer) {
        return Message(Message::ScanFolderChosen{flatten(std::move(answer))});
    });
}

ui::Task job_export_disk_report(BackendHandle backend, win_api::DiskScanResult result) {
    return ui::Task::perform([backend, result = std::move(result)] { return backend->export_disk_report(result); },
                             [](ui::JobResult<DialogAnswer> answer) {
                                 return Message(Message::ScanExportFinished{flatten(std::move(answer))});
                             });
}

namespace {

Message disk_action_answer(ui::JobResult<Result<std::optional<std::string>>> answer) {
    return Message(Message::DiskActionFinished{flatten(std::move(answer))});
}

// Maps a status to the disk-action result: success carries no message text, and failure carries
// its error.
Result<std::optional<std::string>> without_text(const Status& status) {
    if (!status) return win_api::fail(status.error());
    return std::optional<std::string>();
}

}  // namespace

ui::Task job_reveal_in_explorer(BackendHandle backend, std::string path) {
    return ui::Task::perform([backend, path] { return without_text(backend->reveal_in_explorer(path)); },
                             disk_action_answer);
}

ui::Task job_copy_path(BackendHandle backend, std::string path) {
    return ui::Task::perform(
        [backend, path]() -> Result<std::optional<std::string>> {
            // What is copied is cleanup_path_key of the path, not the path as given.
            auto copied = backend->copy_text_to_clipboard(cleanup_path_key(path));
            if (!copied) return win_api::fail(copied.error());
            return std::optional<std::string>("Path copied to clipboard.");
        },
        disk_action_answer);
}

ui::Task job_open_recycle_bin(BackendHandle backend) {
    return ui::Task::perform([backend] { return without_text(backend->open_recycle_bin_folder()); }, disk_action_answer);
}

ui::Task job_recycle_files(BackendHandle backend, std::string root, std::vector<win_api::ScannedFile> rows) {
    return ui::Task::perform(
        [backend, root = std::move(root), rows = std::move(rows)] { return backend->recycle_scanned_files(root, rows); },
        [](ui::JobResult<Result<win_api::RecycleReport>> answer) {
            return Message(Message::CleanupFinished{flatten(std::move(answer))});
        });
}

ui::Task job_setup_search_launcher(BackendHandle backend, bool enable) {
    return ui::Task::perform([backend, enable] { return backend->setup_search_launcher(enable); },
                             [](ui::JobResult<Status> answer) {
                                 return Message(Message::SearchLauncherFinished{flatten(std::move(answer))});
                             });
}

// Forwards only the Progress events from the admin command, then sends a Done with the response or
// a Failed with its error.
void run_windows_update_job(Backend& backend, core_model::AdminCommand command,
                            const std::function<void(WindowsUpdateJobEvent)>& send) {
    auto response = backend.bridge_run_admin_command_with_progress(command, [&](core_model::AdminEvent event) {
        if (auto* progress = std::get_if<core_model::AdminEvent::Progress>(&event.value))
            send(WindowsUpdateJobEvent{std::move(*progress)});
    });
    if (response) send(WindowsUpdateJobEvent{WindowsUpdateJobEvent::Done{std::move(response).value()}});
    else send(WindowsUpdateJobEvent{WindowsUpdateJobEvent::Failed{response.error()}});
}

namespace {

// Nothing thrown on the update thread may leave it, the failure's own report included.
void send_failure(const ui::Sender<WindowsUpdateJobEvent>& sender, std::string text) noexcept {
    try {
        sender.send(WindowsUpdateJobEvent{WindowsUpdateJobEvent::Failed{std::move(text)}});
    } catch (...) {
    }
}

// What the "windows-update" thread is given: its own copies of everything it uses.
struct WindowsUpdateJob {
    BackendHandle backend;
    core_model::AdminCommand command;
    ui::Sender<WindowsUpdateJobEvent> sender;
};

// Any exception is caught and sent as Failed, because one escaping a std::thread function would
// end the process through std::terminate.
void windows_update_thread_main(WindowsUpdateJob job) noexcept {
    try {
        job.backend->name_current_thread("windows-update");
        run_windows_update_job(*job.backend, std::move(job.command),
                               [&](WindowsUpdateJobEvent event) { job.sender.send(std::move(event)); });
    } catch (const std::exception& error) {
        send_failure(job.sender, worker_failure_text(error.what()));
    } catch (...) {
        send_failure(job.sender, worker_failure_text("an unknown error"));
    }
}

}  // namespace

ui::Task windows_update_stream(BackendHandle backend, core_model::AdminCommand command) {
    // The thread gets a copy of the sender while the stream below reads the receiver, so events
    // sent before the stream starts reading wait in the unbounded channel.
    auto [sender, receiver] = ui::unbounded_channel<WindowsUpdateJobEvent>();
    try {
        // The thread is detached, so the WindowsUpdateJob value, not this call, keeps the backend,
        // command and sender alive for the thread's life.
        std::thread(windows_update_thread_main, WindowsUpdateJob{std::move(backend), std::move(command), sender}).detach();
    } catch (const std::system_error& error) {
        // If the thread cannot start, the failure goes into the channel itself, so the stream
        // still yields an event.
        send_failure(sender, std::string("Could not start Windows Update · ") + error.code().message());
    } catch (...) {
        send_failure(sender, "Could not start Windows Update · an unknown error");
    }
    return ui::Task::stream(std::move(receiver),
                            [](WindowsUpdateJobEvent event) { return Message(Message::WindowsUpdateEvent{std::move(event)}); });
}

}  // namespace zel_app
