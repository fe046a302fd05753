#include "driver/ui/progress_scale.h"

#include <cstdint>

namespace halcyra::ui {

void TProgressScale::Reset() {
  FPosition = 0;
  FShift = 0;
}

int TProgressScale::SetMax(int64_t Maximum) {
  FShift = 0;
  while ((Maximum >> FShift) > INT32_MAX / 2) FShift += 10;
  return Scaled(Maximum);
}

int TProgressScale::SetPosition(int64_t Position) {
  FPosition = Position;
  return Scaled(Position);
}

}  // namespace halcyra::ui
