#pragma once
// A download's byte counts in the int range a progress bar control counts in: large downloads
// count in kilobytes, or larger units still. Both front ends' bars keep their position here.
#include <cstdint>

namespace halcyra::ui {

class TProgressScale {
 public:
  // Back to nothing done, in bytes.
  void Reset();
  // The unit chosen for a download of `Maximum` bytes; the bar's maximum in it.
  int SetMax(int64_t Maximum);
  // The bar's position for `Position` bytes done, or for `Delta` more.
  int SetPosition(int64_t Position);
  int StepBy(int64_t Delta) { return SetPosition(FPosition + Delta); }

 private:
  int Scaled(int64_t Value) const { return static_cast<int>(Value >> FShift); }
  int64_t FPosition = 0;
  int FShift = 0;
};

}  // namespace halcyra::ui
