#pragma once
// A type-erased message: widgets, tasks and subscriptions carry the application's own message
// values without being templates themselves. `Application<State, Message>` unwraps them again.
#include <concepts>
#include <memory>
#include <typeinfo>
#include <type_traits>
#include <utility>
#include <variant>

namespace ui {

namespace detail {
template <class T>
struct is_variant : std::false_type {};
template <class... Ts>
struct is_variant<std::variant<Ts...>> : std::true_type {};

// Value equality as timers need it: a variant compares its active alternatives, a type with ==
// uses it, an empty struct (a tick without data) equals itself. Anything else never compares
// equal, so a timer with such a message restarts on every evaluation.
template <class T>
bool message_equal(const T& a, const T& b) {
  if constexpr (is_variant<T>::value) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          return message_equal<X>(x, std::get<X>(b));
        },
        a);
  } else if constexpr (std::equality_comparable<T>) {
    return a == b;
  } else {
    return std::is_empty_v<T>;
  }
}
}  // namespace detail

class AnyMessage {
 public:
  AnyMessage() = default;

  template <class T>
    requires(!std::same_as<std::decay_t<T>, AnyMessage>)
  AnyMessage(T&& value)  // NOLINT: implicit on purpose, messages are written as plain values
      : box_(std::make_shared<Box<std::decay_t<T>>>(std::forward<T>(value))) {}

  bool has_value() const { return box_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  // The value when it holds a T, else null.
  template <class T>
  const T* get() const {
    if (!box_ || box_->type() != typeid(T)) return nullptr;
    return &static_cast<const Box<T>*>(box_.get())->value;
  }

  // A message that compares by value (timers are identified by their message). Messages made
  // the plain way compare equal only to copies of themselves, so an application's message type
  // needs no == of its own.
  template <class T>
  static AnyMessage comparable(T value) {
    AnyMessage m(std::move(value));
    m.compare_ = [](const BoxBase& x, const BoxBase& y) {
      return detail::message_equal<T>(static_cast<const Box<T>&>(x).value,
                                      static_cast<const Box<T>&>(y).value);
    };
    return m;
  }

  friend bool operator==(const AnyMessage& a, const AnyMessage& b) {
    if (a.box_ == b.box_) return true;
    if (!a.box_ || !b.box_ || a.box_->type() != b.box_->type()) return false;
    return a.compare_ && b.compare_ && a.compare_(*a.box_, *b.box_);
  }

 private:
  struct BoxBase {
    virtual ~BoxBase() = default;
    virtual const std::type_info& type() const = 0;
  };
  template <class T>
  struct Box final : BoxBase {
    template <class U>
    explicit Box(U&& v) : value(std::forward<U>(v)) {}
    const std::type_info& type() const override { return typeid(T); }
    T value;
  };
  // Shared and immutable: the same button message is copied into the tree on every rebuild.
  std::shared_ptr<const BoxBase> box_;
  bool (*compare_)(const BoxBase&, const BoxBase&) = nullptr;
};

}  // namespace ui
