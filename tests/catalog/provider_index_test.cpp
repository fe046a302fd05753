// The lookup by id against the list's own order: whatever was added, removed or filtered, the
// provider found is the first of that id in the list, and removed providers are never found.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/catalog/service_providers.h"
#include "tests/support/case_name.h"

namespace halcyra {
namespace {

// Names tell duplicates apart: "dup#1" is the first provider of id "dup".
std::unique_ptr<TServiceProvider> Provider(const std::string& id, const std::string& name) {
  auto provider = std::make_unique<TServiceProvider>();
  provider->FId = id;
  provider->FName = name;
  return provider;
}

// The starting list for every case. The two "dup" providers sit at positions 1 and 3, which the
// Delete calls below rely on.
TServiceProviders MakeList() {
  TServiceProviders list;
  list.Add(Provider("a", "a"));
  list.Add(Provider("dup", "dup#1"));
  list.Add(Provider("b", "b"));
  list.Add(Provider("dup", "dup#2"));
  list.Add(Provider("c", "c"));
  return list;
}

// The reference answer: a plain scan from the front, using nothing but Count and indexing, so it
// does not depend on the lookup under test.
const TServiceProvider* FirstInOrder(const TServiceProviders& list, const std::string& id) {
  for (size_t i = 0; i < list.Count(); ++i) {
    if (list[i].FId == id) return &list[i];
  }
  return nullptr;
}

struct IndexCase {
  const char* name;
  std::function<void(TServiceProviders&)> change;
  std::vector<std::string> names;  // of the list afterwards, in order
  friend void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.name; }
};

class ProviderIndex : public ::testing::TestWithParam<IndexCase> {};

// The names are checked first, to show that the change left the expected providers in the expected
// order. The lookups are then compared as pointers, so returning the second "dup" instead of the
// first fails even though the ids are equal.
TEST_P(ProviderIndex, FindsTheFirstProviderOfEachIdInTheListOrder) {
  TServiceProviders list = MakeList();
  GetParam().change(list);
  std::vector<std::string> names;
  for (size_t i = 0; i < list.Count(); ++i) names.push_back(list[i].FName);
  EXPECT_EQ(names, GetParam().names);
  // Ids that are not in the list matter as much as those that are: after a deletion or a clear,
  // the scan gives nullptr and the lookup must do the same.
  for (const std::string id : {"a", "dup", "b", "c", "new", "none", ""}) {
    EXPECT_EQ(list.GetProvider(id), FirstInOrder(list, id)) << "id " << id;
  }
}

// Deleting shifts later providers down, so BothDeleted removes position 3 before position 1. When
// the first "dup" goes, the lookup must move on to "dup#2". When "a" is deleted and added again,
// it must find the new one at the end, not the removed one.
INSTANTIATE_TEST_SUITE_P(
    Changes, ProviderIndex,
    ::testing::Values(
        IndexCase{"Unchanged", [](TServiceProviders&) {}, {"a", "dup#1", "b", "dup#2", "c"}},
        IndexCase{"FirstOfTwoDeleted", [](TServiceProviders& l) { l.Delete(1); }, {"a", "b", "dup#2", "c"}},
        IndexCase{"SecondOfTwoDeleted", [](TServiceProviders& l) { l.Delete(3); }, {"a", "dup#1", "b", "c"}},
        IndexCase{"BothDeleted", [](TServiceProviders& l) { l.Delete(3), l.Delete(1); }, {"a", "b", "c"}},
        IndexCase{"OnlyOneDeleted", [](TServiceProviders& l) { l.Delete(0); }, {"dup#1", "b", "dup#2", "c"}},
        IndexCase{"LaterDuplicateAdded",
                  [](TServiceProviders& l) { l.Add(Provider("a", "a#2")); },
                  {"a", "dup#1", "b", "dup#2", "c", "a#2"}},
        IndexCase{"AddedAfterDeletingItsDuplicate",
                  [](TServiceProviders& l) { l.Delete(0), l.Add(Provider("a", "a#2")); },
                  {"dup#1", "b", "dup#2", "c", "a#2"}},
        IndexCase{
            "FilteredFirstDuplicateOut",
            [](TServiceProviders& l) { l.KeepOnly([](const TServiceProvider& p) { return p.FName != "dup#1"; }); },
            {"a", "b", "dup#2", "c"}},
        IndexCase{"FilteredEveryOther",
                  [](TServiceProviders& l) {
                    // KeepOnly keeps the providers for which the predicate is true; here both
                    // duplicates go in one pass.
                    l.KeepOnly(
                        [](const TServiceProvider& p) { return p.FName == "a" || p.FName == "b" || p.FName == "c"; });
                  },
                  {"a", "b", "c"}},
        IndexCase{"FilteredAllOut",
                  [](TServiceProviders& l) { l.KeepOnly([](const TServiceProvider&) { return false; }); },
                  {}},
        IndexCase{"Cleared", [](TServiceProviders& l) { l.Clear(); }, {}},
        IndexCase{
            "ClearedAndRefilled",
            [](TServiceProviders& l) { l.Clear(), l.Add(Provider("new", "new")), l.Add(Provider("new", "new#2")); },
            {"new", "new#2"}}),
    halcyra::test::ByCaseName());

}  // namespace
}  // namespace halcyra
