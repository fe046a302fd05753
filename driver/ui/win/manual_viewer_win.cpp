#include "driver/ui/win/manual_viewer_win.h"

#include <filesystem>

#include "driver/manual/markdown_renderer.h"
#include "driver/support/path_text.h"
#include "driver/ui/win/doc_view_win.h"
#include "driver/ui/win/ui_services_win.h"

namespace halcyra::ui::win {
namespace fs = std::filesystem;
namespace {

// The renderer's folder goes when the viewer returns, and the default application reads the
// page after that: it gets a copy of the page and its pictures in a folder of its own below
// the same temporary folder, replaced at each showing.
fs::path PublishedCopy(const fs::path& HtmlFile) {
  const fs::path folder = HtmlFile.parent_path().parent_path() / "halcyra-manual";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::copy(HtmlFile.parent_path(), folder, fs::copy_options::recursive);
  return folder / HtmlFile.filename();
}

void OpenInDefaultApplication(HWND Owner, const fs::path& HtmlFile) {
  const std::string page = Utf8FromPath(PublishedCopy(HtmlFile));
  if (!OpenDocument(page)) {
    ErrorBox(Owner, "Не удалось открыть справку программой по умолчанию:\r\n" + page);
    return;
  }
  InformationBox(
      Owner, "Окно просмотра справки недоступно в этой системе: справка открыта программой по умолчанию.\r\n" + page);
}

}  // namespace

void ShowManual(HWND Owner, const std::string& SourceName, const std::string& Caption) {
  TMarkdownRenderer::Render(SourceName, Caption, [Owner](const fs::path& HtmlFile, const std::string& ACaption) {
    TWinDocView view(HtmlFile);
    if (!view.Show(Owner, ACaption)) OpenInDefaultApplication(Owner, HtmlFile);
  });
}

bool ManualExists(const std::string& SourceName) { return TMarkdownRenderer::SourceExist(SourceName); }

}  // namespace halcyra::ui::win
