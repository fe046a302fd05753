// Catalog download from the HTTPS catalog host (plain HTTP only when asked for), the access
// filter and loading.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "driver/log/logger.h"

#include "driver/catalog/service_providers.h"
#include "tests/gateway/gateway_fixture.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/case_name.h"

namespace halcyra::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Provider "A" is number 5; "B" is number 0 but also 2; "C" is number 3.
constexpr const char* kPublishedCatalog = R"(<?xml version="1.0" encoding="UTF-8"?>
<operators>
  <operator id="A"><cid>5</cid><name>Интернет Плюс</name></operator>
  <operator id="B"><cid>0</cid><tt_list>2</tt_list><name>ТВ Город</name></operator>
  <operator id="C"><cid>3</cid><name>Газ Сервис</name></operator>
</operators>
)";

// A progress display that draws nothing and records what the download reports, so a test can check
// sizes, steps and pumping after the load has returned.
class RecordingProgress : public IDownloadProgress {
 public:
  int64_t Min() const override { return 0; }
  // Keeps each announced size in order, which gives one entry for each file downloaded.
  void SetMax(int64_t maximum) override { maxima.push_back(maximum); }
  // Pumps before the first SetMax came while the download waited for its answer.
  void SetPosition(int64_t value) override { position = value; }
  // Adds to the position the way a real progress bar would, and remembers the largest single step
  // so that the chunk limit can be checked afterwards.
  void StepBy(int64_t delta) override {
    position += delta;
    largest_step = std::max(largest_step, delta);
  }
  // A pump counts as waiting while no size has been announced. Once the first file has announced
  // its size the list is no longer empty, so waits for a later file are not counted.
  void ProcessMessages() override {
    ++pumps;
    if (maxima.empty()) ++pumps_while_waiting;
  }

  std::vector<int64_t> maxima;
  // Starts at -1, not 0, so a download that steps without first setting the position ends one
  // short of the file's size.
  int64_t position = -1;
  int64_t largest_step = 0;
  int pumps = 0;
  int pumps_while_waiting = 0;
};

// The base log's warnings, as the module's logger hands them to its writers.
class WarningRecorder : public TBaseLogWriter {
 public:
  WarningRecorder() : TBaseLogWriter(llWarning) {}
  void Write(const std::string& message) override { lines.push_back(message); }
  std::vector<std::string> lines;
};

// The handler keeps its own copy of the body because it runs when a request arrives, which can be
// after the caller's string is gone.
void ServeFile(LoopbackServer& host, const std::string& path, const std::string& body) {
  host.On(path, [body](const SeenRequest&, httplib::Response& response) { response.set_content(body, "text/xml"); });
}

// Identifiers come in the list's own order, so comparing them checks the order of the providers as
// well as which were kept.
std::vector<std::string> ProviderIds(const TServiceProviders& providers) {
  std::vector<std::string> ids;
  for (size_t i = 0; i < providers.Count(); ++i) ids.push_back(providers[i].FId);
  return ids;
}

// The tests set the point's access string on the gateway, put answers on the catalog host or files
// in the data folder, and call LoadProviders. Its first argument asks for a refresh; the second is
// an optional progress display. They then compare the result and its description, the list in
// memory, the file on disk and the requests the catalog host saw.
class CatalogTest : public GatewayTest {
 protected:
  // The access string reaches the device in the gateway's point information, so that answer has to
  // be in place before the device is enabled.
  void EnableWithAccess(const std::string& access) {
    Gateway().On(kPointInfoPath, Answer(PointInfoLines(access)));
    EnableDevice();
  }
  // Sets answers and downloads nothing. A later answer for the same path takes the place of this
  // one, which several tests use to spoil or delay the list, so they must call this first.
  void Publish() {
    ServeFile(CatalogHost(), kProviderListPath, kPublishedCatalog);
    ServeFile(CatalogHost(), kCategoryPath, TestCategoryTree());
  }
  // Paths come in the order of arrival with repeats kept, so a comparison also shows the download
  // order and any extra request.
  std::vector<std::string> CatalogHostPaths() {
    std::vector<std::string> paths;
    for (const SeenRequest& request : CatalogHost().Seen()) paths.push_back(request.path);
    return paths;
  }
  std::string CatalogFile() { return DataFolder() + "operators.xml"; }
};

