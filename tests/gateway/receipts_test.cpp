// The point information asked at switch-on, and receipts built from templates after a sale.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/gateway/gateway_fixture.h"

namespace halcyra::test {
namespace {

using ::testing::HasSubstr;

// The expected values stand in the field order of TPointInfo: the dealer's id, name, address,
// phone, INN and contract, then the point's id, name, address and access string, then the user's
// id and name. The comparison is positional, so swapping two string fields in the struct would
// still compile and show up only here.
TEST_F(GatewayTest, PointInformationFillsEveryField) {
  EnableDevice();
  EXPECT_EQ(device->PointInfo(), (TPointInfo{"77", "ООО \"Платежный агент\"", "г. Москва, ул. Тверская, д. 1",
                                             "8-800-100-20-30", "7701234567", "Д-15/2024", "512", "Касса №3",
                                             "г. Тверь, пр. Победы, д. 7", "1111111111", "9", "Иванова А. П."}));
  std::string name, address;
  // Dealer and point both have a name and an address; GetPointInfo gives the point's pair.
  EXPECT_TRUE(device->GetPointInfo(name, address));
  EXPECT_EQ(name, "Касса №3");
  EXPECT_EQ(address, "г. Тверь, пр. Победы, д. 7");
}

TEST_F(GatewayTest, TestModeAsksTheDemonstrationHost) {
  Gateway().On(kDemoPointInfoPath, Answer(PointInfoLines("01")));
  // The mode has to be set before the switch-on, because that is when the point information is
  // asked. The reply's access string "01" shows that the demonstration path was the one read.
  device->SetTestMode(true);
  EnableDevice();
  EXPECT_EQ(device->PointInfo().PointAccessString, "01");
  EXPECT_TRUE(SeenAt(kPointInfoPath).empty());
}

class ReceiptsTest : public GatewayTest {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    EnableDevice();
    LoadTestCatalog();
    // The numbers of these two replies come back in the printed receipt: SESSION from the check,
    // TRANSID and DATE from the payment.
    Gateway().On("/check", Answer({"ERROR=0", "SESSION=0000054321"}));
    Gateway().On("/payment", Answer({"ERROR=0", "TRANSID=778899", "DATE=15.12.2026 12:00:01"}));
  }

  // Check and payment for the mobile provider; the receipt is then the payment's.
  void Sell() {
    // An ASSERT that fails here leaves only this helper, and the calling test goes on. The amounts
    // are in ten-thousandths: 1500000 is 150 to be credited and 1525000 is 152.5 taken from the
    // payer.
    std::string session, transaction;
    TParamsArray phone = {{"NUMBER", "+7(916)123-45-67"}};
    ASSERT_TRUE(device->CheckPayment("101", TMoney{1500000}, TMoney{1525000}, phone, session));
    ASSERT_TRUE(device->Payment("101", TMoney{1500000}, TMoney{1525000}, phone, session, transaction))
        << device->LastResultDescription();
  }

