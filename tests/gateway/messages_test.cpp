// Building, signing, sending, verifying and parsing gateway messages, on the wire against the
// loopback gateway.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "driver/gateway/form_coding.h"
#include "driver/gateway/gateway_texts.h"
#include "platform/text/ansi_text.h"
#include "tests/support/file_mode.h"
#include "tests/gateway/gateway_fixture.h"

namespace halcyra::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class MessagesTest : public GatewayTest {};

// The sessions are taken from what the gateway received, not from the device's own fields, so this
// covers the messages as sent.
TEST_F(MessagesTest, ConsecutiveMessagesCarryDifferentSessions) {
  EnableDevice();
  ASSERT_TRUE(device->RequestPointInfo()) << device->LastResultDescription();
  std::vector<SeenRequest> seen = SeenAt(kPointInfoPath);
  // Switching the device on sends one point-information request of its own; with the explicit call
  // above that makes two.
  ASSERT_EQ(seen.size(), 2u);
  // Index 4 is the SESSION line of a message.
  EXPECT_NE(MessageLines(RequestMessage(seen[0]))[4], MessageLines(RequestMessage(seen[1]))[4]);
}

// Neither device is switched on or cleared, so the session has to be there from construction. Two
// empty values would compare equal and fail the test too.
TEST_F(MessagesTest, TwoClientsStartedTogetherDrawDifferentSessions) {
  auto other = NewDevice();
  EXPECT_NE(device->GetMsgField("SESSION"), other->GetMsgField("SESSION"));
}

// A cleared message has six lines with the session at index 4, so AMOUNT lands at index 6 and
// AMOUNT_ALL at 7, eight in all. Field names match whatever their case, but whole: once AMOUNT is
// removed it reads as empty although AMOUNT_ALL is still there.
TEST_F(MessagesTest, FieldsAreReplacedInPlaceAppendedAtTheEndAndRemovedWhenEmpty) {
  device->Clear();
  device->SetMsgField("AMOUNT", "150");
  device->SetMsgField("AMOUNT_ALL", "152.5");
  device->SetMsgField("session", "0000000042");
  std::vector<std::string> lines = MessageLines(device->MsgFields().Text());
  ASSERT_EQ(lines.size(), 8u);
  // Replacing a field rewrites the whole line, so the name takes the spelling of the latest call
  // while the position stays.
  EXPECT_EQ(lines[4], "session=0000000042");
  EXPECT_EQ(lines[7], "AMOUNT_ALL=152.5");
  EXPECT_EQ(device->GetMsgField("SESSION"), "0000000042");
  device->SetMsgField("Amount", "");
  EXPECT_EQ(device->GetMsgField("AMOUNT"), "");
  EXPECT_EQ(device->MsgFields().Count(), 7u);
}

TEST_F(MessagesTest, ReplyFieldsAreTheLinesBetweenBeginAndEnd) {
  EnableDevice();
  // The document's header stands before its "BEGIN", the signature block after its "END".
  std::string reply = SignedReply({"ERROR=0", "SESSION=0000012345", "X=a=b"});
  // Checks the test's own premise: with nothing in front of "BEGIN" the test could not show that
  // such lines are left out of the reply fields.
  ASSERT_LT(reply.find("00002002"), reply.find("BEGIN\r\n"));
  Gateway().On("/probe",
               [reply](const SeenRequest&, httplib::Response& response) { response.set_content(reply, "text/plain"); });
  device->Clear();
  ASSERT_TRUE(device->SendMessage(GatewayBase() + "/probe", true)) << device->LastResultDescription();
  EXPECT_THAT(device->ReplyFields().Lines(), ElementsAre("ERROR=0", "SESSION=0000012345", "X=a=b"));
  // The value runs from the first "=" to the end of the line, so "X=a=b" gives "a=b", and the name
  // is found in either case.
  EXPECT_EQ(device->GetReplyField("x"), "a=b");
  EXPECT_EQ(device->LastResultDescription(), "Ошибок нет");
}

