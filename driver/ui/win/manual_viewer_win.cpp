#include "driver/ui/win/manual_viewer_win.h"

#include "driver/host/driver_error.h"
#include "driver/support/module_resources.h"
#include "driver/ui/win/ui_services_win.h"

namespace halcyra::ui::win {

void ShowManual(HWND Owner, const std::string& SourceName, const std::string& Caption) {
  if (SourceName.empty() || !OwnModuleResource(SourceName).has_value())
    throw DriverError("File not found: " + SourceName);
  (void)Caption;
  InformationBox(Owner, "Просмотр справки недоступен в этой сборке");
}

}  // namespace halcyra::ui::win
