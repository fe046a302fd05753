#include "platform/automation/safe_array.h"

#include "platform/automation/errors.h"
#include "platform/automation/variant.h"

namespace automation {
namespace {

size_t CheckedElementCount(const std::vector<ArrayBound>& bounds) {
  if (bounds.empty() || bounds.size() > SafeArray::kMaxDimensions) {
    throw ArrayIndexError("Array must have 1.." + std::to_string(SafeArray::kMaxDimensions) + " dimensions");
  }
  size_t total = 1;
  for (const ArrayBound& b : bounds) {
    // Works in 64 bits so that the sum cannot overflow: lower bound 1 with count 2147483647 just
    // fits, lower bound 2 does not.
    if (static_cast<int64_t>(b.lowerBound) + b.count - 1 > INT32_MAX) {
      throw ArrayIndexError("Array bounds exceed the index range");
    }
    // Comparing by division avoids overflow in the product. A zero count is excluded from the
    // division and makes the total 0.
    if (b.count != 0 && total > SafeArray::kMaxElements / b.count) {
      throw ArrayIndexError("Array is too large");
    }
    total *= b.count;
  }
  return total;
}

}  // namespace

// One dimension with no elements and lower bound 0.
SafeArray::SafeArray() : SafeArray(std::vector<ArrayBound>{{0, 0}}) {}

SafeArray::SafeArray(std::vector<ArrayBound> bounds) : bounds_(std::move(bounds)) {
  elements_ = std::make_unique<std::vector<Variant>>(CheckedElementCount(bounds_));
}

SafeArray::SafeArray(std::vector<ArrayBound> bounds, NoStore) : bounds_(std::move(bounds)) {
  // The count is dropped; the call matters for its exceptions on invalid bounds.
  CheckedElementCount(bounds_);
}

SafeArray SafeArray::WithoutElementStore(std::vector<ArrayBound> bounds) {
  return SafeArray(std::move(bounds), NoStore{});
}

SafeArray SafeArray::Vector(std::vector<Variant> items) {
  if (items.size() > kMaxElements) throw ArrayIndexError("Array is too large");
  // Built without a store because the next step moves the items in; a regular construction would
  // create default elements just to discard them.
  SafeArray array(std::vector<ArrayBound>{{static_cast<uint32_t>(items.size()), 0}}, NoStore{});
  array.elements_ = std::make_unique<std::vector<Variant>>(std::move(items));
  return array;
}

// An array without element store stays without one when copied.
SafeArray::SafeArray(const SafeArray& other)
    : bounds_(other.bounds_),
      elements_(other.elements_ ? std::make_unique<std::vector<Variant>>(*other.elements_) : nullptr) {}
SafeArray::SafeArray(SafeArray&&) noexcept = default;

SafeArray& SafeArray::operator=(const SafeArray& other) {
  if (this != &other) *this = SafeArray(other);  // copy first: other may live inside this array
  return *this;
}

SafeArray& SafeArray::operator=(SafeArray&& other) noexcept {
  if (this == &other) return *this;
  // Empties the source before this array's old elements are released, since the source may be
  // nested among them. The old contents leave with the local object at the end of the function.
  SafeArray taken(std::move(other));
  bounds_.swap(taken.bounds_);
  elements_.swap(taken.elements_);
  return *this;
}

SafeArray::~SafeArray() = default;

// Dimensions are numbered from 1, so 0 is refused as well.
int32_t SafeArray::LowerBound(uint32_t dim) const {
  if (dim < 1 || dim > bounds_.size()) throw ArrayIndexError("Array has no dimension " + std::to_string(dim));
  return bounds_[dim - 1].lowerBound;
}

uint32_t SafeArray::Count(uint32_t dim) const {
  if (dim < 1 || dim > bounds_.size()) throw ArrayIndexError("Array has no dimension " + std::to_string(dim));
  return bounds_[dim - 1].count;
}

int64_t SafeArray::UpperBound(uint32_t dim) const { return static_cast<int64_t>(LowerBound(dim)) + Count(dim) - 1; }

// Without a store this is 0, whatever the bounds say.
size_t SafeArray::ElementCount() const { return elements_ ? elements_->size() : 0; }

bool SafeArray::Contains(std::span<const int32_t> index) const {
  if (!elements_ || index.size() != bounds_.size()) return false;
  for (size_t d = 0; d < index.size(); ++d) {
    // The difference of two int32_t values can exceed 32 bits, so it is taken in 64.
    const int64_t offset = static_cast<int64_t>(index[d]) - bounds_[d].lowerBound;
    if (offset < 0 || offset >= bounds_[d].count) return false;
  }
  return true;
}

// The first index varies fastest: with counts 3 and 2 and lower bounds 0, index (1, 1) maps to 1 +
// 1 * 3 = 4. The index must have passed Contains, as nothing is checked here.
size_t SafeArray::Offset(std::span<const int32_t> index) const {
  size_t offset = 0;
  size_t stride = 1;
  for (size_t d = 0; d < index.size(); ++d) {
    offset += static_cast<size_t>(static_cast<int64_t>(index[d]) - bounds_[d].lowerBound) * stride;
    stride *= bounds_[d].count;
  }
  return offset;
}

Variant& SafeArray::At(std::span<const int32_t> index) {
  if (!Contains(index)) {
    // A wrong number of indices is also reported as out of bounds.
    throw ArrayIndexError(elements_ ? "Array index out of bounds" : "Array has no element store");
  }
  return (*elements_)[Offset(index)];
}

const Variant& SafeArray::At(std::span<const int32_t> index) const { return const_cast<SafeArray*>(this)->At(index); }

// Gives the elements in the flat order of Offset, or an empty span without a store.
std::span<Variant> SafeArray::Elements() {
  if (!elements_) return {};
  return *elements_;
}

std::span<const Variant> SafeArray::Elements() const {
  if (!elements_) return {};
  return *elements_;
}

bool operator==(const SafeArray& a, const SafeArray& b) {
  // Lower bounds take part, so equal items under different lower bounds make unequal arrays.
  if (a.bounds_ != b.bounds_ || a.HasElementStore() != b.HasElementStore()) return false;
  // Both stores are present or both absent at this point, so testing one is enough before
  // dereferencing the two.
  return !a.elements_ || *a.elements_ == *b.elements_;
}

}  // namespace automation