// A reply the gateway (or a broken network) may send, and what the exchange makes of it.
struct ReplyCase {
  const char* name;
  // Fills in the HTTP response, including its status where the case needs one.
  std::function<void(httplib::Response&)> reply;
  bool result;
  // The exact LastResultDescription expected after the exchange, for successes as well as
  // failures.
  std::string text;
};

// The case's own name in test listings, instead of its raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

void SetSigned(httplib::Response& response, const std::vector<std::string>& lines) {
  response.set_content(SignedReply(lines), "text/plain");
}

// The text is converted to the ANSI code page before it is escaped, so a Russian letter travels as
// one escaped byte and not as a UTF-8 pair.
std::string Cp1251Escaped(const std::string& utf8) { return FormEncode(ToAnsi(utf8).bytes()); }

// A signed reply succeeds with ERROR=0. Otherwise ERRMSG gives the text if present, then the
// driver's own text for the code, then the general unknown-error text. Bodies that cannot be split
// end in an index text: 0 when no "BEGIN" line is found, -1 when "BEGIN" has no "END" after it.
std::vector<ReplyCase> ReplyCases() {
  return {
      {"NoErrorAndNoText", [](auto& r) { SetSigned(r, {"ERROR=0"}); }, true, "Ошибок нет"},
      {"ErrorWithPercentEncodedText",
       [](auto& r) {
         SetSigned(r, {"ERROR=23", "ERRMSG=" + Cp1251Escaped("Абонент не найден")});
       },
       false, "Абонент не найден"},
      {"TextEndingInAPlainLetter",
       [](auto& r) {
         // "%41" is the letter A and "+" is a space, which gives "A b".
         SetSigned(r, {"ERROR=30", "ERRMSG=%41+b"});
       },
       false, "A b"},
      {"NoErrorField", [](auto& r) { SetSigned(r, {"SESSION=1"}); }, false, "Низвестная ошибка"},
      {"ErrorNotANumber", [](auto& r) { SetSigned(r, {"ERROR=zero"}); }, false, "Низвестная ошибка"},
      {"ErrorCodeWithText", [](auto& r) { SetSigned(r, {"ERROR=31"}); }, false,
       "Превышено количество одновременно обрабатываемых запросов (Халкира)"},
      {"ErrorCodeWithoutText", [](auto& r) { SetSigned(r, {"ERROR=14"}); }, false, "Низвестная ошибка"},
      {"BadEscapeInText",
       [](auto& r) {
         // The two characters after "%" are "+o", which are not hexadecimal digits. The whole text
         // is then replaced by kBadEscapeText; no half-decoded part is shown.
         SetSigned(r, {"ERROR=5", "ERRMSG=50%+off"});
       },
       false, kBadEscapeText},
      {"EscapeCutShort",
       [](auto& r) {
         // The text ends after one digit of the escape, so the decoder must check the length
         // before it reads the second.
         SetSigned(r, {"ERROR=5", "ERRMSG=abc%4"});
       },
       false, kBadEscapeText},
      {"LineBreaksAndTabsInTextBecomeSpaces",
       [](auto& r) {
         // Control characters are replaced one for one after decoding: CR and LF give two spaces,
         // the tab one, and 0x7F with the zero byte two. The zero byte must not end the text, or
         // the "d" would be lost.
         SetSigned(r, {"ERROR=23", "ERRMSG=a%0D%0Ab%09c%7F%00d"});
       },
       false, "a  b c  d"},
      {"RawControlByteInTextBecomesASpace",
       [](auto& r) {
         // The same replacement applies to bytes that arrive without escaping, here 0x1B and 0x7F.
         SetSigned(r, {"ERROR=23", std::string("ERRMSG=x\x1by\x7fz")});
       },
       false, "x y z"},
      {"SignedByAnotherKey",
       [](auto& r) { r.set_content(SignedReplyBy({"ERROR=0"}, &Keys().strangerSecret), "text/plain"); }, false,
       "Подпись не соответствует содержимому документа"},
      {"ChangedAfterSigning",
       [](auto& r) {
         std::string reply = SignedReply({"ERROR=7"});
         // Both strings are seven characters long, so the document keeps its length and layout,
         // and the signature check alone can notice the change.
         reply.replace(reply.find("ERROR=7"), 7, "ERROR=0");
         r.set_content(reply, "text/plain");
       },
       false, "Подпись не соответствует содержимому документа"},
      {"UnsignedBody", [](auto& r) { r.set_content(ReplyBody({"ERROR=0"}), "text/plain"); }, false,
       "Неверный формат документа"},
      {"NoBegin", [](auto& r) { r.set_content("<html>Service unavailable</html>", "text/html"); }, false,
       "List index out of bounds (0)"},
      {"EmptyBody", [](auto& r) { r.set_content("", "text/plain"); }, false, "List index out of bounds (0)"},
      {"NoEnd", [](auto& r) { r.set_content("BEGIN\r\nERROR=0\r\n", "text/plain"); }, false,
       "List index out of bounds (-1)"},
      {"BinaryGarbage",
       [](auto& r) {
         // The length of 9 is given because the data starts with a zero byte, which would
         // otherwise make an empty string. The literal is split before "BEGIN" because B and E are
         // hexadecimal digits and would be read as part of "\xff".
         r.set_content(std::string("\0\x98\xff"
                                   "BEGIN\x01",
                                   9),
                       "text/plain");
       },
       false, "List index out of bounds (0)"},
      {"ServerError",
       [](auto& r) {
         // The body is correctly signed and says ERROR=0, so the case shows that the HTTP status
         // decides before the body does.
         r.status = 500;
         SetSigned(r, {"ERROR=0"});
       },
       false, "Внутренняя ошибка сервера (код ответа HTTP=500)"},
  };
}

