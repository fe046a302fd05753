// A catalog of a whole payment network: 100 000 providers are read, rewritten to the emulator's
// origin and routed in one pass each (a quadratic step would not finish within the time-out).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "tests/support/temp_folder.h"
#include "tools/gateway-emulator/catalog.h"

namespace halcyra::emulator {
namespace {

// With 100000 added, the ids run from 100000 to 199999 and all have six digits.
constexpr size_t kProviders = 100'000;
const std::string kOrigin = "https://127.0.0.1:4433";

// Each provider carries three addresses on the default origin, which makes 300 000 replacements
// for the whole catalog.
std::string ProviderXml(size_t n) {
  const std::string id = std::to_string(100000 + n);
  std::string xml = "<operator id=\"" + id + "\"><name>Оператор " + id +
                    "</name><cid>1</cid><tt_list>2,3</tt_list>"
                    "<fields><field id=\"ACCOUNT\" type=\"number\" min_size=\"6\" max_size=\"12\" required=\"true\">"
                    "<name>Счёт</name><mask></mask><format></format></field></fields><processor>";
  for (const char* kind : {"check", "payment", "status"}) {
    xml += std::string("<request name=\"") + kind + "\"><url>" + kDefaultFileOrigin + "/cgi-bin/pay/" + id + "/" +
           kind + ".cgi</url>";
    // Only check and payment send the account; a status request has no properties.
    if (std::string_view(kind) != "status") xml += "<request_property name=\"ACCOUNT\" value=\"{ACCOUNT}\"/>";
    xml += "</request>";
  }
  return xml + "</processor></operator>\n";
}

// Both files are closed before the function returns, the first by its destructor and the second at
// the end of its statement, so the catalog reads complete files.
void WriteNetworkCatalog(const std::filesystem::path& folder) {
  std::ofstream operators(folder / "ru_operators.xml", std::ios::binary);
  operators << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<operators>\n";
  for (size_t n = 0; n < kProviders; ++n) operators << ProviderXml(n);
  operators << "</operators>\n";
  std::ofstream(folder / "ru_category.xml", std::ios::binary) << "<categories/>\n";
}

TEST(LargeCatalogTest, AHundredThousandProvidersAreReadyWithinTheTimeOut) {
  test::TempFolder folder;
  WriteNetworkCatalog(folder.path());
  // The async policy matters: a deferred task would not start and wait_for would never report
  // ready. The future is declared after the folder, so on a time-out its destructor waits for the
  // thread before the folder is removed.
  auto loading = std::async(std::launch::async, [&] {
    return std::make_unique<Catalog>(folder.path().string(), kDefaultFileOrigin, kOrigin);
  });
  ASSERT_EQ(loading.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  // An exception thrown while loading comes out here.
  const auto catalog = loading.get();
  ASSERT_EQ(catalog->Providers().size(), kProviders);
  EXPECT_EQ(catalog->OperatorsText().find(kDefaultFileOrigin), std::string::npos);
  // The last id is 199999, at the far end of the list.
  const std::string last = std::to_string(100000 + kProviders - 1);
  const auto routes = catalog->Route("/cgi-bin/pay/" + last + "/payment.cgi");
  ASSERT_EQ(routes.size(), 1u);
  // The pointers are compared, so the route must refer to the entry in the catalog's own list, not
  // to a copy.
  EXPECT_EQ(routes[0].provider, catalog->Providers().Find(last));
  EXPECT_EQ(routes[0].kind, RequestKind::payment);
}

// The scan goes on after the inserted text, so replacing x by xx in "xx" gives "xxxx" and ends.
// Matches are taken from the left without overlap: "aaa" becomes "ba". An empty search text
// changes nothing.
TEST(ReplaceAllTest, ReplacesEveryOccurrenceOnce) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } const cases[] = {
      {"a-b-c", "-", "--", "a--b--c"}, {"xx", "x", "xx", "xxxx"},
      {"abc", "", "z", "abc"},         {"", "a", "b", ""},
      {"aaa", "aa", "b", "ba"},        {"origin/x origin", "origin", "o", "o/x o"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << c.text;
}

}  // namespace
}  // namespace halcyra::emulator
