#pragma once
// Text that holds a secret (a Wi-Fi key, a profile document carrying one): its bytes are
// overwritten when it is released, and it is kept in a buffer of its own from the start, so that a
// move hands the buffer over instead of leaving a copy behind.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zel_helper {

// Overwrites every byte the string owns (its whole capacity) and leaves it empty.
void wipe_text(std::string& text);

class SecretText {
public:
    // Room for at least `capacity` bytes, and never less than a small string keeps inline.
    explicit SecretText(std::size_t capacity = 0);
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText();

    // Appending within the reserved capacity never moves the bytes.
    std::string& text() { return text_; }
    std::string_view view() const { return text_; }
    // Hands the buffer over (a plain string from here on, for the one message that must carry it).
    std::string release() &&;

private:
    std::string text_;
};

// Strict UTF-16 to UTF-8 straight into one reserved buffer; nothing for an unpaired surrogate.
std::optional<SecretText> secret_utf8_from_utf16(std::u16string_view units);

}  // namespace zel_helper
