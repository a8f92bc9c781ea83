#pragma once
// The library's error road: every operation returns its value or a finished English sentence.
#include <string>
#include <utility>
#include <variant>

namespace win_api {

// A failure sentence, kept apart from a successful std::string result.
struct Error {
    std::string text;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(state_).text; }

private:
    std::variant<T, Error> state_;
};

// Success without a value.
struct Ok {
    bool operator==(const Ok&) const = default;
};
using Status = Result<Ok>;

inline Error fail(std::string text) { return Error{std::move(text)}; }

}  // namespace win_api
