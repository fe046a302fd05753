// The sample catalog the emulator serves, read by the emulator's own reader and by the driver's
// catalog model (the two must agree on it), and the provider-request checks it gives the gateway.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "driver/catalog/group_item.h"
#include "driver/catalog/service_providers.h"
#include "tools/gateway-emulator/catalog.h"
#include "tools/gateway-emulator/point_info.h"
#include "tools/gateway-emulator/provider_check.h"

namespace halcyra::emulator {
namespace {

// The build has to define this macro as a string holding the folder of the sample files.
const std::string kSample = HALCYRA_SAMPLE_SOURCE_DIR;
const std::string kOrigin = "https://127.0.0.1:4433";

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string, which
// the caller has to notice.
std::string ReadSample(const std::string& name) {
  std::ifstream in(kSample + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both readers load the same operators file, the emulator's with its addresses moved to kOrigin
// and the driver's as written. GoogleTest builds a new fixture for each test, so no test sees
// another's changes.
class SampleCatalogTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so the driver's catalog can be loaded here.
  SampleCatalogTest() { driver_catalog_.LoadFromFile(kSample + "/ru_operators.xml"); }
  Catalog catalog_{kSample, kDefaultFileOrigin, kOrigin};
  TServiceProviders driver_catalog_;  // the driver's reading of the same file
};

// Takes each provider's address for each request kind, strips the origin and routes the rest,
// which must lead back to the same provider and kind.
TEST_F(SampleCatalogTest, ServesEveryAddressOnTheEmulatorsOrigin) {
  EXPECT_EQ(catalog_.OperatorsText().find(kDefaultFileOrigin), std::string::npos);
  const ProviderList& providers = catalog_.Providers();
  ASSERT_EQ(providers.size(), 6u);  // the disabled provider is left out
  EXPECT_EQ(providers.Find("199"), nullptr);
  for (size_t i = 0; i < providers.size(); ++i) {
    for (RequestKind kind : kRequestKinds) {
      const std::string& url = providers[i].Endpoint(kind).url;
      ASSERT_TRUE(url.starts_with(kOrigin + "/")) << url;
      // The origin has no trailing slash, so the remaining path keeps its leading one. The
      // assertion above makes cutting by length valid.
      const auto routes = catalog_.Route(url.substr(kOrigin.size()));
      // Exactly one route also means that no two requests in the sample share a path.
      ASSERT_EQ(routes.size(), 1u) << url;
      EXPECT_EQ(routes[0].provider, &providers[i]);
      EXPECT_EQ(routes[0].kind, kind);
    }
  }
  // An unknown path gives an empty list.
  EXPECT_TRUE(catalog_.Route("/cgi-bin/pay/999/check.cgi").empty());
}

// Both readers see the same providers, fields and properties in the same order.
TEST_F(SampleCatalogTest, TheEmulatorReadsItAsTheDriverDoes) {
  const ProviderList& ours = catalog_.Providers();
  // The loop indexes both lists with one counter, so it may run only when the sizes agree; the
  // same holds for the fields and properties below.
  ASSERT_EQ(ours.size(), driver_catalog_.Count());
  for (size_t i = 0; i < ours.size(); ++i) {
    const TServiceProvider& theirs = driver_catalog_[i];
    EXPECT_EQ(ours[i].id, theirs.FId);
    EXPECT_EQ(ours[i].cid, theirs.FCid);
    // Comparing vectors checks the order of the list as well as its members.
    EXPECT_EQ(ours[i].tt_list, std::vector<int64_t>(theirs.FTTList.begin(), theirs.FTTList.end()));
    ASSERT_EQ(ours[i].fields.size(), theirs.FFields.size()) << theirs.FId;
    for (size_t f = 0; f < ours[i].fields.size(); ++f) {
      const ProviderField& field = ours[i].fields[f];
      const TField& their_field = theirs.FFields[f];
      EXPECT_EQ(field.id, their_field.FId);
      // The two field type enumerations are separate and compared by number, so inserting or
      // reordering a value in one of them breaks the match.
      EXPECT_EQ(static_cast<int>(field.kind), static_cast<int>(their_field.FFieldType)) << field.id;
      EXPECT_EQ(field.min_size, their_field.FMinSize) << field.id;
      EXPECT_EQ(field.max_size, their_field.FMaxSize) << field.id;
      EXPECT_EQ(field.required, their_field.FRequired) << field.id;
      // The emulator's reader keeps only whether there is a mask, while the driver keeps its text.
      EXPECT_EQ(field.masked, !their_field.FMask.empty()) << field.id;
      // Only the number of choices is compared, not their contents.
      EXPECT_EQ(field.choices.size(), their_field.FEnum.size()) << field.id;
    }
    for (RequestKind kind : kRequestKinds) {
      const auto& properties = ours[i].Endpoint(kind).properties;
      // The cast relies on RequestKind and TSvcMethod numbering check, payment and status alike.
      const TParamsArray& their_properties = theirs.GetRequest(static_cast<TSvcMethod>(kind)).RequestParams;
      ASSERT_EQ(properties.size(), their_properties.size()) << theirs.FId;
      for (size_t p = 0; p < properties.size(); ++p) {
        EXPECT_EQ(properties[p].name, their_properties[p].Key);
        EXPECT_EQ(properties[p].value, their_properties[p].Value);
      }
    }
  }
}

// Pins the content of the sample that other checks lean on, such as the optional METER and the
// constant PAY_TOOL, so an edit to the file shows up here first.
TEST_F(SampleCatalogTest, HasWhatARetailPointSells) {
  const TServiceProviders& providers = driver_catalog_;
  // Mobile top-up with a phone mask.
  const TField* phone = providers.GetProvider("101")->GetField("PHONE");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->FMask, "+7(XXX)XXX-XX-XX");
  // The mask's +7 is not part of the data: the result has ten digits. Provider 102 differs, since
  // its field yields eleven digits beginning with 7 even though the entered text has no country
  // code.
  EXPECT_EQ(phone->GetFieldData("+7(916)123-45-67"), "9161234567");
  EXPECT_EQ(providers.GetProvider("102")->GetField("PHONE")->GetFieldData("(916) 123-45-67"), "79161234567");
  // Utilities with an account number and enumerations.
  const TServiceProvider& water = *providers.GetProvider("202");
  EXPECT_EQ(water.GetField("ACCOUNT")->FFieldType, TFieldType::number);
  EXPECT_EQ(water.GetField("SERVICE")->FEnum.size(), 3u);
  EXPECT_EQ(providers.GetProvider("201")->GetField("TARIFF")->FFieldType, TFieldType::enum_);
  EXPECT_FALSE(providers.GetProvider("201")->GetField("METER")->FRequired);
  // Internet.
  EXPECT_EQ(providers.GetProvider("301")->GetField("LOGIN")->FFieldType, TFieldType::text);
  // Properties with placeholders and constants.
  EXPECT_EQ(ParamValue(providers.GetProvider("101")->FCheckRequest.RequestParams, "NUMBER"), "{PHONE}");
  // A value without braces is a constant sent as it stands, unlike {PHONE} above, which names a
  // field.
  EXPECT_EQ(ParamValue(providers.GetProvider("101")->FCheckRequest.RequestParams, "PAY_TOOL"), "0");
  // One provider with its own receipt template, which lies beside the catalog.
  EXPECT_EQ(water.FRecTemplateFile, "receipt_vodokanal.xml");
  pugi::xml_document receipt;
  ASSERT_TRUE(receipt.load_file((kSample + "/" + water.FRecTemplateFile).c_str()));
  EXPECT_TRUE(receipt.document_element().child("string"));
  EXPECT_TRUE(receipt.document_element().child("delimiter"));
  for (size_t i = 0; i < providers.Count(); ++i) {
    // Compares addresses to skip the water provider, since it is a reference into this same list.
    if (&providers[i] != &water) {
      EXPECT_TRUE(providers[i].FRecTemplateFile.empty());
    }
  }
}

// A provider stays if its cid or at least one number in its tt_list is allowed; it is removed only
// when none of them is.
TEST_F(SampleCatalogTest, TheAccessFilterRemovesExactlyOneProvider) {
  PointInfo point;
  std::string reason;
  ASSERT_TRUE(point.Load(ReadSample("point_info.xml"), reason)) << reason;
  std::set<std::string> removed;
  const ProviderList& providers = catalog_.Providers();
  for (size_t i = 0; i < providers.size(); ++i) {
    const Provider& p = providers[i];
    bool allowed = point.Allows(static_cast<int>(p.cid));
    // Each number can only turn the answer to true, so a refused one doesn't cancel an earlier
    // permission.
    for (int64_t n : p.tt_list) allowed = allowed || point.Allows(static_cast<int>(n));
    if (!allowed) removed.insert(p.id);
  }
  // The whole set is compared, so a further removal fails the test just as a missing one does.
  EXPECT_EQ(removed, std::set<std::string>{"302"});
  // Provider 202 stays through its tt_list alone.
  EXPECT_FALSE(point.Allows(static_cast<int>(providers.Find("202")->cid)));
}

// Every provider named in the category tree must be in the emulator's list. Disabled providers are
// left out of that list, so naming one here would fail.
TEST_F(SampleCatalogTest, CategoryTreeNamesCatalogProviders) {
  TGroupItem tree;
  tree.LoadFromFile(kSample + "/ru_category.xml");
  ASSERT_EQ(tree.FItems.size(), 4u);
  EXPECT_EQ(tree.FItems[0].FName, "Мобильная связь");
  EXPECT_TRUE(tree.FItems[3].FItems.empty());  // a group without providers
  // A std::function is used because the lambda calls itself through the captured reference, which
  // an auto variable would not allow.
  std::function<void(const TGroupItem&)> walk = [&](const TGroupItem& node) {
    for (const auto& child : node.FItems) {
      if (child.FGroupItemType == TGroupItemType::element) {
        EXPECT_NE(catalog_.Providers().Find(child.FId), nullptr) << child.FId;
      }
      // Descends into each child whatever its type, so groups nested at any depth are reached.
      walk(child);
    }
  };
  walk(tree);
}

// A document is loaded once, then two bad ones are offered to the same object to show that a
// failed Load leaves the earlier state in place.
TEST(PointInfoTest, ServesTheDocumentWithoutDeclarationAndRefusesIncompleteOnes) {
  PointInfo point;
  std::string reason;
  ASSERT_TRUE(point.Load(ReadSample("point_info.xml"), reason)) << reason;
  const std::string xml = point.ReplyXml();
  // Starting with the root element proves that no XML declaration precedes it, so the reply can be
  // placed inside another document.
  EXPECT_TRUE(xml.starts_with("<point_info>"));
  EXPECT_NE(xml.find("<access_string>111110</access_string>"), std::string::npos);
  EXPECT_EQ(point.AccessString(), "111110");
  EXPECT_FALSE(point.Load("<x><dealer/><point/></x>", reason));
  EXPECT_FALSE(point.Load("not xml", reason));
  EXPECT_EQ(point.AccessString(), "111110");  // a refused document changes nothing
}

// A request's fields after the base six.
MessageFields Tail(std::initializer_list<MessageField> fields) {
  // The base fields only hold their places here. CheckProviderRequest receives no point codes, so
  // SD, AP and OP need not match any.
  MessageFields all = {{"SD", "1"},
                       {"AP", "2"},
                       {"OP", "3"},
                       {"DATE", "01.01.2026 10:00:00"},
                       {"SESSION", "0000000001"},
                       {"ACCEPT_KEYS", "900001"}};
  all.insert(all.end(), fields);
  return all;
}

// After the base six come AMOUNT, AMOUNT_ALL and then the provider's properties in catalog order.
// Code 10 stands for a wrong structure, constant or list item, 7 for a bad amount, 85 for a bad
// full amount, 8 for a malformed or absent phone, 23 for a phone of zeros and 9 for a short
// account or login. A check without any properties passes, but one that has only some of them does
// not.
TEST_F(SampleCatalogTest, ProviderRequestChecks) {
  struct Case {
    const char* why;
    const char* provider;
    RequestKind kind;
    MessageFields fields;
    int code;  // 0: accepted
  };
  const auto check = RequestKind::check;
  // In the electricity rows one property joins two fields, and the optional METER is left empty
  // but keeps its name: TARIFF=2;METER=. Zero amounts pass, and so does a full amount of 99.99
  // against an amount of 100, so this check doesn't compare the two.
  const Case cases[] = {
      {"mobile top-up", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "102.5"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}}), 0},
      {"phone with a letter", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"NUMBER", "916123456a"}, {"PAY_TOOL", "0"}}), 8},
      {"phone too short", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"NUMBER", "916123456"}, {"PAY_TOOL", "0"}}), 8},
      {"phone of zeros", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"NUMBER", "0000000000"}, {"PAY_TOOL", "0"}}), 23},
      {"phone missing", "101", check, Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"PAY_TOOL", "0"}}), 8},
      {"constant missing", "101", check, Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"NUMBER", "9161234567"}}),
       10},
      {"constant changed", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "1"}}), 10},
      {"properties out of order", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"PAY_TOOL", "0"}, {"NUMBER", "9161234567"}}), 10},
      {"unknown field", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}, {"X", "1"}}), 10},
      {"amount with a trailing zero", "101", check,
       Tail({{"AMOUNT", "100.50"}, {"AMOUNT_ALL", "100.5"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}}), 7},
      {"amount zero", "101", check,
       Tail({{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}}), 0},
      {"full amount malformed", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "1,5"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}}), 85},
      {"full amount below amount", "101", check,
       Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "99.99"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}}), 0},
      {"no parameters: no property at all", "101", check, Tail({{"AMOUNT", "100"}, {"AMOUNT_ALL", "100"}}), 0},
      {"negative amount", "101", check,
       Tail({{"AMOUNT", "-100"}, {"AMOUNT_ALL", "100"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}}), 7},
      {"amounts swapped", "101", check,
       Tail({{"AMOUNT_ALL", "100"}, {"AMOUNT", "100"}, {"NUMBER", "9161234567"}, {"PAY_TOOL", "0"}}), 10},
      {"formatted phone", "102", check,
       Tail(
           {{"AMOUNT", "50"}, {"AMOUNT_ALL", "50"}, {"NUMBER", "79161234567"}, {"PAY_TOOL", "0"}, {"CURRENCY", "RUB"}}),
       0},
      {"electricity", "201", check,
       Tail({{"AMOUNT", "1500"},
             {"AMOUNT_ALL", "1500"},
             {"ACCOUNT", "12345678"},
             {"SERVICE", "ELECTRICITY"},
             {"ADD_INFO", "TARIFF=2;METER="}}),
       0},
      {"account too short", "201", check,
       Tail({{"AMOUNT", "1500"},
             {"AMOUNT_ALL", "1500"},
             {"ACCOUNT", "1234567"},
             {"SERVICE", "ELECTRICITY"},
             {"ADD_INFO", "TARIFF=2;METER="}}),
       9},
      {"water", "202", check,
       Tail({{"AMOUNT", "700.25"}, {"AMOUNT_ALL", "700.25"}, {"ACCOUNT", "123456"}, {"SERVICE", "GVS"}}), 0},
      {"unknown item", "202", check,
       Tail({{"AMOUNT", "700"}, {"AMOUNT_ALL", "700"}, {"ACCOUNT", "123456"}, {"SERVICE", "GAS"}}), 10},
      {"login too short", "301", check, Tail({{"AMOUNT", "500"}, {"AMOUNT_ALL", "500"}, {"ACCOUNT", "ab"}}), 9},
      {"status", "101", RequestKind::status, Tail({{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}}), 0},
      {"status with a property", "101", RequestKind::status,
       Tail({{"AMOUNT", "0"}, {"AMOUNT_ALL", "0"}, {"NUMBER", "9161234567"}}), 10},
      {"status without amounts", "101", RequestKind::status, Tail({}), 10},
  };
  for (const auto& c : cases) {
    // A new request for each case keeps results from carrying over. Its contents are not examined;
    // only the verdict is.
    ProviderRequest request;
    // Find returns null for an unknown id, so every provider named in the table must exist and be
    // enabled in the sample.
    const auto rejection = CheckProviderRequest(*catalog_.Providers().Find(c.provider), c.kind, c.fields, request);
    // An absent rejection is turned into 0, so accepted and refused cases share one comparison,
    // and the reason is printed only when there is one.
    EXPECT_EQ(rejection ? rejection->code : 0, c.code) << c.why << (rejection ? ": " + rejection->reason : "");
  }
}

// The code depends on the provider's property: NUMBER of 101 holds a phone and gives 17, ACCOUNT
// of 201 gives 19. These differ from 8 and 9, which the request check gives for malformed values.
TEST_F(SampleCatalogTest, MismatchCodeTellsPhoneFromAccount) {
  EXPECT_EQ(MismatchCode(*catalog_.Providers().Find("101"), "NUMBER"), 17);
  EXPECT_EQ(MismatchCode(*catalog_.Providers().Find("201"), "ACCOUNT"), 19);
}

}  // namespace
}  // namespace halcyra::emulator
