/*
 * Checks the file that a catalog is saved to, and that loading it again gives back equal
 * providers. One test pins the exact text of a written file, and others save a catalog, load it
 * and compare the two objects through ExpectSameCatalogs. Two more look at what SaveToFile does
 * with something already standing at the target path: an older file, a folder or a symbolic link.
 * The last test covers removal from the list and the lifetime of provider pointers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/service_providers.h"
#include "tests/catalog/catalog_files.h"

namespace halcyra {
namespace {

using testing::TempFolder;

// Payment and status requests, receipts and several texts of the field are left unset on purpose
// of the exact-text test, which shows how absent values are written. A change to any value here
// must be repeated in that expected text.
TServiceProvider MakeCheckOnlyProvider() {
  TServiceProvider p;
  p.FId = "p";
  p.FCid = 5;
  p.FName = "Связь";
  p.FTTList = {1, 2, 3};
  TField sum;
  sum.FId = "f";
  sum.FMinSize = 1;
  sum.FMaxSize = 2;
  sum.FFieldType = TFieldType::number_float;
  sum.FName = "Сумма";
  sum.FMask = "XX";
  p.FFields.push_back(sum);
  p.FCheckRequest.Url = "https://gw/check";
  p.FCheckRequest.RequestParams = {{"A", "{f}"}};
  return p;
}

// Every kind of value, in more than one provider, with texts that need escaping.
TServiceProviders MakeRichCatalog() {
  TServiceProviders catalog;
  auto first = std::make_unique<TServiceProvider>(MakeCheckOnlyProvider());
  TField tariff;
  tariff.FId = "tariff";
  tariff.FFieldType = TFieldType::enum_;
  tariff.FRequired = true;
  tariff.FComment = "a < b & \"c\"";
  tariff.FFormat = "[1]-[2]";
  tariff.FEnum = {{}, {}};
  tariff.FEnum[0].FName = "Базовый";
  tariff.FEnum[0].FValue = "1";
  tariff.FEnum[1].FName = "Плюс";
  tariff.FEnum[1].FValue = "2";
  first->FFields.push_back(tariff);
  first->FPaymentRequest.Url = "https://gw/pay?a=1&b=2";
  // ACCOUNT appears twice because parameters form an ordered list and not a map: both entries must
  // come back, in this order.
  first->FPaymentRequest.RequestParams = {{"ACCOUNT", "{f}"}, {"ACCOUNT", "{tariff}"}};
  first->FStatusRequest.Url = "https://gw/status";
  // The second value begins and ends with a blank, which must survive as part of the attribute.
  first->FReceiptParams = {{"INN", "7707083893"}, {"Адрес", " пробелы по краям "}};
  first->FRecTemplateFile = "svyaz.xml";
  catalog.Add(std::move(first));

  auto second = std::make_unique<TServiceProvider>();
  second->FId = "второй";
  second->FCid = -1;
  TField text;
  text.FId = "account";
  text.FFieldType = TFieldType::text;
  // A name made only of blanks is a hard case for the round trip: pugixml drops text consisting
  // solely of white space in its default parse mode, and the name would then come back empty.
  text.FName = "  ";
  second->FFields.push_back(text);
  TField number;
  number.FId = "n";
  number.FFieldType = TFieldType::number;
  second->FFields.push_back(number);
  catalog.Add(std::move(second));
  // A provider with nothing set, not even an id, must still be written and read back as an entry
  // of its own.
  catalog.Add(std::make_unique<TServiceProvider>());
  return catalog;
}

void ExpectSameCatalogs(const TServiceProviders& actual, const TServiceProviders& expected) {
  // The counts must agree before the loop indexes both catalogs. ASSERT_EQ leaves only this
  // helper, so a caller continues after a mismatch.
  ASSERT_EQ(actual.Count(), expected.Count());
  for (size_t i = 0; i < expected.Count(); ++i) EXPECT_EQ(actual[i], expected[i]) << "provider " << i;
}

// Empty texts and requests are still written, as <comment />, <format /> and <url />, so the set
// of elements stays the same from provider to provider. Two things appear only when there is
// something to say: <enum>, for enum fields, and <receipt>, when a template is set. Indentation is
// by tabs, and FRequired, left at its default, comes out as "false".
TEST(CatalogWriter, WritesElementsInOrderWithBomAndNoDeclaration) {
  TempFolder folder;
  TServiceProviders catalog;
  catalog.Add(std::make_unique<TServiceProvider>(MakeCheckOnlyProvider()));
  std::string file = folder.File("operators.xml");
  catalog.SaveToFile(file);
  EXPECT_EQ(TempFolder::Read(file),
            "\xEF\xBB\xBF"
            "<operators>\n"
            "\t<operator id=\"p\">\n"
            "\t\t<cid>5</cid>\n"
            "\t\t<name>Связь</name>\n"
            "\t\t<tt_list>1,2,3</tt_list>\n"
            "\t\t<fields>\n"
            "\t\t\t<field id=\"f\" min_size=\"1\" max_size=\"2\" type=\"number:float\" required=\"false\">\n"
            "\t\t\t\t<name>Сумма</name>\n"
            "\t\t\t\t<comment />\n"
            "\t\t\t\t<mask>XX</mask>\n"
            "\t\t\t\t<format />\n"
            "\t\t\t</field>\n"
            "\t\t</fields>\n"
            "\t\t<processor>\n"
            "\t\t\t<request name=\"check\">\n"
            "\t\t\t\t<url>https://gw/check</url>\n"
            "\t\t\t\t<request_property name=\"A\" value=\"{f}\" />\n"
            "\t\t\t</request>\n"
            "\t\t\t<request name=\"payment\">\n"
            "\t\t\t\t<url />\n"
            "\t\t\t</request>\n"
            "\t\t\t<request name=\"status\">\n"
            "\t\t\t\t<url />\n"
            "\t\t\t</request>\n"
            "\t\t</processor>\n"
            "\t\t<receipts />\n"
            "\t</operator>\n"
            "</operators>\n");
}

TEST(CatalogWriter, EnumFieldAndReceiptTemplate) {
  TServiceProvider p;
  p.FReceiptParams = {{"k", "v"}};
  p.FRecTemplateFile = "t.xml";
  TField f;
  f.FFieldType = TFieldType::enum_;
  f.FRequired = true;
  f.FEnum.resize(1);
  f.FEnum[0].FName = "n";
  f.FEnum[0].FValue = "v";
  p.FFields.push_back(f);
  pugi::xml_document document;
  // An xml_node is a handle, so what SaveToXML adds through the passed copy shows up in the
  // document. Looking up a missing child gives a null node whose texts are empty, so an absent
  // element fails the comparisons below instead of crashing the test.
  p.SaveToXML(document.append_child("operator"));
  pugi::xml_node field = document.child("operator").child("fields").child("field");
  EXPECT_STREQ(field.attribute("type").value(), "enum");
  EXPECT_STREQ(field.attribute("required").value(), "true");
  EXPECT_STREQ(field.child("enum").child("item").attribute("name").value(), "n");
  EXPECT_STREQ(field.child("enum").child("item").attribute("value").value(), "v");
  pugi::xml_node receipts = document.child("operator").child("receipts");
  // The parameters must come first and the template after them.
  EXPECT_STREQ(receipts.first_child().name(), "parameter");
  EXPECT_STREQ(receipts.last_child().name(), "receipt");
  EXPECT_STREQ(receipts.child("receipt").attribute("template").value(), "t.xml");
}

// A document that already has a root keeps it under its own name, here "list", and the providers
// are appended behind its existing children. Only a document without a root gets a new one called
// "operators".
TEST(CatalogWriter, SaveToXMLAppendsToAnExistingRoot) {
  TServiceProviders catalog;
  catalog.Add(std::make_unique<TServiceProvider>());
  pugi::xml_document document;
  document.append_child("list").append_child("kept");
  catalog.SaveToXML(document);
  EXPECT_STREQ(document.document_element().name(), "list");
  EXPECT_STREQ(document.document_element().last_child().name(), "operator");

  pugi::xml_document empty;
  catalog.SaveToXML(empty);
  EXPECT_STREQ(empty.document_element().name(), "operators");
}

TEST(CatalogWriter, SaveThenLoadGivesTheSameCatalog) {
  TempFolder folder;
  TServiceProviders written = MakeRichCatalog();
  written.SaveToFile(folder.File("operators.xml"));
  TServiceProviders read;
  read.LoadFromFile(folder.File("operators.xml"));
  ExpectSameCatalogs(read, written);
}

// A loaded file is not reproduced word for word. Asterisks in the mask come out as X, and the
// operator "off" was dropped while loading, so saving over the source would lose it for good. What
// must hold is that the second load equals the first.
TEST(CatalogWriter, LoadedFileSurvivesASecondSave) {
  TempFolder folder;
  std::string original = folder.Write("in.xml", R"xml(<operators>
    <operator id="a"><enabled>1</enabled><name>A</name><tt_list>4,5</tt_list>
      <fields><field id="m" type="number:float(2)" required="TRUE"><mask>+7(***)</mask></field></fields>
      <processor><request name="status"><url>u</url></request></processor>
    </operator>
    <operator id="off"><enabled>0</enabled></operator>
  </operators>)xml");
  TServiceProviders first;
  first.LoadFromFile(original);
  first.SaveToFile(folder.File("out.xml"));
  std::string saved = TempFolder::Read(folder.File("out.xml"));
  // The enabled flag is not written for providers that passed the load either, so the word must be
  // absent from the whole file.
  EXPECT_EQ(saved.find("enabled"), std::string::npos);
  EXPECT_NE(saved.find("<mask>+7(XXX)</mask>"), std::string::npos);
  EXPECT_NE(saved.find("<tt_list>4,5</tt_list>"), std::string::npos);
  TServiceProviders second;
  second.LoadFromFile(folder.File("out.xml"));
  ExpectSameCatalogs(second, first);
}

TEST(CatalogWriter, ReplacesAnExistingFileAndReportsOneThatCannotBeDeleted) {
  TempFolder folder;
  // The old content is far longer than the new one, so any remainder of it would show in the exact
  // comparison below.
  std::string file = folder.Write("operators.xml", std::string(10000, 'x'));
  TServiceProviders().SaveToFile(file);
  EXPECT_EQ(TempFolder::Read(file), "\xEF\xBB\xBF<operators />\n");

  // The inner folder makes busy.xml a non-empty directory, which cannot be removed like a file.
  std::filesystem::create_directories(folder.File("busy.xml") + "/inside");
  try {
    TServiceProviders().SaveToFile(folder.File("busy.xml"));
    ADD_FAILURE() << "a non-empty folder was replaced";
  } catch (const SystemError& e) {
    // Searching backwards from position 0 tests whether the message starts with this text; the
    // code and system message after it are left open.
    EXPECT_EQ(std::string(e.what()).rfind("System Error.  Code: ", 0), 0u) << e.what();
  }
}

// XML parsers turn a raw carriage return, alone or before a line feed, into a line feed:
// "line\rnext\r\nlast\r" would come back as "line\nnext\nlast\n". The writer must therefore escape
// each one, in element text and in attributes, and the search for '\r' confirms that none is left
// raw in the file.
TEST(CatalogWriter, CarriageReturnsSurviveSaveThenLoad) {
  TempFolder folder;
  TServiceProviders written;
  auto provider = std::make_unique<TServiceProvider>(MakeCheckOnlyProvider());
  provider->FName = "line\rnext\r\nlast\r";
  provider->FFields[0].FComment = "\r\n";
  provider->FCheckRequest.Url = "https://gw/\r";
  provider->FCheckRequest.RequestParams = {{"A\r", "{f}\r\n"}};
  written.Add(std::move(provider));
  written.SaveToFile(folder.File("operators.xml"));
  EXPECT_EQ(TempFolder::Read(folder.File("operators.xml")).find('\r'), std::string::npos);
  TServiceProviders read;
  read.LoadFromFile(folder.File("operators.xml"));
  ExpectSameCatalogs(read, written);
}

TEST(CatalogWriter, SaveNeverWritesThroughALinkAtTheTarget) {
  TempFolder folder;
  std::string victim = folder.Write("victim", "keep");
  std::filesystem::create_symlink(victim, folder.File("operators.xml"));
  MakeRichCatalog().SaveToFile(folder.File("operators.xml"));
  EXPECT_EQ(TempFolder::Read(victim), "keep");
  // The link itself must have been replaced by a regular file; writing through it would have
  // changed "victim".
  EXPECT_FALSE(std::filesystem::is_symlink(folder.File("operators.xml")));
  TServiceProviders read;
  read.LoadFromFile(folder.File("operators.xml"));
  ExpectSameCatalogs(read, MakeRichCatalog());
  size_t files = 0;
  // The folder should hold just "victim" and operators.xml, so a leftover working file would raise
  // the count to 3.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.File(""))) ++files;
  EXPECT_EQ(files, 2u) << "temporary files left behind";
}

TEST(CatalogWriter, ListOperations) {
  TServiceProviders catalog = MakeRichCatalog();
  // Providers are owned through unique_ptr, so their addresses do not move when others are
  // deleted. The pointer ends with its own provider, however, and must not be used after Clear.
  TServiceProvider* second = catalog.GetProvider("второй");
  catalog.Delete(0);
  EXPECT_EQ(catalog.Count(), 2u);
  EXPECT_EQ(catalog.GetProvider("второй"), second);  // survives removal of others
  EXPECT_EQ(catalog.GetProvider("p"), nullptr);
  // Two providers remain, so the valid indexes are 0 and 1, and 2 is the first one refused.
  EXPECT_THROW(catalog.Delete(2), std::out_of_range);
  catalog.Clear();
  EXPECT_EQ(catalog.Count(), 0u);
}

}  // namespace
}  // namespace halcyra