class ReplyTest : public GatewayTest, public ::testing::WithParamInterface<ReplyCase> {};

// SendMessage's result and the description are compared separately, so a case with the right
// result but the wrong text still fails.
TEST_P(ReplyTest, EndsWithTheResultAndTextOfTheReply) {
  EnableDevice();
  auto reply = GetParam().reply;
  Gateway().On("/probe", [reply](const SeenRequest&, httplib::Response& response) { reply(response); });
  device->Clear();
  EXPECT_EQ(device->SendMessage(GatewayBase() + "/probe", true), GetParam().result);
  EXPECT_EQ(device->LastResultDescription(), GetParam().text);
}

// The name becomes part of the test's name, where googletest accepts letters, digits and
// underscores and wants no duplicates; new cases must keep to that.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest, ::testing::ValuesIn(ReplyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The unsigned block says ERROR=0 and the signed one ERROR=7. A parser that took the first block
// it met would report success with a session nobody signed.
TEST_F(MessagesTest, LinesBeforeTheSignedDocumentAreRefused) {
  EnableDevice();
  std::string reply = ReplyBody({"ERROR=0", "SESSION=1111111111"}) + SignedReply({"ERROR=7"});
  Gateway().On("/probe",
               [reply](const SeenRequest&, httplib::Response& response) { response.set_content(reply, "text/plain"); });
  device->Clear();
  EXPECT_FALSE(device->SendMessage(GatewayBase() + "/probe", true));
  EXPECT_EQ(device->LastResultDescription(), "Неверный формат документа");
}

// Unlike lines in front, lines behind the signature do not fail the exchange. They must stay out
// of the reply fields, though: here they carry a transaction and a result that the signature does
// not cover.
TEST_F(MessagesTest, LinesAfterTheSignedDocumentAreNotRead) {
  EnableDevice();
  std::string reply = SignedReply({"ERROR=0", "SESSION=2222222222"}) + "\r\n" + ReplyBody({"TRANSID=666", "RESULT=7"});
  Gateway().On("/probe",
               [reply](const SeenRequest&, httplib::Response& response) { response.set_content(reply, "text/plain"); });
  device->Clear();
  ASSERT_TRUE(device->SendMessage(GatewayBase() + "/probe", true)) << device->LastResultDescription();
  EXPECT_THAT(device->ReplyFields().Lines(), ElementsAre("ERROR=0", "SESSION=2222222222"));
  EXPECT_EQ(device->GetReplyField("TRANSID"), "");
}

