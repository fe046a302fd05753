/*
 * Loads category trees from XML files and walks the resulting TGroupItem objects to check nesting,
 * item types and names. The item on which LoadFromFile is called becomes the root, and its
 * children are filled recursively. Failures are of two kinds: a file that cannot be opened, and a
 * document whose structure is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/group_item.h"
#include "tests/catalog/catalog_files.h"

namespace halcyra {
namespace {

using testing::TempFolder;

TEST(GroupItem, ReadsTheTreeRecursively) {
  TempFolder folder;
  std::string file = folder.Write("category.xml", R"(<categories>
    <group id="mobile" name="Мобильная связь">
      <operator id="mts" name="not read"><group id="ignored"/></operator>
      <sub id="regional" name="Региональные"><operator id="tele2"/></sub>
    </group>
    <!-- comment -->
    <operator id="top"/>
  </categories>)");
  TGroupItem root;
  root.FItems.resize(3);  // replaced by the load
  root.LoadFromFile(file);

  ASSERT_EQ(root.FItems.size(), 2u);
  const TGroupItem& mobile = root.FItems[0];
  EXPECT_EQ(mobile.FGroupItemType, TGroupItemType::group);
  EXPECT_EQ(mobile.FId, "mobile");
  EXPECT_EQ(mobile.FName, "Мобильная связь");
  ASSERT_EQ(mobile.FItems.size(), 2u);
  // An operator is a leaf: its name attribute is dropped and the group nested in it is not read.
  // The sub element beside it keeps its name and its own child.
  EXPECT_EQ(mobile.FItems[0].FGroupItemType, TGroupItemType::element);
  EXPECT_EQ(mobile.FItems[0].FId, "mts");
  EXPECT_EQ(mobile.FItems[0].FName, "");
  EXPECT_TRUE(mobile.FItems[0].FItems.empty());
  EXPECT_EQ(mobile.FItems[1].FName, "Региональные");
  ASSERT_EQ(mobile.FItems[1].FItems.size(), 1u);
  EXPECT_EQ(mobile.FItems[1].FItems[0].FId, "tele2");
  EXPECT_EQ(root.FItems[1].FGroupItemType, TGroupItemType::element);
  EXPECT_EQ(root.FGroupItemType, TGroupItemType::group);
  EXPECT_EQ(root.FId, "");
}

// Here a missing file has its own error, naming the path and the reason, whereas the provider
// catalog reports it as a structure error.
TEST(GroupItem, MissingFileRaisesTheFileError) {
  TempFolder folder;
  TGroupItem root;
  try {
    root.LoadFromFile(folder.File("category.xml"));
    ADD_FAILURE();
  } catch (const XmlStructureError&) {
    ADD_FAILURE() << "a missing file is not a structure error";
  } catch (const SystemError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Не удалось открыть файл «" + folder.File("category.xml") + "»: Файл или папка не найдены");
  }
}

TEST(GroupItem, BrokenOrTooDeepDocumentsAreStructureErrors) {
  TempFolder folder;
  std::string deep;
  // This text is well formed, so nesting depth alone must get it refused.
  for (int i = 0; i < 1000; ++i) deep += "<g>";
  for (int i = 0; i < 1000; ++i) deep += "</g>";
  for (const std::string& bytes : {std::string("<categories><group>"), std::string(), deep}) {
    TGroupItem root;
    EXPECT_THROW(root.LoadFromFile(folder.Write("category.xml", bytes)), XmlStructureError);
  }
}

}  // namespace
}  // namespace halcyra
