// What a catalog file costs on the heap, counted rather than timed (tests/support/alloc_meter.h
// counts operator new and pugixml): a file over the node bound is refused at the cost of its
// bytes, one over the provider or field limits at the cost of its document model, and one within
// them costs a small multiple of its bytes at loading and as the host's groups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/group_item.h"
#include "driver/catalog/service_providers.h"
#include "driver/catalog/xml_file.h"
#include "driver/gateway_driver/service_groups.h"
#include "tests/catalog/catalog_files.h"
#include "tests/catalog/rich_catalog.h"
#include "tests/support/alloc_meter.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

using test::AllocMeter;
using ::testing::HasSubstr;
using testing::TempFolder;

// The heap a call adds at its peak, above what was held before it.
size_t PeakHeapOf(const std::function<void()>& call) {
  AllocMeter::Start();
  call();
  AllocMeter::Stop();
  return AllocMeter::peak;
}

// A flat category tree: provider references straight under the root, `nodes` counted as the
// bound counts them (a tag and its attribute each).
std::string FlatCategory(size_t nodes) {
  std::string text = "<categories>\n";
  for (size_t i = 1; 2 * i < nodes; ++i) text += "<operator id=\"" + std::to_string(i) + "\"/>\n";
  return text + "</categories>\n";
}

// A provider list whose root carries nothing but attributes: cheap to write, costly to model.
std::string AttributeFlood(size_t nodes) {
  std::string text = "<operators";
  for (size_t i = 0; i < nodes; ++i) text += " a" + std::to_string(i) + "=\"\"";
  return text + "/>";
}

// Providers, or fields of one provider, of the shortest elements there are.
std::string TinyProviders(size_t count) {
  std::string text = "<operators>";
  for (size_t i = 0; i < count; ++i) text += "<o/>";
  return text + "</operators>";
}

std::string TinyFields(size_t count) {
  std::string text = "<operators><o><fields>";
  for (size_t i = 0; i < count; ++i) text += "<f/>";
  return text + "</fields></o></operators>";
}

void LoadCategory(const std::string& file) {
  TGroupItem root;
  root.LoadFromFile(file);
}

void LoadProviderList(const std::string& file) {
  TServiceProviders providers;
  providers.LoadFromFile(file);
}

struct OversizeCase {
  const char* name;
  std::function<std::string()> bytes;
  std::function<void(const std::string&)> load;
  std::string moreThan;  // the end of the error text
  // Peak heap over file size: a file over the node bound is not parsed at all; one over a model
  // limit costs its document model only.
  double maxMultiple;
};

std::ostream& operator<<(std::ostream& out, const OversizeCase& c) { return out << c.name; }

class CatalogOverItsLimits : public ::testing::TestWithParam<OversizeCase> {
 protected:
  static void SetUpTestSuite() { AllocMeter::Install(); }
};

INSTANTIATE_TEST_SUITE_P(
    Files, CatalogOverItsLimits,
    ::testing::Values(OversizeCase{"FlatCategory", [] { return FlatCategory(kMaxCategoryNodes + 4); }, LoadCategory,
                                   "больше 200000 узлов XML", 1.5},
                      OversizeCase{"ProviderListOfAttributes", [] { return AttributeFlood(kMaxCatalogNodes + 1); },
                                   LoadProviderList, "больше " + std::to_string(kMaxCatalogNodes) + " узлов XML", 1.5},
                      OversizeCase{"TinyProviders", [] { return TinyProviders(kMaxProviders + 1); }, LoadProviderList,
                                   "больше " + std::to_string(kMaxProviders) + " операторов", 20},
                      OversizeCase{"TinyFields", [] { return TinyFields(kMaxFields + 1); }, LoadProviderList,
                                   "больше " + std::to_string(kMaxFields) + " полей", 20}),
    halcyra::test::ByCaseName());

