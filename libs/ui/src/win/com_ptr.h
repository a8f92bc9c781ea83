/*
 * Holds one COM reference. Copying calls AddRef, moving takes the pointer and leaves the source
 * empty, and destruction or reset calls Release. Assignment takes its argument by value and swaps,
 * so the previously held pointer is released when that argument is destroyed.
 */
#pragma once
// A minimal owning pointer for COM interfaces.
#include <utility>

namespace ui::win {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { reset(); }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out-parameters: releases what is held first.
  T** put() {
    reset();
    return &p_;
  }
  template <class U>
  ComPtr<U> as() const {
    ComPtr<U> out;
    // A failed QueryInterface leaves out empty, so callers test the result as a bool.
    if (p_) p_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace ui::win