TEST_F(MessagesTest, TruncatedReplyFails) {
  EnableDevice();
  std::string reply = SignedReply({"ERROR=0"});
  Gateway().On("/probe", [reply](const SeenRequest&, httplib::Response& response) {
    // The announced length is 100 bytes more than the reply has. The first call writes half of the
    // reply, and the next one, at a non-zero offset, returns false, which makes httplib break off
    // the response.
    response.set_content_provider(reply.size() + 100, "text/plain",
                                  [reply](size_t offset, size_t, httplib::DataSink& sink) {
                                    if (offset == 0) sink.write(reply.data(), reply.size() / 2);
                                    return offset == 0;
                                  });
  });
  device->Clear();
  EXPECT_FALSE(device->SendMessage(GatewayBase() + "/probe", true));
  // The same fragment is expected of a cut reply, a timeout, a refused connection and a rejected
  // certificate; the rest of the text is left open.
  EXPECT_THAT(device->LastResultDescription(), HasSubstr("код ошибки"));
}

TEST_F(MessagesTest, SlowReplyGivesUpAfterTheReceiveTimeout) {
  EnableDevice();
  // The current settings are read first and one member changed, so the others keep the fixture's
  // values.
  TransportSettings settings = device->Transport();
  settings.receive_timeout = std::chrono::seconds(1);
  device->SetTransport(settings);
  Gateway().On("/slow", [](const SeenRequest&, httplib::Response& response) {
    // The handler sleeps 9 seconds against a timeout of 1. If the timeout were ignored, a good
    // signed reply would arrive and SendMessage would return true.
    std::this_thread::sleep_for(std::chrono::seconds(9));
    response.set_content(SignedReply({"ERROR=0"}), "text/plain");
  });
  device->Clear();
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(device->SendMessage(GatewayBase() + "/slow", true));
  // The bound is deliberately loose: it catches a call that hangs, not one that is a little late
  // on a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_THAT(device->LastResultDescription(), HasSubstr("код ошибки"));
}

TEST_F(MessagesTest, RefusedConnectionFailsWithTheTransportText) {
  EnableDevice();
  device->Clear();
  // Port 1 on loopback has no listener.
  EXPECT_FALSE(device->SendMessage("https://127.0.0.1:1/probe", true));
  EXPECT_THAT(device->LastResultDescription(), HasSubstr("код ошибки"));
}

TEST_F(MessagesTest, UntrustedCertificateFails) {
  EnableDevice();
  const auto stranger = halcyra::emulator::TlsIdentity::MakeSelfSigned("127.0.0.1");
  LoopbackServer untrusted(stranger.certificate.get(), stranger.key.get());
  untrusted.On("/probe", Answer({"ERROR=0"}));
  device->Clear();
  EXPECT_FALSE(device->SendMessage("https://" + untrusted.HostPort() + "/probe", true));
  EXPECT_THAT(device->LastResultDescription(), HasSubstr("код ошибки"));
  // The handshake fails before the request is written, so the message never reaches a server that
  // could not prove itself.
  EXPECT_TRUE(untrusted.Seen().empty());
}

TEST_F(MessagesTest, AMessageTooLongForTheUsualBufferGoesOutWhole) {
  EnableDevice();
  Gateway().On("/probe", Answer({"ERROR=0"}));
  device->Clear();
  std::string long_value;
  // 1500 rounds of a letter and a space make 3000 characters, or 4500 bytes in UTF-8. The value
  // also ends in a space, so trimming or cutting anywhere would show in the comparison below.
  for (int i = 0; i < 1500; ++i) long_value += "Ж ";
  device->SetMsgField("COMMENT", long_value);
  ASSERT_TRUE(device->SendMessage(GatewayBase() + "/probe", true)) << device->LastResultDescription();
  std::vector<std::string> lines = LastMessageAt("/probe");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[6], "COMMENT=" + long_value);
}

