#pragma once
// Multi-dimensional array of variants, each dimension with its own lower bound. Dimensions are
// numbered from 1, the first being the leftmost index. An array may exist without an element
// store (bounds only), as the platform allows; reading elements of such an array fails.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/automation/export.h"

namespace automation {

class Variant;

struct ArrayBound {
  uint32_t count = 0;
  int32_t lowerBound = 0;
  friend bool operator==(const ArrayBound&, const ArrayBound&) = default;
};

class AUTOMATION_API SafeArray {
 public:
  static constexpr size_t kMaxDimensions = 64;
  static constexpr size_t kMaxElements = size_t{1} << 24;

  // One dimension, no elements, with an (empty) element store.
  SafeArray();
  // Every element starts EMPTY. Throws ArrayIndexError for more than kMaxDimensions, no
  // dimension, bounds past the 32-bit index range or more than kMaxElements elements.
  explicit SafeArray(std::vector<ArrayBound> bounds);
  // Bounds only, no element store.
  static SafeArray WithoutElementStore(std::vector<ArrayBound> bounds);
  // One dimension with lower bound 0 holding the items in order.
  static SafeArray Vector(std::vector<Variant> items);

  SafeArray(const SafeArray&);
  SafeArray(SafeArray&&) noexcept;
  SafeArray& operator=(const SafeArray&);
  SafeArray& operator=(SafeArray&&) noexcept;
  ~SafeArray();

  uint32_t DimCount() const { return static_cast<uint32_t>(bounds_.size()); }
  // dim is 1..DimCount(); throws ArrayIndexError otherwise.
  int32_t LowerBound(uint32_t dim) const;
  // LowerBound - 1 for an empty dimension, which at the lowest lower bound lies below the 32-bit
  // index range: hence 64 bits.
  int64_t UpperBound(uint32_t dim) const;
  uint32_t Count(uint32_t dim) const;
  const std::vector<ArrayBound>& Bounds() const { return bounds_; }

  bool HasElementStore() const { return elements_ != nullptr; }
  size_t ElementCount() const;

  // True when the array has an element store and the index (one value per dimension) is
  // inside the bounds.
  bool Contains(std::span<const int32_t> index) const;
  // Throws ArrayIndexError when !Contains(index).
  Variant& At(std::span<const int32_t> index);
  const Variant& At(std::span<const int32_t> index) const;
  Variant& At(std::initializer_list<int32_t> index) { return At(std::span(index.begin(), index.size())); }
  const Variant& At(std::initializer_list<int32_t> index) const { return At(std::span(index.begin(), index.size())); }
  Variant& operator[](int32_t index) { return At({index}); }
  const Variant& operator[](int32_t index) const { return At({index}); }

  // Elements in storage order: the first index varies fastest. Empty without element store.
  std::span<Variant> Elements();
  std::span<const Variant> Elements() const;

  friend AUTOMATION_API bool operator==(const SafeArray& a, const SafeArray& b);

 private:
  struct NoStore {};
  SafeArray(std::vector<ArrayBound> bounds, NoStore);
  size_t Offset(std::span<const int32_t> index) const;  // requires Contains(index)

  std::vector<ArrayBound> bounds_;
  std::unique_ptr<std::vector<Variant>> elements_;
};

}  // namespace automation
