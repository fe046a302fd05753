#pragma once
// A hidden message window owned by one driver object: created with its procedure, destroyed
// with the owner, through the window system that made it.
#include <memory>

#include "driver/device/window_system.h"

namespace halcyra {

class THiddenWindow {
 public:
  explicit THiddenWindow(TWindowProcedure Procedure);
  ~THiddenWindow();
  THiddenWindow(const THiddenWindow&) = delete;
  THiddenWindow& operator=(const THiddenWindow&) = delete;

  TWindowHandle Handle() const { return handle_; }

 private:
  std::shared_ptr<IWindowSystem> system_;
  TWindowHandle handle_;
};

}  // namespace halcyra
