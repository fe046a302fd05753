/*
 * Checks how a renderer unpacks a zipped manual into a temporary folder of its own and turns it
 * into an HTML page, and how packed resources are found in a module's section. The fixture points
 * TMPDIR at a folder belonging to the test, so whatever a renderer leaves behind shows up in one
 * place. Tests build archives in memory, hand them to a renderer and then look at the files on
 * disk. The folder goes away with its renderer, so its files must be read while the renderer is in
 * scope. Text decoding and Markdown conversion are static calls and need no renderer.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "driver/gateway_driver/driver.h"
#include "driver/host/driver_error.h"
#include "driver/manual/markdown_renderer.h"
#include "driver/support/module_resources.h"
#include "tests/support/temp_folder.h"

namespace halcyra::test {
namespace {

namespace fs = std::filesystem;

// A zip archive in memory holding the given entries.
std::vector<uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // Closing the archive drops its reference to the buffer; this extra one keeps the written bytes
  // readable afterwards, and zip_source_free below gives it back.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    // The last argument 0 means libzip neither copies nor frees the content. It reads it only in
    // zip_close, so the caller's strings must live until then; binding by reference avoids
    // pointing into loop copies.
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    // ZIP_FL_ENC_RAW keeps names such as "../x" exactly as a hostile archive carries them.
    zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  }
  // The archive bytes are produced here, so the buffer can be measured and read only after this
  // call.
  zip_close(archive);
  zip_source_open(buffer);
  // The size is found by seeking to the end and asking for the position; the second seek goes back
  // to the start so that the read covers the whole archive.
  zip_source_seek(buffer, 0, SEEK_END);
  const auto size = static_cast<size_t>(zip_source_tell(buffer));
  zip_source_seek(buffer, 0, SEEK_SET);
  std::vector<uint8_t> bytes(size);
  zip_source_read(buffer, bytes.data(), size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

class MarkdownRendererTest : public ::testing::Test {
 protected:
  static std::string ReadFile(const fs::path& file) { return FileText(file); }

  // Lists direct children only, which is enough because each renderer's folder sits directly in
  // tmp_root_. An empty result means that no renderer left anything behind.
  std::vector<fs::path> TempEntries() const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(tmp_root_)) entries.push_back(entry.path());
    return entries;
  }

  TempFolder temp_;
  // Members are initialized in the order they are declared, and this order matters: the path needs
  // temp_, and the folder must exist before TMPDIR names it.
  fs::path tmp_root_ = temp_.path() / "tmp";
  // The value is not read; the member exists so that the folder is created during initialization.
  bool made_ = fs::create_directories(tmp_root_);
  ScopedEnvironment tmp_{"TMPDIR", tmp_root_.string()};
};

TEST_F(MarkdownRendererTest, MakesABracedPrivateFolderAndRemovesItWithEverythingInside) {
  // Declared outside the block so that the path can still be checked after the renderer is
  // destroyed.
  fs::path folder;
  {
    ui::TMarkdownRenderer renderer("help");
    folder = renderer.TempDirectory();
    EXPECT_EQ(folder.parent_path(), tmp_root_);
    const std::string name = folder.filename().string();
    EXPECT_TRUE(name.starts_with("{") && name.ends_with("}")) << name;
    // The mask drops the set-ID and sticky bits, so the comparison is with exactly 0700: full
    // access for the owner and none for group or others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // The second entry sits in a subfolder that has no entry of its own, so unpacking has to
    // create "img" first.
    renderer.ExtractSource(Zip({{"guide.md", "# Заголовок\n"}, {"img/logo.png", "png"}}));
    EXPECT_TRUE(fs::exists(folder / "md.zip"));
    EXPECT_TRUE(fs::exists(folder / "img" / "logo.png"));
    fs::create_directory_symlink("/", folder / "root-link");  // never followed on removal
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(MarkdownRendererTest, EntriesLeadingOutOfTheFolderAreRefused) {
  // The names cover a plain step up, an absolute path, a path that goes down one level and up two,
  // a backslash as separator, a bare parent and a drive prefix. The check therefore cannot rest on
  // the first characters alone.
  for (const char* name : {"../escape.md", "/abs.md", "a/../../escape.md", "..\\escape.md", "..", "C:/x.md"}) {
    SCOPED_TRACE(name);
    ui::TMarkdownRenderer renderer("help");
    try {
      renderer.ExtractSource(Zip({{name, "# x"}}));
      ADD_FAILURE() << "accepted";
    } catch (const DriverError& error) {
      // The message must quote the name as the archive holds it, not a normalized form.
      EXPECT_EQ(std::string(error.what()), std::string("Invalid path in the archive: ") + name);
    }
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "escape.md"));
  EXPECT_FALSE(fs::exists("/abs.md"));
  // "../escape.md" would land in tmp_root_, next to the renderer's folder, so this check catches
  // it as well as a folder left after the exception.
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(MarkdownRendererTest, NamesWithDotsThatStayInsideAreAccepted) {
  ui::TMarkdownRenderer renderer("help");
  // In "a..b.md" the two dots are part of a file name, not a parent component, so a search for
  // ".." anywhere in the text would wrongly refuse it. "dir/./c.png" only has to be accepted
  // without an exception.
  renderer.ExtractSource(Zip({{"a..b.md", "x"}, {"dir/./c.png", "y"}}));
  EXPECT_TRUE(fs::exists(renderer.TempDirectory() / "a..b.md"));
}

struct TextFileCase {
  const char* name;
  // A std::string rather than a C string, because UTF-16 bytes contain zeros.
  std::string bytes;
  std::string text;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes.
void PrintTo(const TextFileCase& c, std::ostream* out) { *out << c.name; }

class TextFileTest : public MarkdownRendererTest, public ::testing::WithParamInterface<TextFileCase> {};

// "# Справка" with a character beyond the basic plane (U+1F4D6) after it.
const std::string kText = "# \xD0\xA1\xD0\xBF\xD1\x80\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0 \xF0\x9F\x93\x96";
// The length is explicit because the literal contains zero bytes: ten characters of two bytes and
// one surrogate pair of four make 24. For U+1F4D6 the pair is D83D DCD6, stored low byte first as
// 3D D8 D6 DC.
const std::string kUtf16Le =
    std::string("#\0 \0\x21\x04\x3F\x04\x40\x04\x30\x04\x32\x04\x3A\x04\x30\x04 \0\x3D\xD8\xD6\xDC", 24);
const std::string kUtf16Be =
    std::string("\0#\0 \x04\x21\x04\x3F\x04\x40\x04\x30\x04\x32\x04\x3A\x04\x30\0 \xD8\x3D\xDC\xD6", 24);

// In the lone surrogate case the letter after the surrogate must survive, so the decoder may not
// consume two units for a broken pair. The literals there are split because "b" and "c" are
// hexadecimal digits and could be taken into the escape before them.
INSTANTIATE_TEST_SUITE_P(Encodings, TextFileTest,
                         ::testing::Values(TextFileCase{"Utf8WithoutMark", kText, kText},
                                           TextFileCase{"Utf8Mark", "\xEF\xBB\xBF" + kText, kText},
                                           TextFileCase{"Utf16LittleEndian", "\xFF\xFE" + kUtf16Le, kText},
                                           TextFileCase{"Utf16BigEndian", "\xFE\xFF" + kUtf16Be, kText},
                                           // A lone surrogate and a trailing odd byte are no text: each is one U+FFFD.
                                           TextFileCase{"Utf16LoneSurrogateAndOddByte",
                                                        std::string("\xFF\xFE"
                                                                    "a\0\x00\xD8"
                                                                    "b\0"
                                                                    "c",
                                                                    9),
                                                        "a\xEF\xBF\xBD"
                                                        "b\xEF\xBF\xBD"},
                                           TextFileCase{"EmptyFile", "", ""}),
                         [](const ::testing::TestParamInfo<TextFileCase>& info) {
                           // GoogleTest builds the test's name from this, so case names must be
                           // unique and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST_P(TextFileTest, ReadsTheByteOrderMarkAndDefaultsToUtf8) {
  const fs::path file = temp_.path() / "t.md";
  // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
  // statement, so the file is complete before it is read.
  std::ofstream(file, std::ios::binary) << GetParam().bytes;
  EXPECT_EQ(ui::TMarkdownRenderer::ReadTextFile(file), GetParam().text);
}

TEST_F(MarkdownRendererTest, ConvertsTheClassicSyntaxOnly) {
  const std::string html = ui::TMarkdownRenderer::ConvertMarkdown(
      "# Заголовок\n\nТекст *важно*, \"кавычки\".\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n![Окно](img/w.png)\n");
  // The bare tag also shows that headings get no id attribute.
  EXPECT_NE(html.find("<h1>Заголовок</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<em>важно</em>"), std::string::npos);
  EXPECT_NE(html.find("\"кавычки\""), std::string::npos);  // no typographic quotes
  EXPECT_EQ(html.find("<table"), std::string::npos);       // no tables
  // The search stops after the alt text, so further attributes or either way of closing the tag
  // are accepted. The relative path must come through unchanged for the image beside the page to
  // be found.
  EXPECT_NE(html.find("<img src=\"img/w.png\" alt=\"Окно\""), std::string::npos);
}

TEST_F(MarkdownRendererTest, FailuresNameTheirCauseAndLeaveNoFolder) {
  EXPECT_FALSE(ui::TMarkdownRenderer::SourceExist(""));
  EXPECT_FALSE(ui::TMarkdownRenderer::SourceExist("nothing"));
  EXPECT_TRUE(ui::TMarkdownRenderer::SourceExist("help"));  // looked up without regard to case
  EXPECT_TRUE(ui::TMarkdownRenderer::SourceExist("HELP"));
  try {
    ui::TMarkdownRenderer::Render("nothing", "Справка", [](const fs::path&, const std::string&) {});
    ADD_FAILURE();
  } catch (const DriverError& error) {
    EXPECT_STREQ(error.what(), "File not found: nothing");
  }
  {
    ui::TMarkdownRenderer renderer("help");
    renderer.ExtractSource(Zip({{"readme.txt", "x"}}));
    // The archive is valid but holds no Markdown file, so the failure comes from the search and
    // not from unpacking.
    EXPECT_THROW(renderer.FindMarkdownFile(), DriverError);
  }
  EXPECT_TRUE(TempEntries().empty());
}

TEST_F(MarkdownRendererTest, TheManualRendersWithItsImagesBesideIt) {
  ui::TMarkdownRenderer renderer("help");
  const fs::path html = renderer.Prepare();
  EXPECT_EQ(html.filename(), "md.html");
  const std::string page = ReadFile(html);
  EXPECT_TRUE(page.starts_with("\xEF\xBB\xBF"));
  // Every picture the manual shows is unpacked beside the page.
  for (size_t at = 0; (at = page.find("<img src=\"", at)) != std::string::npos;) {
    // Skips the ten characters of the searched text, so the path starts here and runs to the next
    // quote.
    at += 10;
    const std::string source = page.substr(at, page.find('"', at) - at);
    EXPECT_TRUE(fs::exists(html.parent_path() / source)) << source;
  }
}

// A reader looks a setting up by the name the settings list shows.
TEST_F(MarkdownRendererTest, TheManualNamesEverySettingAsTheSettingsListShowsIt) {
  ui::TMarkdownRenderer renderer("help");
  const std::string page = ReadFile(renderer.Prepare());
  const auto gatewayDriver = automation::CreateObject<TDriver>();
  for (const TSettingStruct& setting : gatewayDriver->Settings()) {
    // Searching with the tags around it makes the whole name match: a longer bold phrase that
    // merely contains it does not count.
    EXPECT_NE(page.find("<strong>" + setting.Name + "</strong>"), std::string::npos) << setting.Name;
  }
  // Help comes by F1: the window has no help button to point at.
  EXPECT_EQ(page.find("«?»"), std::string::npos);
}

TEST(ModuleResourceTest, FindsEntriesAcrossPaddingAndRefusesMalformedSections) {
  // Builds one entry: the mark "HRS1", a one-byte name length, a zero byte, the data size in four
  // bytes with the lowest first, then name and data. For "HELP" and "zip" that is 4+1+1+4+4+3 = 17
  // bytes. Names must stay below 256 characters.
  const auto entry = [](std::string name, std::string data) {
    std::string bytes = "HRS1";
    bytes += static_cast<char>(name.size());
    bytes += '\0';
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    return bytes + name + data;
  };
  const auto find = [](const std::string& section, const char* name) {
    const auto found =
        FindResourceInSection(std::span(reinterpret_cast<const uint8_t*>(section.data()), section.size()), name);
    return found ? std::optional<std::string>(std::string(found->begin(), found->end())) : std::nullopt;
  };
  // The first entry ends at 17 and five zeros follow, so the second starts at offset 22. It can be
  // found only by skipping padding of any length, not by rounding to an alignment.
  const std::string two = entry("HELP", "zip") + std::string(5, '\0') + entry("logo", "png");
  EXPECT_EQ(find(two, "help"), "zip");
  EXPECT_EQ(find(two, "LOGO"), "png");
  EXPECT_EQ(find(two, "other"), std::nullopt);
  std::string truncated = entry("HELP", "zip");
  // The header still promises three data bytes but two remain; the entry must be refused rather
  // than read past the end.
  truncated.pop_back();
  EXPECT_EQ(find(truncated, "HELP"), std::nullopt);
  // Five bytes: the section ends inside the header, before the sizes are complete.
  EXPECT_EQ(find("HRS1\x04", "HELP"), std::nullopt);
  EXPECT_EQ(find("XRS1" + entry("HELP", "zip").substr(4), "HELP"), std::nullopt);
  EXPECT_EQ(ReadModuleResource("/nonexistent", "HELP"), std::nullopt);
}

}  // namespace
}  // namespace halcyra::test
