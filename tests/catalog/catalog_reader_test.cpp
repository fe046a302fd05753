/*
 * Writes small XML catalogs into a temporary folder, loads them through TServiceProviders and
 * checks the providers, fields and requests that come out. The fixture's helpers wrap operator
 * markup in a root element and either return the loaded catalog, return its single field, or
 * demand the structure error. The tests pin which element or attribute each value comes from, what
 * is tolerated as a default, what rejects the load, and what a failed load leaves behind. The last
 * test skips the XML: it builds a provider by hand and formats request parameters through its
 * field.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/catalog/catalog_errors.h"
#include "driver/catalog/service_providers.h"
#include "tests/catalog/catalog_files.h"

namespace halcyra {
namespace {

using testing::TempFolder;

// Owns the temporary folder that the helpers write to. Repeated calls within one test reuse the
// name operators.xml, so each load must finish before the next write replaces the text.
class CatalogReader : public ::testing::Test {
 protected:
  // Loads a catalog whose root holds `operators`.
  TServiceProviders Load(const std::string& operators) {
    TServiceProviders catalog;
    catalog.LoadFromFile(folder_.Write("operators.xml", "<operators>" + operators + "</operators>"));
    return catalog;
  }

  // Passes only if the load throws XmlStructureError with exactly this message. Another exception
  // type is not caught here and fails the test by escaping from it.
  void ExpectRejected(const std::string& operators) {
    TServiceProviders catalog;
    std::string file = folder_.Write("operators.xml", "<operators>" + operators + "</operators>");
    try {
      catalog.LoadFromFile(file);
      // Reached only when the load returned normally. ADD_FAILURE records the failure without
      // throwing, so the handler below does not run.
      ADD_FAILURE() << "accepted: " << operators;
    } catch (const XmlStructureError& e) {
      EXPECT_STREQ(e.what(), "Неверная структура XML документа");
    }
  }

  // A provider whose only field carries the given attributes and children.
  TField LoadField(const std::string& fieldXml) {
    TServiceProviders catalog = Load("<operator id='p'><fields>" + fieldXml + "</fields></operator>");
    // The ASSERT macros need a void function, so these checks cannot stop the helper. The at(0)
    // below then throws on an empty field list instead of reading past its end.
    EXPECT_EQ(catalog.Count(), 1u);
    EXPECT_EQ(catalog[0].FFields.size(), 1u);
    return catalog[0].FFields.at(0);
  }

  TempFolder folder_;
};

// Nearly every value has a decoy in the wrong place: a name attribute beside the name element, an
// id element beside the id attribute, a min_size element of 99 beside the attribute 10. A reader
// that looked in both places would give a different result for at least one of them.
TEST_F(CatalogReader, ReadsEachValueFromItsOwnPlaceOnly) {
  TServiceProviders catalog = Load(R"(
    <operator id="mts" name="attribute name is not read">
      <id>child id is not read</id>
      <name>МТС</name><cid>17</cid><tt_list>3,40</tt_list>
      <fields>
        <field id="phone" min_size="10" max_size="12" type="number" required="false">
          <name>Телефон</name><comment>10 цифр</comment><mask>(***)***</mask><format>8[1]</format>
          <min_size>99</min_size>
        </field>
        <anything id="second"/>
      </fields>
      <processor>
        <request name="check"><url>https://gw/check</url>
          <request_property name="ACCOUNT" value="{phone}"/>
          <request_property name="KIND" value="1"/>
        </request>
        <request name="payment"><url>https://gw/pay</url></request>
        <request name="status"><url>https://gw/status</url></request>
      </processor>
      <receipts>
        <parameter name="INN" value="7740000076"/>
        <parameter name="brand" value="MTS"/>
        <receipt template="mts.xml"/>
      </receipts>
    </operator>)");

  ASSERT_EQ(catalog.Count(), 1u);
  const TServiceProvider& p = catalog[0];
  EXPECT_EQ(p.FId, "mts");
  EXPECT_EQ(p.FName, "МТС");
  EXPECT_EQ(p.FCid, 17);
  EXPECT_EQ(p.FTTList, (std::vector<int32_t>{3, 40}));
  ASSERT_EQ(p.FFields.size(), 2u);
  const TField& f = p.FFields[0];
  EXPECT_EQ(f.FId, "phone");
  EXPECT_EQ(f.FName, "Телефон");
  EXPECT_EQ(f.FComment, "10 цифр");
  EXPECT_EQ(f.FMinSize, 10);
  EXPECT_EQ(f.FMaxSize, 12);
  EXPECT_EQ(f.FFieldType, TFieldType::number);
  EXPECT_FALSE(f.FRequired);
  // The document has (***)***; the asterisks are turned into X while loading, so the field never
  // shows the original text.
  EXPECT_EQ(f.FMask, "(XXX)XXX");
  EXPECT_EQ(f.FFormat, "8[1]");
  EXPECT_EQ(p.FFields[1].FId, "second");
  // The element is called "anything", so a child of fields counts as a field whatever its name.
  // Comparing the whole object shows that everything but the id keeps its default, while a missing
  // required attribute means true.
  EXPECT_EQ(p.FFields[1], [] {
    TField empty;
    empty.FId = "second";
    empty.FRequired = true;
    return empty;
  }());
  EXPECT_EQ(p.FCheckRequest.Url, "https://gw/check");
  EXPECT_EQ(p.FCheckRequest.RequestParams, (TParamsArray{{"ACCOUNT", "{phone}"}, {"KIND", "1"}}));
  EXPECT_EQ(p.FPaymentRequest.Url, "https://gw/pay");
  EXPECT_EQ(p.GetRequest(TSvcMethod::status).Url, "https://gw/status");
  EXPECT_EQ(p.FReceiptParams, (TParamsArray{{"INN", "7740000076"}, {"brand", "MTS"}}));
  EXPECT_EQ(p.FRecTemplateFile, "mts.xml");
}

// A cid that is not a number does not reject the catalog: "seven" leaves FCid as in a freshly
// built provider, just as the absent parts do.
TEST_F(CatalogReader, ProviderWithoutOptionalPartsIsEmpty) {
  TServiceProviders catalog = Load("<operator id='bare'><cid>seven</cid></operator>");
  ASSERT_EQ(catalog.Count(), 1u);
  TServiceProvider expected;
  expected.FId = "bare";
  EXPECT_EQ(catalog[0], expected);
}

// The text is judged as a number, so "0" and "00" both drop the provider, while "yes" is no number
// and keeps it. An absent element also keeps it, and an enabled attribute has no effect. Four of
// the six providers remain, in document order.
TEST_F(CatalogReader, OnlyEnabledZeroLeavesAProviderOut) {
  TServiceProviders catalog = Load(
      "<operator id='zero'><enabled>0</enabled></operator>"
      "<operator id='word'><enabled>yes</enabled></operator>"
      "<operator id='absent'/>"
      "<operator id='one'><enabled>1</enabled></operator>"
      "<operator id='attribute' enabled='0'/>"
      "<operator id='padded-zero'><enabled>00</enabled></operator>");
  std::vector<std::string> ids;
  for (size_t i = 0; i < catalog.Count(); ++i) ids.push_back(catalog[i].FId);
  EXPECT_EQ(ids, (std::vector<std::string>{"word", "absent", "one", "attribute"}));
}

// Spaces, tabs, carriage returns and line feeds around a number are trimmed, so "\n  0\n" still
// disables the first provider and two of the three are left. A vertical tab is not XML white
// space: it stays in the text, "\v17" is no integer and FCid becomes 0.
TEST_F(CatalogReader, PrettyPrintedNumbersAreReadWithoutTheirXmlWhiteSpace) {
  TServiceProviders catalog = Load(
      "<operator id='off'><enabled>\n  0\n</enabled></operator>"
      "<operator id='p'>\n  <enabled>\t1 </enabled>\n  <cid> 17 </cid>\n  <tt_list>\r\n 4,5\n</tt_list>\n</operator>"
      "<operator id='not-xml-space'><cid>\v17</cid></operator>");
  ASSERT_EQ(catalog.Count(), 2u);
  EXPECT_EQ(catalog[0].FId, "p");
  EXPECT_EQ(catalog[0].FCid, 17);
  EXPECT_EQ(catalog[0].FTTList, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(catalog[1].FCid, 0);
  ExpectRejected("<operator id='p'><tt_list>4, 5</tt_list></operator>");  // inside the list it stays strict
}

// The match is case-sensitive and on whole words: "Number" and "number2" fall back to text instead
// of failing. A suffix after the colon is accepted, as in "enum:list", and "number:float" gives
// the same type with or without "(2)".
TEST_F(CatalogReader, FieldTypeTexts) {
  struct Case {
    const char* attribute;
    TFieldType type;
  } cases[] = {
      {"type='number'", TFieldType::number},
      {"type='number:float(2)'", TFieldType::number_float},
      {"type='number:float'", TFieldType::number_float},
      {"type='Number'", TFieldType::text},
      {"type='number2'", TFieldType::text},
      {"type='text'", TFieldType::text},
      {"type=''", TFieldType::text},
      {"", TFieldType::text},
      {"type='enum:list'", TFieldType::enum_},
  };
  for (const Case& c : cases) {
    // The empty enum element is there for the last case, since an enum field without its list is
    // rejected. For the other types it does no harm and adds no items.
    TField field = LoadField(std::string("<field id='f' ") + c.attribute + "><enum/></field>");
    EXPECT_EQ(field.FFieldType, c.type) << c.attribute;
    EXPECT_TRUE(field.FEnum.empty());
  }
}

// Items are taken by position, not by element name, so x counts as well as item, and the comment
// between them is skipped. An empty list is allowed but a missing one is not.
TEST_F(CatalogReader, EnumFieldReadsItsItemsAndNeedsTheList) {
  TField field = LoadField(
      "<field id='tariff' type='enum'><enum><item name='Базовый' value='1'/><!-- c --><x name='Плюс' value='2'/></enum>"
      "</field>");
  ASSERT_EQ(field.FEnum.size(), 2u);
  EXPECT_EQ(field.FEnum[0].FName, "Базовый");
  EXPECT_EQ(field.FEnum[0].FValue, "1");
  EXPECT_EQ(field.FEnum[1].FName, "Плюс");
  EXPECT_EQ(field.FEnum[1].FValue, "2");

  // The first operator is valid, so the error has to come from the second one and still reach the
  // caller.
  ExpectRejected("<operator id='a'/><operator id='p'><fields><field id='tariff' type='enum'/></fields></operator>");
}

// An absent or empty attribute means required. Other text is lowered and must equal "true", so "1"
// and "yes" make the field optional.
TEST_F(CatalogReader, RequiredIsComparedInLowerCase) {
  struct Case {
    const char* attribute;
    bool required;
  } cases[] = {
      {"", true},
      {"required=''", true},
      {"required='true'", true},
      {"required='TRUE'", true},
      {"required='True'", true},
      {"required='1'", false},
      {"required='false'", false},
      {"required='yes'", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadField(std::string("<field id='f' ") + c.attribute + "/>").FRequired, c.required) << c.attribute;
  }
}

// Only the asterisk is replaced. In "Д*x-X" the small x stays as decoration and the existing X
// stays a position, giving "ДXx-X".
TEST_F(CatalogReader, MaskAsterisksAreHeldAsX) {
  EXPECT_EQ(LoadField("<field id='f'><mask>+7(***)***-**-**</mask></field>").FMask, "+7(XXX)XXX-XX-XX");
  EXPECT_EQ(LoadField("<field id='f'><mask>Д*x-X</mask></field>").FMask, "ДXx-X");
}

// Unlike element text, attribute values are not trimmed: ' 5' is no integer and reads as 0. A
// leading sign is accepted, so '+20' gives 20.
TEST_F(CatalogReader, SizesThatAreNotIntegersAreZero) {
  TField field = LoadField("<field id='f' min_size='abc' max_size=' 5'/>");
  EXPECT_EQ(field.FMinSize, 0);
  EXPECT_EQ(field.FMaxSize, 0);
  EXPECT_EQ(LoadField("<field id='f' min_size='-3' max_size='+20'/>").FMaxSize, 20);
}

// A missing or empty element gives an empty list, but a present text must be integers joined by
// single commas. An empty part, an inner space, another separator or a number beyond 32 bits
// rejects the whole catalog, where a bad cid would merely become 0.
TEST_F(CatalogReader, TTListIsAStrictCommaList) {
  struct Good {
    const char* text;
    std::vector<int32_t> numbers;
  } good[] = {
      {"<tt_list>1,22,333</tt_list>", {1, 22, 333}},
      {"<tt_list>7</tt_list>", {7}},
      {"<tt_list>-2,+3</tt_list>", {-2, 3}},
      {"<tt_list></tt_list>", {}},
      {"<tt_list/>", {}},
      {"", {}},
  };
  for (const Good& c : good) {
    EXPECT_EQ(Load(std::string("<operator id='p'>") + c.text + "</operator>")[0].FTTList, c.numbers) << c.text;
  }
  for (const char* bad : {"1,,2", "1,2,", ",1", "1;2", "1, 2", "x", "99999999999", " "}) {
    ExpectRejected(std::string("<operator id='p'><tt_list>") + bad + "</tt_list></operator>");
  }
}

// Inside processor the element name does count, so the payment under "other" is ignored, as is the
// unknown request "refund". Of two check requests the later one wins, replacing the URL "first".
// Payment and status stay equal to an empty TRequest.
TEST_F(CatalogReader, ProcessorWithOnlyACheckRequest) {
  TServiceProviders catalog = Load(R"(
    <operator id="p"><processor>
      <request name="check"><url>first</url></request>
      <request name="refund"><url>ignored</url></request>
      <other name="payment"><url>ignored</url></other>
      <request name="check"><url>https://gw/check</url><request_property name="A" value="1"/></request>
    </processor></operator>)");
  const TServiceProvider& p = catalog[0];
  EXPECT_EQ(p.FCheckRequest.Url, "https://gw/check");
  EXPECT_EQ(p.FCheckRequest.RequestParams, (TParamsArray{{"A", "1"}}));
  EXPECT_EQ(p.FPaymentRequest, TRequest{});
  EXPECT_EQ(p.FStatusRequest, TRequest{});
}

// Duplicates are kept rather than rejected, both for providers and for fields, and a lookup
// returns the earliest. Ids are compared with case, and a miss gives nullptr, which callers must
// test before dereferencing.
TEST_F(CatalogReader, LookupReturnsTheFirstOfDuplicateIds) {
  TServiceProviders catalog = Load(
      "<operator id='dup'><name>first</name><fields><field id='x'><name>a</name></field>"
      "<field id='x'><name>b</name></field></fields></operator>"
      "<operator id='dup'><name>second</name></operator><operator id='other'/>");
  ASSERT_NE(catalog.GetProvider("dup"), nullptr);
  EXPECT_EQ(catalog.GetProvider("dup")->FName, "first");
  EXPECT_EQ(catalog.GetProvider("dup")->GetField("x")->FName, "a");
  EXPECT_EQ(catalog.GetProvider("DUP"), nullptr);
  EXPECT_EQ(catalog.GetProvider("none"), nullptr);
  EXPECT_EQ(catalog.GetProvider("dup")->GetField("y"), nullptr);
}

// Empty input, plain text, cut-off markup and documents with no root element are reported alike.
// So are a missing file and an empty document handed straight to LoadFromXML, so a caller needs
// one handler for them all.
TEST_F(CatalogReader, EverythingThatIsNotACatalogIsOneError) {
  TServiceProviders catalog;
  for (const char* bytes : {"", "not xml", "<operators><operator id='a'>", "<?xml version='1.0'?>", "<!-- x -->"}) {
    try {
      catalog.LoadFromFile(folder_.Write("bad.xml", bytes));
      ADD_FAILURE() << "accepted: " << bytes;
    } catch (const XmlStructureError& e) {
      EXPECT_STREQ(e.what(), "Неверная структура XML документа");
    }
  }
  EXPECT_THROW(catalog.LoadFromFile(folder_.File("missing.xml")), XmlStructureError);
  EXPECT_THROW(catalog.LoadFromXML(pugi::xml_document()), XmlStructureError);
}

// Providers enter the list as they are read and the load does not roll back. Here "a" is kept and
// "b", whose tt_list is bad, is not added, so a caller that catches the error holds a partial
// catalog.
TEST_F(CatalogReader, AFailureKeepsWhatWasReadBeforeIt) {
  TServiceProviders catalog;
  std::string file =
      folder_.Write("operators.xml", "<r><operator id='a'/><operator id='b'><tt_list>x</tt_list></operator></r>");
  EXPECT_THROW(catalog.LoadFromFile(file), XmlStructureError);
  ASSERT_EQ(catalog.Count(), 1u);
  EXPECT_EQ(catalog[0].FId, "a");
}

// Children of the root become providers whatever their element name, while comments and loose text
// are passed over.
TEST_F(CatalogReader, RootNameDoesNotMatterAndAnEmptyRootIsAnEmptyCatalog) {
  TServiceProviders catalog;
  catalog.LoadFromFile(folder_.Write("a.xml", "<list><x id='1'/><!-- note -->text<y id='2'/></list>"));
  EXPECT_EQ(catalog.Count(), 2u);
  // Loading into a catalog in use replaces its content: the two providers from a.xml are gone.
  catalog.LoadFromFile(folder_.Write("b.xml", "<operators/>"));
  EXPECT_EQ(catalog.Count(), 0u);
}

TEST_F(CatalogReader, ReadsUtf8WithBomAndDeclaredWindows1251) {
  TServiceProviders catalog;
  catalog.LoadFromFile(
      folder_.Write("bom.xml", "\xEF\xBB\xBF<operators><operator id='1'><name>Связь</name></operator></operators>"));
  EXPECT_EQ(catalog[0].FName, "Связь");
  // The five bytes are the same word in Windows-1251, one byte per letter. The reader must follow
  // the declared encoding and hold the name as UTF-8 to match the literal below.
  catalog.LoadFromFile(folder_.Write(
      "cp.xml",
      "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><r><operator id='1'><name>\xD1\xE2\xFF\xE7\xFC</name>"
      "</operator></r>"));
  EXPECT_EQ(catalog[0].FName, "Связь");
}

// The mask strips "(916)123" to "916123" and the format puts 8 in front, giving "8916123".
// Parameters whose name matches no field id exactly, including "Phone" with a capital, pass
// through unchanged.
TEST(ServiceProvider, FormatParamsValuesFormatsOnlyKnownFields) {
  TServiceProvider provider;
  TField phone;
  phone.FId = "phone";
  phone.FMask = "(XXX)XXX";
  phone.FFormat = "8[1][2][3][4][5][6]";
  provider.FFields.push_back(phone);
  TParamsArray params{{"phone", "(916)123"}, {"sum", "(916)123"}, {"Phone", "(916)123"}};
  provider.FormatParamsValues(params);
  EXPECT_EQ(params, (TParamsArray{{"phone", "8916123"}, {"sum", "(916)123"}, {"Phone", "(916)123"}}));

  // "(495)" fits the start of the mask and yields three characters, so position [4] of the format
  // has nothing to take and the call throws.
  TParamsArray tooShort{{"phone", "(495)"}};
  EXPECT_THROW(provider.FormatParamsValues(tooShort), FieldFormatError);
}

}  // namespace
}  // namespace halcyra
