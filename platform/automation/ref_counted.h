#pragma once
// The reference counting of the runtime's own objects that implement an interface: AddRef and
// Release, thread-safe, the object deleting itself with its last reference. Derived is the
// object (its destructor may stay private: it befriends its base), Interface what it
// implements; the count starts at what the creator holds (1 when it hands the object out
// itself, 0 when the first QueryInterface takes the first reference). The platform's interfaces
// on Windows, with their own calling convention, have the same in win/ref_counted_win.h.
#include <atomic>
#include <cstdint>

namespace automation {

// The count alone, whatever the interface's calling convention.
template <class Count>
class ReferenceCount {
 public:
  explicit ReferenceCount(Count initial) noexcept : references_(initial) {}
  ReferenceCount(const ReferenceCount&) = delete;
  ReferenceCount& operator=(const ReferenceCount&) = delete;

  Count Add() noexcept { return ++references_; }
  // The references left; `object` is deleted when none is.
  template <class Object>
  Count Drop(Object* object) noexcept {
    const Count left = --references_;
    if (left == 0) object->DestroyLastReference();
    return left;
  }

 private:
  std::atomic<Count> references_;
};

// The third parameter selects the platform's interfaces (win/ref_counted_win.h).
template <class Derived, class Interface, class = void>
class RefCounted : public Interface {
 public:
  uint32_t AddRef() override { return count_.Add(); }
  uint32_t Release() override { return count_.Drop(this); }

 protected:
  explicit RefCounted(uint32_t initial) noexcept : count_(initial) {}

 private:
  friend class ReferenceCount<uint32_t>;
  void DestroyLastReference() noexcept { delete static_cast<Derived*>(this); }

  ReferenceCount<uint32_t> count_;
};

}  // namespace automation
