/*
 * Declares one handlers::on overload per Message alternative, generated from the QV_MESSAGES list,
 * plus helpers shared by the handler files. App::update calls the overload that matches the
 * message's alternative; other handlers call the shared helpers. Adding a message means adding its
 * name to the list and defining the matching on function.
 */
#pragma once
// One handler per message variant; `App::update` dispatches to them with a single visit, so a
// variant without its handler does not build.
#include "zel_app/app.h"

namespace zel_app::handlers {

// X-macro list: each X(name) expands through whatever macro is passed in as X, so one list can
// generate several kinds of per-message code. Every name must spell one of Message's nested types
// exactly, because the expansion writes Message::name.
#define QV_MESSAGES(X)                                                                                           \
    X(NavigateTo) X(OpenServicesFiltered) X(StreamlineTabSelected) X(StreamlineRunningTick)                      \
    X(StreamlineRunningRefresh) X(PreviewPreset) X(ClosePreview) X(TogglePreviewDetails)                         \
    X(PreviewRestorePointToggled) X(ApplyPreview) X(ToggleTweakDetails) X(ToggleRunningGroup)                     \
    X(ToggleRunningGroupAll) X(GlobalSearchChanged) X(GlobalSearchSubmitted) X(ClearGlobalSearch)                 \
    X(OpenSearchResult) X(OpenSettingRoute) X(SetSearchLauncherEnabled) X(SearchLauncherFinished)                 \
    X(NetworkTabSelected) X(OverviewTabSelected) X(ScanPathChanged) X(ChooseScanFolder) X(ScanFolderChosen)      \
    X(StartDiskScan) X(CancelDiskScan) X(DiskScanTick) X(ScanViewSelected) X(ScanFilterChanged)                  \
    X(ShowMoreScanRows) X(ToggleScanSelection) X(ClearScanSelection) X(ReviewCleanup) X(CancelCleanup)           \
    X(ConfirmCleanup) X(CleanupFinished) X(ExportScanReport) X(ScanExportFinished) X(RevealScanEntry)            \
    X(CopyScanEntryPath) X(OpenRecycleBin) X(DiskActionFinished) X(SystemTabSelected) X(ComputerNameChanged)     \
    X(SystemEnvNameChanged) X(SystemEnvValueChanged) X(StaticIpv4DraftChanged) X(HostsEditorAction)             \
    X(AccessibilityDraftChanged) X(UpdatePolicyDraftChanged) X(RequestConfirmation) X(ConfirmPending)            \
    X(CancelPending) X(HideWifiPassword) X(ScanWifiNetworks) X(FocusGlobalSearch) X(ToggleTheme)                 \
    X(DismissStatus) X(Refresh) X(PageLoaded) X(Request) X(ChangeFinished) X(NewPlanNameChanged)                 \
    X(NewPlanTemplateChanged) X(ActivateNewPlanToggled) X(EditPlanSelected) X(PlanDraftChanged)                  \
    X(ReviewPlanDeletion) X(CancelPlanDeletion) X(ConfirmPlanDeletion) X(RegionFormatSelected) X(AskRestart)      \
    X(CancelRestart) X(ConfirmRestart) X(DisplayScaleSelected) X(DisplayRotationSelected)                        \
    X(DisplayBrightnessChanged) X(GpuAppPathChanged) X(GpuPreferenceSelected) X(UserEnvNameChanged)              \
    X(UserEnvValueChanged) X(CustomDnsChanged) X(WallpaperPathChanged) X(SolidColorChanged) X(ThumbnailsLoaded)   \
    X(PersonalizeTabSelected) X(ServiceStartTypeChosen) X(DeadzoneChanged) X(SaveDeadzonesTick)                  \
    X(ResetControllerDrift) X(WindowsUpdateEvent) X(WallpaperMonitorSelected) X(WallpaperFitSelected)             \
    X(BrowseWallpaper) X(WallpaperBrowsed) X(SelectMonitor) X(MonitorHovered) X(DisplayModeSelected)              \
    X(DisplayTrialTick) X(SoundMeterTick) X(SoundLevelsLoaded) X(ControllerPollTick) X(ControllersPolled)         \
    X(KeepDisplayChanges) X(RevertDisplayChanges) X(DisplayRevertFinished) X(DisplayKeepFinished)                \
    X(CloseRequested) X(ListSearchChanged) X(ListFilterSelected) X(PageSelected) X(AppsTabSelected)               \
    X(ToggleAppDetails) X(ToggleStartupDetails) X(ReviewUninstall) X(ConfirmUninstall) X(CancelUninstall)         \
    X(ReviewStartupRemoval) X(ConfirmStartupRemoval) X(CancelStartupRemoval) X(DevicesTabSelected)               \
    X(FirewallTabSelected) X(FirewallRuleDraftChanged) X(ReviewRuleDeletion) X(CancelRuleDeletion)               \
    X(ConfirmRuleDeletion) X(InputDraftChanged) X(CheckForUpdates) X(UpdateScanFinished) X(ProxyEnabledToggled)   \
    X(ProxyServerChanged) X(ProxyBypassChanged) X(VolumeDragged) X(ApplyVolume) X(WindowWidthChanged)             \
    X(ToggleNewRuleForm)                                                                                         \
    X(TimeZoneSelected)

// For NavigateTo this expands to the declaration ui::Task on(App& app, const Message::NavigateTo&
// message); and likewise for every other name. It is undefined right after use so the helper name
// does not leak into files that include this header.
#define QV_DECLARE_HANDLER(name) ui::Task on(App& app, const Message::name& message);
QV_MESSAGES(QV_DECLARE_HANDLER)
#undef QV_DECLARE_HANDLER

// Small pieces several handler files share.
ui::Task snap_to_top();
// Shared task helper used when a handler needs the current section reloaded.
ui::Task refresh_section(App& app);
ui::Task request_section_load(App& app, Section section);
// Clears the list query, sets the filter back to kListFilterAll and returns to page 0.
void reset_list_state(App& app);
// Replaces the whole status line, text and error flag together.
void set_status(App& app, std::string text, bool error);
ui::Task revert_display_trial(App& app, std::string snapshot);
ui::Task complete_pending_close(App& app);
ui::Task spawn_windows_update_job(App& app, core_model::AdminCommand command);
ui::Task start_update_scan(App& app);
// Whether an install of Windows updates is running.
inline bool update_install_running(const App& app) { return app.update_install.running; }

}  // namespace zel_app::handlers
