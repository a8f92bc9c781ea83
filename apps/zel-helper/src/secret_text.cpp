#include "secret_text.h"

#include <algorithm>
#include <utility>

#include "core_model/text.h"

namespace zel_helper {

namespace {
// Above what a string keeps inline, so the bytes live in an allocation of their own.
constexpr std::size_t kMinimumCapacity = 64;
}  // namespace

void wipe_text(std::string& text) {
    text.resize(text.capacity());
    // Volatile stores: the compiler may not drop writes to memory that is about to be released.
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
    text.clear();
}

SecretText::SecretText(std::size_t capacity) { text_.reserve(std::max(capacity, kMinimumCapacity)); }

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) {
    // A heap buffer moves as a pointer; anything else was copied and is cleared at its source.
    wipe_text(other.text_);
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        wipe_text(text_);
        text_ = std::move(other.text_);
        wipe_text(other.text_);
    }
    return *this;
}

SecretText::~SecretText() { wipe_text(text_); }

std::string SecretText::release() && { return std::move(text_); }

std::optional<SecretText> secret_utf8_from_utf16(std::u16string_view units) {
    SecretText out(units.size() * 3 + 1);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        core_model::append_utf8(out.text(), c);
    }
    return out;
}

}  // namespace zel_helper
