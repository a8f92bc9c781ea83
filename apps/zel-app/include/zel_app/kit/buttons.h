#pragma once
// Buttons, badges and callouts: so that actions, status marks and notices look the same on every
// page.
#include <optional>
#include <string>
#include <string_view>

#include "ui/widgets.h"
#include "zel_app/message.h"
#include "zel_app/theme.h"

namespace zel_app {

// A push button with the label at size 14, padding 6 / 12, in the standard look. Without a
// message it is disabled (drawn so, never hidden): that is how a control that cannot act now is
// shown. Still a button, so a caller may set another look (`primary_button_style`, ...) and wrap it
// in a tooltip.
ui::Button action_button(std::string label, std::optional<Message> message);
// The same, as wide as the widest of `column_labels` with the label centred: rows that show one of
// those labels in the same place keep one action column, and what stands before it does not move.
ui::Button action_button(std::string label, std::optional<Message> message, std::vector<std::string> column_labels);

// A small pill: the text at size 12 in the tone's colour, padding 3 / 10. Never stretches.
ui::Container status_badge(std::string text, Tone tone);

// A full-width box tinted toward the tone, padding 10 / 14, around a row, wrapping row, column or
// text built by the caller.
ui::Container callout(Tone tone, ui::Element content);

// The tone of a status text, by how its ASCII lower-case form begins: "ok", "running", "up", "on",
// "ready", "connected", "enabled", "idle", "normal" are Success; "stopped", "error", "down", "off",
// "failed", "offline" are Danger; "pending", "paused", "disabled", "queued", "starting",
// "stopping" are Warning; anything else is Neutral.
Tone status_tone(std::string_view status);

}  // namespace zel_app