TEST_F(MessagesTest, AMessageNoBufferHoldsFailsWithoutSending) {
  EnableDevice();
  device->Clear();
  // The value alone is as long as the largest signed message, so the remaining fields and the
  // signature are bound to exceed the limit.
  device->SetMsgField("COMMENT", std::string(kMaxSignedMessageSize, 'x'));
  EXPECT_FALSE(device->SendMessage(GatewayBase() + "/probe", true));
  EXPECT_EQ(device->LastResultDescription(), kMessageTooLongText);
  EXPECT_TRUE(SeenAt("/probe").empty());
}

// No catalogue is loaded here either, yet the text speaks of the device and not of an unknown
// provider: the switched-on check comes first.
TEST_F(MessagesTest, OperationsWhileSwitchedOffFail) {
  std::string session;
  EXPECT_FALSE(device->CheckPayment("101", TMoney{1000000}, TMoney{1000000}, {}, session));
  EXPECT_EQ(device->LastResultDescription(), "Устройство не включено");
  EXPECT_FALSE(device->LoadProviders(false, nullptr));
  EXPECT_EQ(device->LastResultDescription(), "Устройство не включено");
}

TEST_F(MessagesTest, SwitchOnWithoutAnOperatorCodeFailsAndUnloadsTheLibrary) {
  device->SetOperatorCode("");
  EXPECT_FALSE(device->Enable());
  // Checked before any request goes out, and the library does not stay loaded after the failure.
  EXPECT_EQ(device->LastResultDescription(), "Не заполнены параметры драйвера");
  EXPECT_FALSE(device->CryptLibraryLoaded());
  EXPECT_TRUE(SeenAt(kPointInfoPath).empty());
}

TEST_F(MessagesTest, SwitchOnWithoutTheLibraryFails) {
  std::filesystem::remove(DriverFolder() + "libvesk.so");
  EXPECT_FALSE(device->Enable());
  // The text says libvesk.dll although the file removed is libvesk.so; it is compared whole, so a
  // change of wording breaks this test.
  EXPECT_EQ(device->LastResultDescription(), "Библиотека libvesk.dll не обнаружена");
}

TEST_F(MessagesTest, SwitchOnWithoutKeyFilesFails) {
  std::filesystem::remove(DataFolder() + "secret.key");
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Не найдены ключи");
  EXPECT_FALSE(device->Enabled());
}

TEST_F(MessagesTest, KeyFilePlantedAsALinkIsNotUsed) {
  // The real key stays reachable through the link with its bytes unchanged, so nothing but the
  // link itself can be the reason for the refusal. It is reported like a missing file.
  std::filesystem::rename(DataFolder() + "secret.key", DataFolder() + "elsewhere.key");
  std::filesystem::create_symlink(DataFolder() + "elsewhere.key", DataFolder() + "secret.key");
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Не найдены ключи");
}

TEST_F(MessagesTest, TokenKeysGoThroughTheTokenEngineNotTheKeyFiles) {
  // No token module is loaded here, so the token engine reports itself not ready.
  std::filesystem::remove(DataFolder() + "secret.key");
  device->SetUseEToken(true);
  device->SetSecretKeySerial(kPointSerial);
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Криптосредство не готово");
  EXPECT_TRUE(SeenAt(kPointInfoPath).empty());
}

TEST_F(MessagesTest, SwitchOnWithAWrongPassphraseFailsWithTheLibraryText) {
  device->SetSecretKeyPassphrase(SecretBytes(ToAnsi("не тот").bytes()));
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Неверная кодовая фраза закрытого ключа");
}

