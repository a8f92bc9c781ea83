/*
 * Maps load keys to the key their results are stored under, and to the sidebar section they belong
 * to. Only one key is renamed: Streamline's Changes tab shares the inspection key.
 */
#include "zel_app/load_key.h"

namespace zel_app {

LoadKey stored_load_key(LoadKey key) {
    // The Changes tab shows the same inspection data, so both tabs share one in-flight entry and
    // one page_data slot.
    if (key.kind == LoadKind::StreamlineTab && key.tab == tab_byte(StreamlineTab::Changes))
        return streamline_inspection_key();
    return key;
}

Section load_key_section(LoadKey key) {
    switch (key.kind) {
        // For the Section kind, the tab byte holds the Section itself.
        case LoadKind::Section: return static_cast<Section>(key.tab);
        case LoadKind::NetworkTab: return Section::Network;
        case LoadKind::DevicesTab: return Section::Devices;
        case LoadKind::FirewallTasksTab: return Section::FirewallTasks;
        case LoadKind::PersonalizeFonts: return Section::Personalize;
        case LoadKind::OverviewTab: return Section::Overview;
        case LoadKind::BehaviorTab: return Section::Behavior;
        case LoadKind::StreamlineTab: return Section::Streamline;
    }
    // Reached only for kind values outside the enumerators.
    return Section::Overview;
}

}  // namespace zel_app
