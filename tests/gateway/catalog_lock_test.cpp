// Several hosts of one machine refresh the catalog of their shared data folder at once: each
// process must load a complete, filtered catalog every time, never one another is replacing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/catalog/service_providers.h"
#include "driver/support/file_status.h"
#include "tests/gateway/gateway_fixture.h"

namespace halcyra::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Every load waits for the one before it, and under the address sanitizer each costs several
// times as much: the full race outlasts the test's time-out there. Fewer hosts and rounds still
// overlap refreshes; the unsanitized build runs the full one.
constexpr int kProcesses = 3;
constexpr int kRounds = 3;
#else
constexpr int kProcesses = 6;
constexpr int kRounds = 8;
#endif

// "A" (number 2) and "B" (number 5) are allowed for the access string 01001; the padding
// providers (number 3) are not, so an unfiltered file shows at once, and they make the file long
// enough that its replacement takes a while.
std::string PublishedCatalog() {
  std::string text = "<operators>\n  <operator id=\"A\"><cid>2</cid><name>Интернет Плюс</name></operator>\n";
  for (int i = 0; i < 3000; ++i) {
    text += "  <operator id=\"P" + std::to_string(i) + "\"><cid>3</cid><name>Провайдер " + std::to_string(i) +
            "</name></operator>\n";
  }
  return text + "  <operator id=\"B\"><cid>5</cid><name>ТВ Город</name></operator>\n</operators>\n";
}

bool HoldsTheFilteredList(const TServiceProviders& providers) {
  return providers.Count() == 2 && providers[0].FId == "A" && providers[1].FId == "B";
}

// A child's rounds: a refresh as a host with "UpdateProviders" switches on, then a load of what
// is on disk as one without. The exit status names the first failure.
int RefreshRounds(TDevice& device) {
  for (int round = 0; round < kRounds; ++round) {
    if (!device.LoadProviders(true, nullptr)) return 1;
    if (!HoldsTheFilteredList(device.ServiceProviders())) return 2;
    if (!device.LoadProviders(false, nullptr)) return 3;
    if (!HoldsTheFilteredList(device.ServiceProviders())) return 4;
  }
  return 0;
}

class CatalogLockTest : public GatewayTest {};

TEST_F(CatalogLockTest, HostsSharingTheDataFolderEachLoadACompleteFilteredCatalog) {
  Gateway().On(kPointInfoPath, Answer(PointInfoLines("01001")));
  EnableDevice();
  const std::string catalog = PublishedCatalog();
  CatalogHost().On(kProviderListPath, [catalog](const SeenRequest&, httplib::Response& response) {
    response.set_content(catalog, "text/xml");
  });
  const std::string tree = TestCategoryTree();
  CatalogHost().On(kCategoryPath,
                   [tree](const SeenRequest&, httplib::Response& response) { response.set_content(tree, "text/xml"); });

  // Each child takes its copy of the switched-on client; the servers go on in this process.
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 9;
      try {
        status = RefreshRounds(*device);
      } catch (...) {}
      _exit(status);
    }
    children.push_back(pid);
  }
  std::vector<int> statuses;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  EXPECT_THAT(statuses, ::testing::Each(0)) << "1/3: a load failed, 2/4: it held an unfiltered list";
  TServiceProviders saved;
  saved.LoadFromFile(DataFolder() + "operators.xml");
  EXPECT_TRUE(HoldsTheFilteredList(saved));
}

// Something planted at the lock's name stops the step before anything is downloaded or read.
TEST_F(CatalogLockTest, AnUnusableLockFileFailsTheLoadNamingIt) {
  Gateway().On(kPointInfoPath, Answer(PointInfoLines("01001")));
  EnableDevice();
  const std::string lock = DataFolder() + "catalog.lock";
  std::filesystem::create_directory(lock);
  EXPECT_FALSE(device->LoadProviders(true, nullptr));
  EXPECT_EQ(device->LastResultDescription(),
            "Не удалось открыть файл блокировки каталога «" + lock + "»: " + SystemErrorText(EISDIR));
  EXPECT_TRUE(CatalogHost().Seen().empty());
}

}  // namespace
}  // namespace halcyra::test
