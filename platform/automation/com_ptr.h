#pragma once
// Owning smart pointer over a reference-counted interface: AddRef on copy, Release on drop.
#include <cstddef>
#include <utility>

#include "platform/automation/dispatch.h"

namespace automation {

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Shares the object: adds a reference.
  explicit ComPtr(T* object) noexcept : p_(object) {
    if (p_) p_->AddRef();
  }
  // Takes over a reference the caller already holds (an out-parameter of QueryInterface).
  static ComPtr Adopt(T* object) noexcept {
    ComPtr result;
    result.p_ = object;
    return result;
  }

  ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  ComPtr(const ComPtr<U>& other) noexcept : ComPtr(static_cast<T*>(other.get())) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() {
    if (p_) p_->Release();
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  void reset() noexcept { ComPtr().swap(*this); }
  void swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

using DispatchPtr = ComPtr<IDispatch>;
using UnknownPtr = ComPtr<IUnknown>;

// Asks an object for another of its interfaces; empty when it has none.
template <class T>
ComPtr<T> QueryAs(IUnknown* object, const Guid& iid) {
  void* raw = nullptr;
  if (!object || Failed(object->QueryInterface(iid, &raw)) || !raw) return {};
  return ComPtr<T>::Adopt(static_cast<T*>(raw));
}

}  // namespace automation
