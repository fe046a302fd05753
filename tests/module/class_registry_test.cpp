// The class registry file of the automation runtime: its text form, edits, and the entries of
// an in-process server.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/automation/class_registry.h"
#include "tests/module/module_fixture.h"
#include "tests/support/fifo_watch.h"

namespace halcyra::test {
namespace {

using automation::ClassEntry;
using automation::Guid;
using automation::RegistryFile;
using automation::RegistryScope;

// Parse gives an optional. Dereferencing it here relies on the literal being a well-formed
// identifier.
const Guid kClass = *Guid::Parse("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
const Guid kOther = *Guid::Parse("{11111111-2222-3333-4444-555555555555}");

TEST(RegistryFileTest, ParsesKeysAndValuesIgnoringCaseAndJunk) {
  const RegistryFile file = RegistryFile::Parse(
      "; comment\n"
      "name=outside any key\n"
      "[CLSID\\{X}]\r\n"
      "@=Description\n"
      "no equals sign\n"
      "=no name\n"
      "[broken\n"
      "[CLSID\\{X}\\InprocServer32]\n"
      "@=/lib/a.so\n"
      "ThreadingModel = Apartment\n"
      "[clsid\\{x}]\n"
      "@=Again\n");
  // Only the two well-formed headers with distinct names count: "[broken" opens no key, and
  // "[clsid\\{x}]" is the first key in other letter case.
  EXPECT_EQ(file.Keys().size(), 2u);
  EXPECT_EQ(file.GetValue("CLSID\\{X}"), "Again");  // a repeated key merges, last value wins
  EXPECT_EQ(file.GetValue("CLSID\\{x}\\INPROCSERVER32"), "/lib/a.so");
  // The spaces around the equals sign in the text belong to neither the name nor the value.
  EXPECT_EQ(file.GetValue("CLSID\\{X}\\InprocServer32", "threadingmodel"), "Apartment");
  // The line before the first header belongs to no key and must not be carried into the one that
  // follows.
  EXPECT_EQ(file.GetValue("CLSID\\{X}", "name"), std::nullopt);
  EXPECT_EQ(file.GetValue("missing"), std::nullopt);
}

TEST(RegistryFileTest, TextReadsBackToTheSameEntries) {
  RegistryFile file;
  file.SetValue("A", "@", "one = two");
  file.SetValue("A\\B", "Name", "значение");
  // The same key as "A", so the value is replaced and no third key appears. Only "replaced"
  // reaches the text that is read back.
  file.SetValue("a", "@", "replaced");
  const RegistryFile again = RegistryFile::Parse(file.Text());
  EXPECT_EQ(again.GetValue("A"), "replaced");
  EXPECT_EQ(again.GetValue("A\\B", "Name"), "значение");
  EXPECT_EQ(again.Keys().size(), 2u);
}

TEST(RegistryFileTest, DeleteKeyTakesItsSubkeysAndNothingElse) {
  RegistryFile file;
  // "PX" shares the first letter without being a subkey, and "Q\\P" ends in the same name under
  // another parent. A plain prefix or suffix comparison would delete one of them too.
  for (const char* key : {"P", "P\\CLSID", "P\\CLSID\\X", "PX", "Q\\P"}) file.SetValue(key, "@", "v");
  EXPECT_TRUE(file.DeleteKey("p"));
  EXPECT_FALSE(file.HasKey("P\\CLSID\\X"));
  EXPECT_TRUE(file.HasKey("PX"));
  EXPECT_TRUE(file.HasKey("Q\\P"));
  // The key went with the first call, and the result tells the caller that nothing was deleted
  // this time.
  EXPECT_FALSE(file.DeleteKey("P"));
}

TEST(RegistryFileTest, RefusesTextsTheFileCannotHold) {
  struct Case {
    const char* key;
    const char* name;
    const char* data;
  };
  // Each case would read back as something else: "]" ends a header early, a line break splits the
  // line, "=" in a name moves the boundary to the value, and outer spaces are lost to trimming. An
  // empty key or name could not be addressed at all.
  const Case cases[] = {{"", "@", "v"},          {"A]", "@", "v"},  {"A\nB", "@", "v"},
                        {"A", "", "v"},          {"A", "N=1", "v"}, {"A", "@", "line\nbreak"},
                        {"A", "@", "trailing "}, {" A", "@", "v"},  {"A", "N\r", "v"}};
  for (const Case& c : cases) {
    RegistryFile file;
    EXPECT_THROW(file.SetValue(c.key, c.name, c.data), std::invalid_argument) << c.key << "|" << c.name;
    // The check must come before any change, so a refused call may not leave an empty key behind.
    EXPECT_TRUE(file.Keys().empty());
  }
}

// The base fixture directs the registry variable to a file of its own, so the registration calls
// below act on registry_ and not on the user's registry.
class ClassRegistryTest : public ModuleTest {};

TEST_F(ClassRegistryTest, RegisterWritesTheStandardEntriesAndUnregisterRemovesThem) {
  automation::RegisterClass({kClass, "Test.Class", "Test class", "/lib/test.so", "Apartment"}, RegistryScope::User);
  const RegistryFile file = automation::LoadRegistryFile(registry_);
  // Two trees are written and point at each other: the class identifier leads to the module and
  // the ProgID, and the ProgID leads back to the identifier. Activation by name follows the second
  // into the first.
  const std::string key = "CLSID\\" + kClass.ToString();
  EXPECT_EQ(file.GetValue(key), "Test class");
  EXPECT_EQ(file.GetValue(key + "\\InprocServer32"), "/lib/test.so");
  EXPECT_EQ(file.GetValue(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(file.GetValue(key + "\\ProgID"), "Test.Class");
  EXPECT_EQ(file.GetValue("Test.Class"), "Test class");
  EXPECT_EQ(file.GetValue("Test.Class\\CLSID"), kClass.ToString());

  EXPECT_EQ(automation::ClassIdFromProgID("test.class"), kClass);
  const auto entry = automation::FindClass(kClass);
  // Fatal on failure, because the next line dereferences the entry.
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->modulePath, "/lib/test.so");
  ASSERT_EQ(automation::ListClasses().size(), 1u);

  automation::UnregisterClass(kClass, "Test.Class", RegistryScope::User);
  // No key at all may remain, including a bare "CLSID" parent.
  EXPECT_TRUE(automation::LoadRegistryFile(registry_).Keys().empty());
  EXPECT_EQ(automation::ClassIdFromProgID("Test.Class"), std::nullopt);
  EXPECT_EQ(automation::FindClass(kClass), std::nullopt);
  // Nothing left to remove is no error.
  EXPECT_NO_THROW(automation::UnregisterClass(kClass, "Test.Class", RegistryScope::User));
}

TEST_F(ClassRegistryTest, UnregisterLeavesAProgIDThatAnotherClassTookOver) {
  automation::RegisterClass({kClass, "Shared.Name", "first", "/lib/a.so", "Apartment"}, RegistryScope::User);
  // The second registration overwrites the identifier under "Shared.Name", so the name now leads
  // to kOther while both classes keep their own entries.
  automation::RegisterClass({kOther, "Shared.Name", "second", "/lib/b.so", "Apartment"}, RegistryScope::User);
  // The caller passes the ProgID, but the name may be removed only while it still points at the
  // class being unregistered. Removing it blindly would make the second class unreachable by name.
  automation::UnregisterClass(kClass, "Shared.Name", RegistryScope::User);
  EXPECT_EQ(automation::FindClass(kClass), std::nullopt);
  EXPECT_EQ(automation::ClassIdFromProgID("Shared.Name"), kOther);
}

TEST_F(ClassRegistryTest, AMissingOrUnreadableFileKnowsNoClass) {
  // The fixture only chooses the path, so at this point no file exists. That counts as an empty
  // registry and not as an error.
  EXPECT_EQ(automation::ClassIdFromProgID("Any.Name"), std::nullopt);
  EXPECT_TRUE(automation::ListClasses().empty());
  {
    // The block closes the stream, so the text is on disk before the lookup reads it.
    std::ofstream out(registry_);
    out << "[Bad.Name\\CLSID]\n@=not a class identifier\n";
  }
  // A damaged identifier makes the name unknown; it does not raise an exception in the caller.
  EXPECT_EQ(automation::ClassIdFromProgID("Bad.Name"), std::nullopt);
}

// A FIFO in place of the registry held every host's activation in open(); a link to /dev/zero
// read until memory ran out. Neither is read as a registry.
TEST_F(ClassRegistryTest, AFifoOrDeviceInPlaceOfTheFileIsRefusedWithoutWaiting) {
  {
    FifoWatch fifo(registry_);
    // An exception here, unlike the plain "not found" for a missing file, tells a host that the
    // registry itself is unusable.
    EXPECT_THROW(automation::ClassIdFromProgID("Any.Name"), std::system_error);
    EXPECT_FALSE(fifo.Freed());
  }
  // Creating the link fails if the path is still taken, so whatever stands there is removed first.
  std::filesystem::remove(registry_);
  std::filesystem::create_symlink("/dev/zero", registry_);
  EXPECT_THROW(automation::ListClasses(), std::system_error);
}

}  // namespace
}  // namespace halcyra::test
