#include "driver/manual/markdown_renderer.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

extern "C" {
#include <mkdio.h>
}

#include "driver/host/driver_error.h"
#include "driver/manual/private_temp_folder.h"
#include "driver/manual/utf16_text.h"
#include "driver/support/module_resources.h"
#include "driver/support/path_text.h"
#include "platform/files/capped_read.h"
#include "platform/files/file_write.h"

namespace halcyra::ui {
namespace fs = std::filesystem;
namespace {

// The Markdown of the original syntax: none of the processor's own extensions.
constexpr mkd_flag_t kClassicMarkdown = MKD_NOPANTS | MKD_NOTABLES | MKD_NOSTRIKETHROUGH | MKD_NOSUPERSCRIPT |
                                        MKD_NOHEADER | MKD_NODIVQUOTE | MKD_NOALPHALIST | MKD_NODLIST |
                                        MKD_NODLDISCOUNT | MKD_NOEXT | MKD_NOSTYLE;

// The manual is a few hundred kilobytes; an entry far larger is no part of it.
constexpr size_t kMaxManualFileSize = size_t{64} << 20;

[[noreturn]] void ThrowFileError(const files::Status& status, const std::string& what) {
  throw std::system_error(status.error != 0 ? status.error : EINVAL, std::generic_category(), what);
}

// A new file only the user may read: a name given twice is refused rather than written over.
void WriteNewFile(const fs::path& file, std::span<const uint8_t> bytes) {
  files::Folder folder;
  files::File out;
  files::Status status = files::Folder::Open(Utf8FromPath(file.parent_path()), folder);
  if (status) status = files::File::CreateNew(folder, Utf8FromPath(file.filename()), files::kPrivateFileMode, out);
  if (status) status = out.WriteAll({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (status) status = out.Close();
  if (!status) ThrowFileError(status, "Cannot write " + Utf8FromPath(file));
}

// A relative path of plain components: no absolute path, drive, ".." or backslash trick may
// lead an entry out of the folder it is unpacked into.
bool SafeEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return name.find('\0') == std::string::npos;
}

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

TMarkdownRenderer::TMarkdownRenderer() : FTempDirectory(CreatePrivateTempFolder()) {}

TMarkdownRenderer::TMarkdownRenderer(std::string ASourceName) : TMarkdownRenderer() {
  FSourceName = std::move(ASourceName);
}

TMarkdownRenderer::~TMarkdownRenderer() {
  std::error_code error;
  fs::remove_all(FTempDirectory, error);  // links inside are removed, never followed
}

bool TMarkdownRenderer::SourceExist(const std::string& ASourceName) {
  return !ASourceName.empty() && OwnModuleResource(ASourceName).has_value();
}

void TMarkdownRenderer::Render(const std::string& ASourceName, const std::string& ACaption,
                               const TDocumentViewer& AViewer) {
  if (!SourceExist(ASourceName)) throw DriverError("File not found: " + ASourceName);
  TMarkdownRenderer renderer(ASourceName);
  renderer.Render(ACaption, AViewer);
}

void TMarkdownRenderer::Render(const std::string& ACaption, const TDocumentViewer& AViewer) {
  AViewer(Prepare(), ACaption);
}

fs::path TMarkdownRenderer::Prepare() {
  const auto source = OwnModuleResource(FSourceName);
  if (FSourceName.empty() || !source) throw DriverError("File not found: " + FSourceName);
  ExtractSource(*source);
  const std::string markdown = ReadTextFile(FindMarkdownFile());
  return WriteHtmlFile(ConvertMarkdown(markdown));
}

void TMarkdownRenderer::ExtractSource(std::span<const uint8_t> Archive) {
  const fs::path zipFile = FTempDirectory / "md.zip";
  WriteNewFile(zipFile, Archive);

  // Read from the bytes themselves: the library's file names are in the system's narrow
  // encoding on Windows, not the driver's UTF-8.
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, ZipSourceFree> source(
      zip_source_buffer_create(Archive.data(), Archive.size(), 0, &error));
  std::unique_ptr<zip_t, ZipCloser> archive;
  if (source) archive.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
  if (!archive) {
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw DriverError("Cannot open the archive: " + text);
  }
  source.release();  // the archive owns it now
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_NAME) == 0) {
      throw DriverError(std::string("Cannot read the archive: ") + zip_strerror(archive.get()));
    }
    const std::string name = stat.name;
    if (!SafeEntryName(name)) throw DriverError("Invalid path in the archive: " + name);
    const fs::path target = FTempDirectory / PathFromUtf8(name).relative_path();
    if (name.back() == '/' || name.back() == '\\') {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) throw DriverError(std::string("Cannot read the archive: ") + zip_strerror(archive.get()));
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
      if (n < 0) throw DriverError("Cannot read the archive entry " + name);
      if (n == 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // A name given twice is refused rather than written over a file unpacked before.
    WriteNewFile(target, bytes);
  }
}

fs::path TMarkdownRenderer::FindMarkdownFile() const {
  for (const auto& entry : fs::directory_iterator(FTempDirectory)) {
    if (entry.path().extension() == ".md" && entry.is_regular_file()) return entry.path();
  }
  throw DriverError("Markdown file not found");
}

std::string TMarkdownRenderer::ReadTextFile(const fs::path& File) {
  std::string bytes;
  if (!files::ReadFileCapped(Utf8FromPath(File), kMaxManualFileSize, bytes))
    throw DriverError("Cannot read " + Utf8FromPath(File));
  const auto starts = [&](std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; };
  if (starts("\xEF\xBB\xBF")) return bytes.substr(3);
  const std::string_view afterMark = std::string_view(bytes).substr(std::min<size_t>(2, bytes.size()));
  if (starts("\xFF\xFE")) return Utf8FromUtf16Bytes(afterMark, ByteOrder::LittleEndian);
  if (starts("\xFE\xFF")) return Utf8FromUtf16Bytes(afterMark, ByteOrder::BigEndian);
  return bytes;
}

std::string TMarkdownRenderer::ConvertMarkdown(const std::string& Markdown) {
  MMIOT* document = mkd_string(Markdown.data(), static_cast<int>(Markdown.size()), kClassicMarkdown);
  if (document == nullptr) throw DriverError("Cannot convert the manual");
  std::string html;
  if (mkd_compile(document, kClassicMarkdown)) {
    char* text = nullptr;
    const int length = mkd_document(document, &text);
    if (length > 0 && text != nullptr) html.assign(text, static_cast<size_t>(length));
  }
  mkd_cleanup(document);
  return html;
}

fs::path TMarkdownRenderer::WriteHtmlFile(const std::string& Html) const {
  const fs::path file = FTempDirectory / "md.html";
  std::string bytes = "\xEF\xBB\xBF";
  bytes += Html;
  std::error_code error;
  fs::remove(file, error);  // made anew
  WriteNewFile(file, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  return file;
}

}  // namespace halcyra::ui