TEST_F(CatalogTest, AnUpdateDownloadsBothFilesAndKeepsTheAllowedProviders) {
  EnableWithAccess("01001");
  Publish();
  RecordingProgress progress;
  ASSERT_TRUE(device->LoadProviders(true, &progress)) << device->LastResultDescription();
  // Character n of the access string, counted from 1, allows provider number n. "01001" allows 2
  // and 5: "A" is 5, "B" is 0 but lists 2, and "C" is 3, where the string has 0, so it is dropped.
  EXPECT_THAT(ProviderIds(device->ServiceProviders()), ElementsAre("A", "B"));
  EXPECT_THAT(CatalogHostPaths(), ElementsAre(kProviderListPath, kCategoryPath));
  for (const SeenRequest& request : CatalogHost().Seen()) {
    EXPECT_EQ(request.headers.at("user-agent"), "Velko Halcyra Driver");
  }
  // Must stop the test on a wrong count, because the next line reads the first group.
  ASSERT_EQ(device->ProvidersGroups().FItems.size(), 2u);
  EXPECT_EQ(device->ProvidersGroups().FItems[0].FName, "Мобильная связь");
  // The filtered list is what the file holds now.
  TServiceProviders saved;
  saved.LoadFromFile(CatalogFile());
  EXPECT_THAT(ProviderIds(saved), ElementsAre("A", "B"));
  // The progress display followed both files in chunks of at most 1024 bytes.
  EXPECT_THAT(progress.maxima, ElementsAre(std::string(kPublishedCatalog).size(), TestCategoryTree().size()));
  // The position ends at the size of the tree alone, not at the sum of both files, so it was set
  // back when the second download began.
  EXPECT_EQ(progress.position, static_cast<int64_t>(TestCategoryTree().size()));
  EXPECT_LE(progress.largest_step, 1024);
  EXPECT_GE(progress.pumps, 2);
}

// An access string, and the identifiers expected to remain from the published catalog, in catalog
// order.
struct AccessCase {
  const char* access;
  std::vector<std::string> kept;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const AccessCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.access)); }

class AccessTest : public CatalogTest, public ::testing::WithParamInterface<AccessCase> {};

// Runs a full refresh for each access string, as the filter is applied to a downloaded list.
TEST_P(AccessTest, KeepsProvidersByNumberOrByList) {
  EnableWithAccess(GetParam().access);
  Publish();
  ASSERT_TRUE(device->LoadProviders(true, nullptr)) << device->LastResultDescription();
  EXPECT_EQ(ProviderIds(device->ServiceProviders()), GetParam().kept);
}

// "00001" reaches number 5 and keeps "A", while "0000" ends before it. "01" keeps "B" through its
// list, its own number 0 having no place in the string. "00102" keeps "C" for the 1 in third place
// but not "A", whose fifth character is 2: a character other than 1 does not allow. An empty
// string keeps nobody.
INSTANTIATE_TEST_SUITE_P(AccessStrings, AccessTest,
                         ::testing::Values(AccessCase{"00001", {"A"}}, AccessCase{"0000", {}}, AccessCase{"01", {"B"}},
                                           AccessCase{"", {}}, AccessCase{"00102", {"C"}},
                                           AccessCase{"11111", {"A", "B", "C"}}));

// Access "0" would drop all three providers if the filter ran, so finding them all shows that a
// file already on disk is taken as it stands.
TEST_F(CatalogTest, APresentCatalogIsLoadedWithoutDownloadOrFilter) {
  EnableWithAccess("0");
  WriteFile(CatalogFile(), kPublishedCatalog);
  WriteFile(DataFolder() + "category.xml", TestCategoryTree());
  ASSERT_TRUE(device->LoadProviders(false, nullptr)) << device->LastResultDescription();
  EXPECT_THAT(ProviderIds(device->ServiceProviders()), ElementsAre("A", "B", "C"));
  EXPECT_TRUE(CatalogHost().Seen().empty());
}

// No refresh is asked for, but with no list on disk the load fetches both files as a refresh
// would.
TEST_F(CatalogTest, WithoutACatalogFileTheLoadDownloads) {
  EnableWithAccess("11111");
  Publish();
  ASSERT_TRUE(device->LoadProviders(false, nullptr)) << device->LastResultDescription();
  EXPECT_EQ(CatalogHost().Seen().size(), 2u);
}