  // The name may hold a subfolder, as "sub/nested.xml" does; the test that uses one creates the
  // folder first.
  void WriteTemplate(const std::string& name, const std::string& body) {
    WriteFile(DataFolder() + name, "<receipt>" + body + "</receipt>");
  }
};

TEST_F(ReceiptsTest, TheShippedTemplatePrintsTheSale) {
  Sell();
  std::string receipt = device->GetReceiptText();
  // This date belongs to the client's own message and follows the running clock, so it is read
  // back rather than written down. The gateway's DATE is fixed by the reply and prints on a line
  // of its own further down.
  std::string date = device->GetMsgField("DATE");
  std::string expected =
      "ООО \"Платежный агент\"\r\n"
      "ИНН 7701234567\r\n"
      "г. Москва, ул. Тверская, д. 1\r\n"
      "\r\n"
      "ЧЕК ОБ ОПЛАТЕ УСЛУГ\r\n"
      "Пункт приема: Касса №3\r\n"
      "Адрес пункта: г. Тверь, пр. Победы, д. 7\r\n"
      "Кассир: Иванова А. П.\r\n"
      "Дата и время: " +
      date +
      "\r\n"
      "\r\n"
      "Получатель: МобиТел\r\n"
      "Номер сессии: 0000054321\r\n"
      "Номер транзакции: 778899\r\n"
      "Время в системе: 15.12.2026 12:00:01\r\n"
      "Сумма к зачислению: 150 Руб.\r\n"
      "Принято от плательщика: 152.5 Руб.\r\n"
      "\r\n"
      "Коды точки: SD 15, AP 512, OP 9\r\n"
      "Служба поддержки: 8-800-100-20-30\r\n"
      "Сохраняйте чек до зачисления платежа.\r\n"
      "Спасибо!\r\n";
  EXPECT_EQ(receipt, expected);
}

struct LineCase {
  const char* line;
  std::string printed;
};

TEST_F(ReceiptsTest, VariablesOfTheSale) {
  Sell();
  // The number was given as +7(916)123-45-67 and prints as 9161234567, so a template sees the
  // value after the provider's field format was applied. In the last case the percent sign is
  // never closed, and everything from it to the end of the line is dropped.
  for (const LineCase& c : {
           LineCase{"%TRANSID%", "778899"},
           {"%PHONE%", ""},  // a property of the check, not of the payment
           {"%NUMBER%", "9161234567"},
           {"%PAY_TYPE%", "1"},
           {"%RECIPIENT%", "ПАО МобиТел"},
           {"%OPERATOR_BRAND%", "МобиТел"},
           {"%AMOUNT_ALL% %CURRENCY%", "152.5 Руб."},
           {"%ACCEPT_KEYS%", "2002"},
           {"%NOTHING%", ""},
           {"Итого %AMOUNT", "Итого "},
       }) {
    EXPECT_EQ(device->ExpandReceiptLine(c.line), c.printed) << c.line;
  }
}

TEST_F(ReceiptsTest, WithoutAProviderOnlyTheMessageAndPointRemain) {
  Sell();
  // Clear drops the provider of the sale, so the variables taken from the catalog become empty,
  // while the point's name and the SD code still have their values.
  device->Clear();
  EXPECT_EQ(device->ReceiptVariable("OPERATOR_BRAND"), "");
  EXPECT_EQ(device->ReceiptVariable("RECIPIENT"), "");
  EXPECT_EQ(device->ReceiptVariable("TERMINAL_NAME"), "Касса №3");
  EXPECT_EQ(device->ReceiptVariable("SD"), "15");
}

TEST_F(ReceiptsTest, LinesWrapToTheLineLength) {
  Sell();
  WriteTemplate("short.xml", "<string>aaaaa bbbbb</string><delimiter/><string>%TRANSID%</string>");
  device->SetRecLineLength(10);
  // "aaaaa bbbbb" has 11 characters against a width of 10, so it breaks after the space, which
  // stays at the end of the first line. The delimiter element gives an empty line, and the last
  // line is closed by CR LF too.
  EXPECT_EQ(device->BuildReceipt("short.xml"), "aaaaa \r\nbbbbb\r\n\r\n778899\r\n");
}

TEST_F(ReceiptsTest, TemplateNamesReachOnlyTheirFolders) {
  Sell();
  // An element the receipt builder does not know adds nothing, not even an empty line.
  WriteTemplate("own.xml", "<string>own %TRANSID%</string><ignored>x</ignored>");
  std::filesystem::create_directories(DataFolder() + "sub");
  WriteTemplate("sub/nested.xml", "<string>nested</string>");
  std::string outside = (std::filesystem::path(DataFolder()).parent_path().parent_path() / "outside.xml").string();
  WriteFile(outside, "<receipt><string>outside</string></receipt>");
  std::string standard = device->BuildReceipt("");
  // The default receipt is the yardstick for the refused names below, so it is first shown to be a
  // real receipt; otherwise two equal error texts would pass.
  ASSERT_THAT(standard, HasSubstr("778899"));
  EXPECT_EQ(device->BuildReceipt("own.xml"), "own 778899\r\n");
  EXPECT_EQ(device->BuildReceipt("sub/nested.xml"), "nested\r\n");
  // A missing file, a path out of the folders and an absolute path all get the default.
  for (const std::string& name : {std::string("missing.xml"), std::string("../../outside.xml"),
                                  std::string("sub/../../../outside.xml"), outside}) {
    EXPECT_EQ(device->BuildReceipt(name), standard) << name;
  }
}

TEST_F(ReceiptsTest, ABrokenTemplateBecomesTheReceiptText) {
  Sell();
  WriteFile(DataFolder() + "empty.xml", "");
  WriteFile(DataFolder() + "broken.xml", "<receipt><string>");
  device->SetRecLineLength(10);
  // A file that exists but cannot be parsed does not fall back to the default template as a
  // missing one does: the error text becomes the receipt. It is wrapped like other text, "Шаблон
  // не " filling exactly 10 characters, but gets no closing CR LF.
  EXPECT_EQ(device->BuildReceipt("empty.xml"), "Шаблон не \r\nнайден");
  EXPECT_EQ(device->BuildReceipt("broken.xml"), "Шаблон не \r\nнайден");
}

TEST_F(ReceiptsTest, AProviderTemplateFromTheCatalog) {
  WriteTemplate("water.xml", "<string>Вода: %ACCOUNT%</string>");
  Gateway().On("/check", Answer({"ERROR=0"}));
  std::string session;
  // The format of this provider's field cannot be applied; the check goes out for another id.
  device->ServiceProviders().GetProvider("202")->FFields.clear();
  ASSERT_TRUE(device->CheckPayment("202", TMoney{10000}, TMoney{10000}, {{"ACCOUNT", "12-34"}}, session))
      << device->LastResultDescription();
  // No payment was made here: a successful check is enough for a receipt, and the provider then
  // picks the template.
  EXPECT_EQ(device->GetReceiptText(), "Вода: 12-34\r\n");
  std::filesystem::remove(DataFolder() + "water.xml");
  // The template is looked up at each call, so removing the file between two calls brings back the
  // default one without a new check.
  EXPECT_THAT(device->GetReceiptText(), HasSubstr("ЧЕК ОБ ОПЛАТЕ УСЛУГ"));
}

// A receipt template another user could have written would print what she likes (a number
// the customer did not pay): it is not used, and the receipt says why.
TEST_F(ReceiptsTest, ATemplateWritableByOthersIsNotUsed) {
  Sell();
  WriteTemplate("own.xml", "<string>own %TRANSID%</string>");
  ASSERT_EQ(::chmod((DataFolder() + "own.xml").c_str(), 0666), 0);
  // The message holds a full path; at a small width it would be wrapped and the comparison below
  // would fail.
  device->SetRecLineLength(200);
  EXPECT_EQ(device->BuildReceipt("own.xml"),
            "Файл " + DataFolder() + "own.xml доступен для изменения другим пользователям");
}

TEST_F(ReceiptsTest, ADefaultTemplateWritableByOthersFailsTheSwitchOn) {
  const std::string shipped = DriverFolder() + "payment.xml";
  ASSERT_EQ(::chmod(shipped.c_str(), 0666), 0);
  // The default template is examined already at the switch-on, and the refusal comes as a false
  // result with a description, not as an exception.
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Файл " + shipped + " доступен для изменения другим пользователям");
  ::chmod(shipped.c_str(), 0644);
}

}  // namespace
}  // namespace halcyra::test
