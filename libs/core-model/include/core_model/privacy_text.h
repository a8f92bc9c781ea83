#pragma once
// Plain-English sentences for Windows consent-store capabilities (camera, microphone, ...).
#include <string_view>

namespace core_model {

// The sentence for a capability name, matched after trimming and ASCII lower-casing; names not in
// the table (and empty names) get a general sentence. Never fails.
std::string_view privacy_capability_description(std::string_view capability);

}  // namespace core_model