// Test mode must be set before the device is enabled, because it moves the point information
// request to the demo path, the one answered here. The provider list is published too, so its
// absence from the requests shows that the driver chose the shipped file and did not merely fail
// to reach the host.
TEST_F(CatalogTest, TestModeTakesTheShippedListAndStillDownloadsTheTree) {
  Gateway().On(kDemoPointInfoPath, Answer(PointInfoLines("11")));
  device->SetTestMode(true);
  EnableDevice();
  Publish();
  ASSERT_TRUE(device->LoadProviders(true, nullptr)) << device->LastResultDescription();
  TServiceProviders shipped;
  shipped.LoadFromFile(DriverFolder() + "operators_test.xml");
  ASSERT_EQ(device->ServiceProviders().Count(), shipped.Count());
  // Compares whole entries with the shipped file read directly, so a list that was filtered or
  // altered on the way would differ.
  for (size_t i = 0; i < shipped.Count(); ++i) EXPECT_EQ(device->ServiceProviders()[i], shipped[i]);
  EXPECT_THAT(CatalogHostPaths(), ElementsAre(kCategoryPath));
}

// A refresh that fails keeps the last good catalog on disk and in memory.
struct BrokenCase {
  // A way for the provider list request to go wrong. The expected text is just a beginning, since
  // what follows may hold an address with a port that changes from run to run.
  const char* name;
  std::function<void(httplib::Response&)> answer;
  std::string text_start;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenDownloadTest : public CatalogTest, public ::testing::WithParamInterface<BrokenCase> {};

// A good refresh comes first so that there is something to lose. The list's answer is then
// replaced by the broken one, and the second refresh must fail while the file's bytes and the
// three loaded providers stay as they were.
TEST_P(BrokenDownloadTest, FailsAndKeepsTheLastGoodCatalog) {
  EnableWithAccess("11111");
  Publish();
  ASSERT_TRUE(device->LoadProviders(true, nullptr));
  std::string good = ReadFile(CatalogFile());
  // A local copy for the server's handler to capture, as the handler can run for later requests.
  auto answer = GetParam().answer;
  CatalogHost().On(kProviderListPath, [answer](const SeenRequest&, httplib::Response& response) { answer(response); });
  EXPECT_FALSE(device->LoadProviders(true, nullptr));
  EXPECT_THAT(device->LastResultDescription(), StartsWith(GetParam().text_start));
  EXPECT_EQ(ReadFile(CatalogFile()), good);
  EXPECT_EQ(device->ServiceProviders().Count(), 3u);
  // No temporary file is left behind.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
    // The dot at the end of the prefix leaves out operators.xml itself and matches names that
    // extend it.
    files += entry.path().filename().string().starts_with("operators.xml.") ? 1 : 0;
  }
  EXPECT_EQ(files, 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, BrokenDownloadTest,
                         ::testing::Values(BrokenCase{"WithoutContentLength",
                                                      [](auto& r) {
                                                        // A chunked answer carries no Content-Length. The
                                                        // body arrives whole, so the failure comes from the
                                                        // missing header alone.
                                                        r.set_chunked_content_provider(
                                                            "text/xml", [](size_t offset, httplib::DataSink& sink) {
                                                              // The first call, at offset 0, writes the 12 bytes
                                                              // of the element; the next finds the offset moved on
                                                              // and ends the body.
                                                              if (offset == 0)
                                                                sink.write("<operators/>", 12);
                                                              else
                                                                sink.done();
                                                              return true;
                                                            });
                                                      },
                                                      "System Error.  Code: 12150.\r\nЗапрошенный заголовок не найден"},
                                           BrokenCase{"NotFound",
                                                      [](auto& r) {
                                                        r.status = 404;
                                                        r.set_content("<html>Not Found</html>", "text/html");
                                                      },
                                                      "Ошибка загрузки https://"},
                                           BrokenCase{"CutShort",
                                                      [](auto& r) {
                                                        // The answer declares 5000 bytes but sends 100: the
                                                        // second call comes with a non-zero offset and
                                                        // returns false, which breaks off the transfer.
                                                        r.set_content_provider(
                                                            5000, "text/xml",
                                                            [](size_t offset, size_t, httplib::DataSink& sink) {
                                                              if (offset == 0) sink.write(kPublishedCatalog, 100);
                                                              return offset == 0;
                                                            });
                                                      },
                                                      "System Error.  Code: 18."}),
                         halcyra::test::ByCaseName());

// The page arrives with a success status and its full length, so the transfer itself succeeds. The
// html element is never closed, so it is the XML parser that rejects it.
TEST_F(CatalogTest, AnErrorPageServedAsTheCatalogFailsTheLoad) {
  EnableWithAccess("11111");
  ServeFile(CatalogHost(), kProviderListPath, "<html><body>Сервис недоступен</body>");
  ServeFile(CatalogHost(), kCategoryPath, TestCategoryTree());
  EXPECT_FALSE(device->LoadProviders(true, nullptr));
  EXPECT_EQ(device->LastResultDescription(), "Неверная структура XML документа");
}

// The catalog is fetched over HTTPS through the exchange's trust store: a host whose
// certificate is not trusted, or one that speaks plain HTTP, gets no catalog from the driver.
TEST_F(CatalogTest, AnUntrustedOrPlainCatalogHostIsRefused) {
  EnableWithAccess("11111");
  // The certificate is made for the address the driver connects to, so the refusal is about trust
  // in its issuer and not about a wrong host name.
  const auto impostor_identity = emulator::TlsIdentity::MakeSelfSigned("127.0.0.1");
  LoopbackServer impostor(impostor_identity.certificate.get(), impostor_identity.key.get());
  // Without a certificate and key the server speaks plain HTTP.
  LoopbackServer plain(nullptr, nullptr);
  for (LoopbackServer* host : {&impostor, &plain}) {
    ServeFile(*host, kProviderListPath, kPublishedCatalog);
    ServeFile(*host, kCategoryPath, TestCategoryTree());
    // The variable lasts for one turn of the loop, so each host is tried by itself.
    ScopedEnvironment elsewhere("HALCYRA_CATALOG_HOST", host->HostPort());
    EXPECT_FALSE(device->LoadProviders(true, nullptr)) << host->HostPort();
    EXPECT_THAT(device->LastResultDescription(), StartsWith("System Error.  Code: "));
    // The connection fails before a request is sent, so even the path asked for does not reach the
    // host.
    EXPECT_TRUE(host->Seen().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(CatalogFile()));
}

// Both variables are needed: one names the plain server, the other allows HTTP. The same kind of
// server without the second variable is refused in the test above.
TEST_F(CatalogTest, PlainHttpOnlyWhenAskedForAndWithAWarningAtEachDownload) {
  EnableWithAccess("11111");
  LoopbackServer plain(nullptr, nullptr);
  ServeFile(plain, kProviderListPath, kPublishedCatalog);
  ServeFile(plain, kCategoryPath, TestCategoryTree());
  ScopedEnvironment elsewhere("HALCYRA_CATALOG_HOST", plain.HostPort());
  ScopedEnvironment asked("HALCYRA_CATALOG_PLAIN_HTTP", "1");
  auto warnings = std::make_shared<WarningRecorder>();
  TBaseLogger::Singleton()->AddWriter(warnings);
  // The recorder goes with the logger, whatever the test's outcome.
  struct LoggerRelease {
    // A destructor does this because a failed ASSERT returns from the test at once and would skip
    // a call at its end.
    ~LoggerRelease() { TBaseLogger::FreeSingleton(); }
  } release;
  ASSERT_TRUE(device->LoadProviders(true, nullptr)) << device->LastResultDescription();
  EXPECT_EQ(plain.Seen().size(), 2u);
  // Two files are downloaded, so two warnings are due. The count is asserted because the first
  // line is read below.
  ASSERT_EQ(warnings->lines.size(), 2u);
  for (const std::string& line : warnings->lines) EXPECT_THAT(line, HasSubstr("HALCYRA_CATALOG_PLAIN_HTTP"));
  EXPECT_THAT(warnings->lines[0], HasSubstr("http://" + plain.HostPort() + kProviderListPath));
}

// A catalog that declares 100 MB and drips ten bytes a second; the limits are set small through
// their variables so the test stays short.
struct DripCase {
  // The limits to set before the load, and the name of the variable that the error text must
  // mention.
  const char* name;
  std::vector<std::pair<const char*, const char*>> variables;
  const char* text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const DripCase& c, std::ostream* os) { *os << c.name; }

class DrippedCatalogTest : public CatalogTest, public ::testing::WithParamInterface<DripCase> {};

// One byte every 100 ms makes ten bytes a second, at which the declared 100,000,000 bytes would
// take some 115 days. The load can end in reasonable time only through one of the limits.
TEST_P(DrippedCatalogTest, EndsAndKeepsNoFile) {
  EnableWithAccess("11111");
  CatalogHost().On(kProviderListPath, [](const SeenRequest&, httplib::Response& response) {
    response.set_content_provider(100'000'000, "text/xml", [](size_t, size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // The result of the write is passed on, so the server stops producing bytes once the client
      // has closed the connection.
      return sink.write("<", 1);
    });
  });
  // The settings are kept in a vector of the test's own scope, so they hold during the load and go
  // when the test ends.
  std::vector<std::unique_ptr<ScopedEnvironment>> set;
  for (auto [name, value] : GetParam().variables) set.push_back(std::make_unique<ScopedEnvironment>(name, value));
  EXPECT_FALSE(device->LoadProviders(true, nullptr));
  // Both limits end with the same code, so the variable named in the text is what tells which of
  // them stopped the download.
  EXPECT_THAT(device->LastResultDescription(), StartsWith("System Error.  Code: 28.\r\n"));
  EXPECT_THAT(device->LastResultDescription(), HasSubstr(GetParam().text));
  EXPECT_FALSE(std::filesystem::exists(CatalogFile()));
}

// Ten bytes a second is below the minimum of 100, so the first case ends for its speed. The second
// lowers the minimum to 1, which the drip meets, leaving the limit on the total time to end it.
INSTANTIATE_TEST_SUITE_P(Limits, DrippedCatalogTest,
                         ::testing::Values(DripCase{"TooSlow",
                                                    {{"HALCYRA_HTTP_MIN_SPEED", "100"},
                                                     {"HALCYRA_HTTP_RECEIVE_TIMEOUT", "1"}},
                                                    "HALCYRA_HTTP_MIN_SPEED"},
                                           DripCase{"PastTheDeadline",
                                                    {{"HALCYRA_HTTP_MIN_SPEED", "1"},
                                                     {"HALCYRA_HTTP_CONNECT_TIMEOUT", "1"},
                                                     {"HALCYRA_CATALOG_TOTAL_TIMEOUT", "1"}},
                                                    "HALCYRA_CATALOG_TOTAL_TIMEOUT"}),
                         halcyra::test::ByCaseName());

// The settings window stays responsive while the catalog host thinks, not only between chunks.
TEST_F(CatalogTest, TheProgressDisplayIsPumpedWhileTheHostThinks) {
  EnableWithAccess("11111");
  Publish();
  // Replaces the list's answer with a delayed one, so it has to follow Publish. The body is the
  // usual catalog, and the load must still succeed after the wait.
  CatalogHost().On(kProviderListPath, [](const SeenRequest&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    response.set_content(kPublishedCatalog, "text/xml");
  });
  RecordingProgress progress;
  ASSERT_TRUE(device->LoadProviders(true, &progress)) << device->LastResultDescription();
  EXPECT_GE(progress.pumps_while_waiting, 1);
}

// The variable sends the driver to port 1 of the loopback address, where no server of the test
// listens, so the connection itself fails.
TEST_F(CatalogTest, AnUnreachableCatalogHostFailsWithTheSystemText) {
  EnableWithAccess("11111");
  ScopedEnvironment nowhere("HALCYRA_CATALOG_HOST", "127.0.0.1:1");
  EXPECT_FALSE(device->LoadProviders(true, nullptr));
  EXPECT_THAT(device->LastResultDescription(), StartsWith("System Error.  Code: 7.\r\n"));
}

// Opening the catalog's name for writing would follow the link and overwrite victim.txt. The
// refresh must put a regular file at that name and leave the link's target as it was.
TEST_F(CatalogTest, ALinkPlantedAtTheCatalogIsReplacedNotWrittenThrough) {
  EnableWithAccess("11111");
  Publish();
  std::string victim = DataFolder() + "victim.txt";
  WriteFile(victim, "untouched");
  std::filesystem::create_symlink(victim, CatalogFile());
  ASSERT_TRUE(device->LoadProviders(true, nullptr)) << device->LastResultDescription();
  EXPECT_EQ(ReadFile(victim), "untouched");
  EXPECT_FALSE(std::filesystem::is_symlink(CatalogFile()));
}

// The catalog decides where a payment goes. Another local user edited operators.xml in place
// and the next sale paid her number; a FIFO planted there held the host in open() for ever, a
// link to /dev/zero read until memory ran out. Such a file is not used: the load fails naming
// it, and nothing is downloaded over it.
struct SpoiledCatalogCase {
  // One way to spoil one of the two files in the data folder, and the refusal the load must give
  // for it.
  const char* name;
  const char* file;
  // Giving a file to another account takes root, so such a case is skipped for anyone else.
  bool needsRoot;
  // Spoils the file (or, with a null function, a FIFO takes its place).
  void (*spoil)(const std::string& file, const std::string& folder);
  const char* text;  // '%' stands for the file's path
  friend void PrintTo(const SpoiledCatalogCase& c, std::ostream* out) { *out << c.name; }
};

class SpoiledCatalogTest : public CatalogTest, public ::testing::WithParamInterface<SpoiledCatalogCase> {};

TEST_P(SpoiledCatalogTest, IsNotUsedAndTheLoadSaysWhy) {
  const SpoiledCatalogCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another account";
  EnableWithAccess("11111");
  // Both files start out valid, so what the case does to one of them is the sole reason for the
  // load to fail.
  WriteFile(CatalogFile(), kPublishedCatalog);
  WriteFile(DataFolder() + "category.xml", TestCategoryTree());
  const std::string file = DataFolder() + c.file;
  std::string folder = DataFolder();
  // The data folder's path ends with a slash, which is dropped for the spoiling function.
  folder.pop_back();
  // Filled just for the FIFO cases, and declared out here so that the watch lasts through the
  // load.
  std::optional<FifoWatch> fifo;
  if (c.spoil != nullptr) {
    c.spoil(file, folder);
  } else {
    // The regular file written above has to go first, since a FIFO cannot be made at a name
    // already taken.
    std::filesystem::remove(file);
    fifo.emplace(file);
  }
  EXPECT_FALSE(device->LoadProviders(false, nullptr));
  std::string expected = c.text;
  // Each expected text must contain a '%': without one, find returns npos and replace throws.
  expected.replace(expected.find('%'), 1, file);
  EXPECT_EQ(device->LastResultDescription(), expected);
  if (fifo) {
    EXPECT_FALSE(fifo->Freed());
  }
  // A refused file is not treated like an absent one, for which the same call would download a new
  // catalog.
  EXPECT_TRUE(CatalogHost().Seen().empty());
}

// Mode 0666 lets the group and others write; 0662 gives others the right to write but not to read,
// which is enough for a refusal. The owner change passes -1 to leave the group alone. A null
// function selects the FIFO, and both files are tried with it because each is opened separately.
INSTANTIATE_TEST_SUITE_P(
    CatalogFiles, SpoiledCatalogTest,
    ::testing::Values(
        SpoiledCatalogCase{"CatalogWritableByOthers", "operators.xml", false,
                           [](const std::string& f, const std::string&) { ::chmod(f.c_str(), 0666); },
                           "Файл % доступен для изменения другим пользователям"},
        SpoiledCatalogCase{"CategoryTreeWritableByOthers", "category.xml", false,
                           [](const std::string& f, const std::string&) { ::chmod(f.c_str(), 0662); },
                           "Файл % доступен для изменения другим пользователям"},
        SpoiledCatalogCase{"CatalogOfAnotherUser", "operators.xml", true,
                           [](const std::string& f, const std::string&) { (void)::chown(f.c_str(), 4242421, -1); },
                           "Файл % принадлежит пользователю, которому драйвер не доверяет"},
        SpoiledCatalogCase{"CatalogIsALinkToDevZero", "operators.xml", false,
                           [](const std::string& f, const std::string&) {
                             std::filesystem::remove(f);
                             std::filesystem::create_symlink("/dev/zero", f);
                           },
                           "Файл % не является обычным файлом"},
        SpoiledCatalogCase{"CatalogIsAFifo", "operators.xml", false, nullptr, "Файл % не является обычным файлом"},
        SpoiledCatalogCase{"CategoryTreeIsAFifo", "category.xml", false, nullptr, "Файл % не является обычным файлом"}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra::test
