#pragma once
// The manual the driver carries as a zipped Markdown resource: unpacked into a private
// temporary folder, converted to HTML and handed to a viewer of the front end. The folder goes
// with the renderer, whatever happens.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace halcyra::ui {

// Shows the HTML file modally; the file and the folder around it live until it returns.
using TDocumentViewer = std::function<void(const std::filesystem::path& HtmlFile, const std::string& Caption)>;

class TMarkdownRenderer {
 public:
  TMarkdownRenderer();
  explicit TMarkdownRenderer(std::string ASourceName);
  ~TMarkdownRenderer();
  TMarkdownRenderer(const TMarkdownRenderer&) = delete;
  TMarkdownRenderer& operator=(const TMarkdownRenderer&) = delete;

  // False for an empty name; otherwise whether the module carries a resource of that name.
  static bool SourceExist(const std::string& ASourceName);
  bool SourceExist() const { return SourceExist(FSourceName); }
  // Shows the manual `ASourceName` with `ACaption` in `AViewer`.
  static void Render(const std::string& ASourceName, const std::string& ACaption, const TDocumentViewer& AViewer);
  void Render(const std::string& ACaption, const TDocumentViewer& AViewer);
  // Everything but the showing: unpacks and converts, and returns the HTML file.
  std::filesystem::path Prepare();

  const std::string& SourceName() const { return FSourceName; }
  const std::filesystem::path& TempDirectory() const { return FTempDirectory; }

  // The steps, open to tests.
  void ExtractSource(std::span<const uint8_t> Archive);
  std::filesystem::path FindMarkdownFile() const;
  static std::string ReadTextFile(const std::filesystem::path& File);
  static std::string ConvertMarkdown(const std::string& Markdown);
  std::filesystem::path WriteHtmlFile(const std::string& Html) const;

 private:
  std::string FSourceName;
  std::filesystem::path FTempDirectory;
};

}  // namespace halcyra::ui
