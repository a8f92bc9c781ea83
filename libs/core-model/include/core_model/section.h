#pragma once
// The 17 sections of the main window's sidebar, in value order.
#include <array>
#include <cstdint>
#include <string_view>

namespace core_model {

enum class Section : std::uint8_t {
    Overview,
    Display,
    Audio,
    Network,
    Devices,
    Apps,
    Power,
    Services,
    FirewallTasks,
    Behavior,
    Accessibility,
    Privacy,
    Streamline,
    Personalize,
    TimeUpdates,
    WindowsLinks,
    History,
};

inline constexpr std::array<Section, 17> kAllSections = {
    Section::Overview,     Section::Display,       Section::Audio,       Section::Network,
    Section::Devices,      Section::Apps,          Section::Power,       Section::Services,
    Section::FirewallTasks, Section::Behavior,     Section::Accessibility, Section::Privacy,
    Section::Streamline,   Section::Personalize,   Section::TimeUpdates, Section::WindowsLinks,
    Section::History,
};

// The variant name ("FirewallTasks"): the text settings routes use after "panel.".
std::string_view section_variant_name(Section section);
// The sidebar name ("Sound" for Audio).
std::string_view section_display_name(Section section);
// One sentence summarising the section.
std::string_view section_description(Section section);

}  // namespace core_model
