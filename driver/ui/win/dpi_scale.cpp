/*
 * Finds a window's DPI, builds the message font for a given DPI and switches the calling thread's
 * DPI awareness for the life of a scope. All three first try a user32 function resolved by name
 * and do without it where the system lacks it: the DPI then comes from the screen, the font height
 * is rescaled, and the scope does nothing. The pointers sit in function-local statics, so each is
 * looked up once, on first use.
 */
#include "driver/ui/win/dpi_scale.h"

namespace halcyra::ui::win {
namespace {

// The per-monitor functions came with later systems: looked up, not linked.
template <class Function>
Function User32Function(const char* Name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 == nullptr ? nullptr
                           : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, Name)));
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TSetThreadDpiAwarenessContext = void*(WINAPI*)(void*);
using TSystemParametersInfoForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
void* const kPerMonitorAwareV2 = reinterpret_cast<void*>(static_cast<intptr_t>(-4));

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

UINT WindowDpi(HWND Window) {
  static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && Window != nullptr) {
    const UINT dpi = getDpiForWindow(Window);
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

HFONT CreateMessageFont(UINT Dpi, bool Bold) {
  static const auto parametersForDpi = User32Function<TSystemParametersInfoForDpi>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  bool ok = parametersForDpi != nullptr &&
            parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, Dpi) != FALSE;
  if (!ok) {
    // This call knows nothing of Dpi, hence the rescaling below: a height of -12 on a 96 DPI
    // system becomes -18 for a Dpi of 144.
    ok = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) != FALSE;
    // The system's metrics are for the system's DPI.
    if (ok)
      metrics.lfMessageFont.lfHeight =
          MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(Dpi), static_cast<int>(SystemDpi()));
  }
  LOGFONTW font = metrics.lfMessageFont;
  if (!ok) {
    font = LOGFONTW{};
    // Nine points in pixels, negative because that asks for character height rather than cell
    // height: at 96 DPI it is -12.
    font.lfHeight = -MulDiv(9, static_cast<int>(Dpi), 72);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
  }
  if (Bold) font.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&font);
}

TPerMonitorDpiScope::TPerMonitorDpiScope() {
  static const auto setContext = User32Function<TSetThreadDpiAwarenessContext>("SetThreadDpiAwarenessContext");
  if (setContext != nullptr) FPrevious = setContext(kPerMonitorAwareV2);
}

TPerMonitorDpiScope::~TPerMonitorDpiScope() {
  static const auto setContext = User32Function<TSetThreadDpiAwarenessContext>("SetThreadDpiAwarenessContext");
  // FPrevious stays null when the function is missing or the switch failed, and then there is
  // nothing to put back.
  if (setContext != nullptr && FPrevious != nullptr) setContext(FPrevious);
}

}  // namespace halcyra::ui::win
