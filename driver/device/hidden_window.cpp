/*
 * Ties a message window's lifetime to its owner, keeping the creating window system alive even
 * after another is installed.
 */
#include "driver/device/hidden_window.h"

namespace halcyra {

// system_ is declared before handle_ and so is initialised first, as handle_ needs it.
THiddenWindow::THiddenWindow(TWindowProcedure Procedure)
    : system_(CurrentWindowSystem()), handle_(system_->CreateMessageWindow(std::move(Procedure))) {}

THiddenWindow::~THiddenWindow() { system_->DestroyMessageWindow(handle_); }

}  // namespace halcyra