// The point information is requested as part of switching on, so an error reply there must leave
// the device off. Code 3 comes without ERRMSG, and the text is the driver's own for that code.
TEST_F(MessagesTest, SwitchOnFailsWhenThePointInformationFails) {
  Gateway().On(kPointInfoPath, Answer({"ERROR=3"}));
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Неверный код точки приема");
  EXPECT_FALSE(device->Enabled());
}

// After Disable the passphrase has to be set again before the next Enable, which otherwise stops
// at the same parameter check as a missing operator code.
TEST_F(MessagesTest, SwitchOffWipesThePassphrase) {
  EnableDevice();
  EXPECT_TRUE(device->HasSecretKeyPassphrase());
  device->Disable();
  EXPECT_FALSE(device->HasSecretKeyPassphrase());
  EXPECT_FALSE(device->CryptLibraryLoaded());
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Не заполнены параметры драйвера");
}

TEST_F(MessagesTest, DebugDumpsLandInTheDataFolder) {
  device->SetLogEnabled(true);
  // The mask is cleared so that the files show the mode the driver itself asks for: under a mask
  // of 022, a request for 0660 would appear as 0640. The mask belongs to the whole process and is
  // put back straight after.
  const mode_t oldMask = ::umask(0);
  EnableDevice();
  ::umask(oldMask);
  std::string request = ReadFile(DataFolder() + "request.txt");
  EXPECT_THAT(request, StartsWith("POST https://" + Gateway().HostPort() + kPointInfoPath));
  EXPECT_THAT(ReadFile(DataFolder() + "response.txt"), HasSubstr("BEGIN"));
  // Signed requests and customers' accounts: the group's to read, nobody else's.
  EXPECT_EQ(FileMode(DataFolder() + "request.txt"), 0660u);
  EXPECT_EQ(FileMode(DataFolder() + "response.txt"), 0660u);
}

// Another local user replaced pubkeys.key with her own key under the same serial, and the
// driver accepted her forged replies. A key file anyone but the trusted accounts could have
// written is not handed to the signing library: switching on fails naming it, nothing is sent.
struct UntrustedKeyCase {
  const char* name;
  const char* file;
  bool needsRoot;  // handing a file to another account
  // Gets the full path and changes the file's mode or owner in place; the contents stay valid, so
  // the refusal cannot come from a broken key.
  void (*spoil)(const std::string& file);
  // The end of the expected message, after the path, and therefore starting with a space.
  const char* why;
  friend void PrintTo(const UntrustedKeyCase& c, std::ostream* out) { *out << c.name; }
};

class UntrustedKeyTest : public MessagesTest, public ::testing::WithParamInterface<UntrustedKeyCase> {};

TEST_P(UntrustedKeyTest, IsRefusedAndNothingIsSent) {
  const UntrustedKeyCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another account";
  const std::string file = DataFolder() + c.file;
  c.spoil(file);
  EXPECT_FALSE(device->Enable());
  EXPECT_EQ(device->LastResultDescription(), "Файл " + file + c.why);
  EXPECT_TRUE(SeenAt(kPointInfoPath).empty());
}

// Mode 0666 lets the group and others write, while 0606 gives the group nothing, so write access
// for others is enough by itself. In chown, -1 leaves the group as it was.
INSTANTIATE_TEST_SUITE_P(KeyFiles, UntrustedKeyTest,
                         ::testing::Values(UntrustedKeyCase{"PublicKeysWritableByOthers", "pubkeys.key", false,
                                                            [](const std::string& f) { ::chmod(f.c_str(), 0666); },
                                                            " доступен для изменения другим пользователям"},
                                           UntrustedKeyCase{"SecretKeyWritableByOthers", "secret.key", false,
                                                            [](const std::string& f) { ::chmod(f.c_str(), 0606); },
                                                            " доступен для изменения другим пользователям"},
                                           UntrustedKeyCase{
                                               "PublicKeysOfAnotherUser", "pubkeys.key", true,
                                               [](const std::string& f) { (void)::chown(f.c_str(), 4242421, -1); },
                                               " принадлежит пользователю, которому драйвер не доверяет"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halcyra::test