TEST_P(CatalogOverItsLimits, IsRefusedNamingTheFileBeforeItsModelIsBuilt) {
  TempFolder folder;
  const std::string bytes = GetParam().bytes();
  const std::string file = folder.Write("catalog.xml", bytes);
  std::string error;
  const size_t peak = PeakHeapOf([&] {
    try {
      GetParam().load(file);
    } catch (const CatalogTooLargeError& e) {
      error = e.what();
    }
  });
  EXPECT_EQ(error, "Файл каталога «" + file + "» слишком велик: в нём " + GetParam().moreThan);
  EXPECT_LE(static_cast<double>(peak), GetParam().maxMultiple * static_cast<double>(bytes.size()))
      << "peak heap " << peak << " for " << bytes.size() << " bytes";
}

class CatalogWithinItsLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AllocMeter::Install(); }
};

// The smallest nodes a category can have, as many as the bound lets through: the document model
// and the tree cost a fixed size per node, which the bound keeps to a small multiple of the file.
TEST_F(CatalogWithinItsLimits, FlatCategoryCostsASmallMultipleOfItsBytes) {
  TempFolder folder;
  const std::string bytes = FlatCategory(kMaxCategoryNodes);
  const std::string file = folder.Write("category.xml", bytes);
  TGroupItem root;
  const size_t loading = PeakHeapOf([&] { root.LoadFromFile(file); });
  ASSERT_EQ(root.FItems.size(), kMaxCategoryNodes / 2 - 1);
  EXPECT_LE(loading, 11 * bytes.size()) << "loading: peak heap " << loading << " for " << bytes.size() << " bytes";

  automation::Variant groups;
  const size_t value = PeakHeapOf([&] { groups = ServiceGroupsValue(root.FItems); });
  ASSERT_TRUE(groups.IsArray());
  EXPECT_EQ(groups.AsArray().Count(2), root.FItems.size());
  EXPECT_LE(value, 12 * bytes.size()) << "host value: peak heap " << value << " for " << bytes.size() << " bytes";
}

// As many plain providers as the index is built for: each with a field and a check request.
TEST_F(CatalogWithinItsLimits, AHundredThousandProvidersLoadAndAreFoundById) {
  constexpr size_t kCount = 100'000;
  std::string text = "<operators>";
  for (size_t i = 0; i < kCount; ++i) {
    const std::string id = std::to_string(i);
    text += "<operator id='" + id + "'><name>Оператор " + id +
            "</name><fields><field id='PHONE'/></fields><processor><request name='check'><url>https://gw/" + id +
            "</url></request></processor></operator>";
  }
  TempFolder folder;
  const std::string file = folder.Write("operators.xml", text + "</operators>");
  TServiceProviders catalog;
  catalog.LoadFromFile(file);
  ASSERT_EQ(catalog.Count(), kCount);
  for (const size_t i : {size_t{0}, kCount / 2, kCount - 1}) {
    const TServiceProvider* provider = catalog.GetProvider(std::to_string(i));
    ASSERT_NE(provider, nullptr) << i;
    EXPECT_EQ(provider->FName, "Оператор " + std::to_string(i));
    EXPECT_EQ(provider->FCheckRequest.Url, "https://gw/" + std::to_string(i));
  }
  EXPECT_EQ(catalog.GetProvider(std::to_string(kCount)), nullptr);
}

// A load never holds the whole document and the whole model at once: its peak stays near what
// the document alone costs when pugixml reads the same file.
TEST_F(CatalogWithinItsLimits, RichCatalogPeaksNearItsDocumentModel) {
  TempFolder folder;
  const std::string file = folder.File("operators.xml");
  test::MakeRichCatalog(2000).SaveToFile(file);
  const size_t document = PeakHeapOf([&] {
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_file(file.c_str()));
  });
  TServiceProviders catalog;
  const size_t loading = PeakHeapOf([&] { catalog.LoadFromFile(file); });
  ASSERT_EQ(catalog.Count(), 2000u);
  EXPECT_LE(static_cast<double>(loading), 1.2 * static_cast<double>(document))
      << "loading: peak heap " << loading << ", the document alone " << document;
}

}  // namespace
}  // namespace halcyra
