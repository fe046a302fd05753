#pragma once
// What a catalog download needs of a progress display. The settings window implements it with
// its progress bar; the switch-on passes none.
#include <cstdint>

namespace halcyra {

class IDownloadProgress {
 public:
  virtual ~IDownloadProgress() = default;
  virtual int64_t Min() const = 0;
  virtual void SetMax(int64_t maximum) = 0;
  virtual void SetPosition(int64_t position) = 0;
  // Advances the position by `delta`.
  virtual void StepBy(int64_t delta) = 0;
  // Lets the user interface handle its pending events while the download waits and between
  // chunks, so it stays responsive.
  virtual void ProcessMessages() = 0;
};

}  // namespace halcyra
