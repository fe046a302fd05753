/*
 * Runs a client against two loopback HTTPS servers, one as the gateway and one as the catalog
 * host. The servers and their certificate last for a suite; the folders, environment variables and
 * client are made anew for each test. A test installs handlers, drives the client, then reads back
 * the recorded requests and their verified lines. The environment and files must be in place
 * before the client is made, and they outlast it in teardown.
 */
#include "tests/gateway/gateway_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace halcyra::test {
namespace fs = std::filesystem;

// Point 512 and user 9 are the codes NewDevice() sets. The strings are UTF-8 despite the declared
// encoding, as SignedReplyBy() turns them into CP1251 before signing. `accessString` goes in
// unescaped, so it must already be valid XML text.
std::vector<std::string> PointInfoLines(const std::string& accessString) {
  return {
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>",
      "<point_info>",
      "  <dealer id=\"77\">",
      "    <name>ООО \"Платежный агент\"</name>",
      "    <address>г. Москва, ул. Тверская, д. 1</address>",
      "    <phone>8-800-100-20-30</phone>",
      "    <inn>7701234567</inn>",
      "    <contract>Д-15/2024</contract>",
      "  </dealer>",
      "  <point id=\"512\">",
      "    <name>Касса №3</name>",
      "    <address>г. Тверь, пр. Победы, д. 7</address>",
      "    <access_string>" + accessString + "</access_string>",
      "  </point>",
      "  <user id=\"9\">",
      "    <name>Иванова А. П.</name>",
      "  </user>",
      "</point_info>",
  };
}

// The operators differ in shape: 101 has a masked number and three requests, 202 a formatted text
// field and only a check, 303 neither fields nor requests. `base` is joined straight to each path,
// so it takes no trailing slash: one ending in ":5000" gives ":5000/check".
std::string TestCatalog(const std::string& base) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<operators>
  <operator id="101">
    <cid>1</cid>
    <name>МобиТел</name>
    <fields>
      <field id="NUMBER" type="number" min_size="10" max_size="10">
        <name>Номер телефона</name>
        <mask>+7(***)***-**-**</mask>
      </field>
    </fields>
    <processor>
      <request name="check">
        <url>)" +
         base + R"(/check</url>
        <request_property name="NUMBER" value="{NUMBER}"/>
        <request_property name="PHONE" value="7{NUMBER}"/>
        <request_property name="ABSENT" value="{NOT_GIVEN}"/>
        <request_property name="PAY_TYPE" value="1"/>
      </request>
      <request name="payment">
        <url>)" +
         base + R"(/payment</url>
        <request_property name="NUMBER" value="{NUMBER}"/>
        <request_property name="PAY_TYPE" value="1"/>
      </request>
      <request name="status">
        <url>)" +
         base + R"(/status</url>
        <request_property name="NUMBER" value="{NUMBER}"/>
      </request>
    </processor>
    <receipts>
      <parameter name="RECIPIENT" value="ПАО МобиТел"/>
    </receipts>
  </operator>
  <operator id="202">
    <cid>2</cid>
    <name>Водоканал</name>
    <fields>
      <field id="ACCOUNT" type="text">
        <name>Лицевой счет</name>
        <format>[1]-[x]</format>
      </field>
    </fields>
    <processor>
      <request name="check">
        <url>)" +
         base + R"(/check</url>
        <request_property name="ACCOUNT" value="{ACCOUNT}"/>
      </request>
    </processor>
    <receipts>
      <receipt template="water.xml"/>
    </receipts>
  </operator>
  <operator id="303">
    <cid>3</cid>
    <name>Без адреса</name>
  </operator>
</operators>
)";
}

std::string TestCategoryTree() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<categories>
  <group id="1" name="Мобильная связь"><operator id="101"/></group>
  <group id="2" name="Коммунальные услуги"><operator id="202"/></group>
</categories>
)";
}

// Keeps the bytes as they are, CR LF included; a file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void GatewayTest::SetUpTestSuite() {
  suite_folder_ = new TempFolder();
  const auto certificate = halcyra::emulator::TlsIdentity::MakeSelfSigned("127.0.0.1");
  std::string bundle = (suite_folder_->path() / "ca.pem").string();
  // The certificate is self-signed and both servers present it, so this one file is the whole
  // bundle.
  WriteFile(bundle, certificate.CertificatePem());
  ::setenv("HALCYRA_CA_BUNDLE", bundle.c_str(), 1);
  // Loopback traffic never goes through a proxy the environment may name.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  gateway_ = new LoopbackServer(certificate.certificate.get(), certificate.key.get());
  catalog_ = new LoopbackServer(certificate.certificate.get(), certificate.key.get());
  // Opens the keys now, so that an unreadable key file fails the suite's set-up instead of the
  // first test that signs.
  Keys();
}

void GatewayTest::TearDownTestSuite() {
  delete gateway_;
  delete catalog_;
  delete suite_folder_;
  gateway_ = nullptr;
  catalog_ = nullptr;
  suite_folder_ = nullptr;
}

void GatewayTest::SetUp() {
  root_ = std::make_unique<TempFolder>();
  auto set = [&](const char* name, const std::string& value) {
    environment_.push_back(std::make_unique<ScopedEnvironment>(name, value));
  };
  set("HALCYRA_DATA_ROOT", (root_->path() / "data").string());
  set("HALCYRA_POINT_INFO_HOST", gateway_->HostPort());
  set("HALCYRA_TEMPLATE_HOST", gateway_->HostPort());
  set("HALCYRA_DEMO_HOST", gateway_->HostPort());
  set("HALCYRA_CATALOG_HOST", catalog_->HostPort());
  fs::create_directories(DriverFolder());
  // copy_file() throws when its target exists; the new root_ of each test keeps the folder empty.
  fs::copy_file(VESK_LIBRARY, DriverFolder() + "libvesk.so");
  for (const char* resource : {"payment.xml", "operators_test.xml"}) {
    fs::copy_file(std::string(GATEWAY_RESOURCES) + "/" + resource, DriverFolder() + resource);
  }
  WriteKeyFiles(TDevice::DataFolder());
  // Reset() drops handlers as well as records, so it has to come before On(). Afterwards only the
  // point information path answers; other paths give 404 until a test installs a handler.
  gateway_->Reset();
  catalog_->Reset();
  gateway_->On(kPointInfoPath, Answer(PointInfoLines()));
  device = NewDevice();
}

// The client goes first, while the servers, the variables and the folder it was set up with still
// exist.
void GatewayTest::TearDown() {
  device.reset();
  gateway_->Reset();
  catalog_->Reset();
  environment_.clear();
  root_.reset();
}

std::unique_ptr<TDevice> GatewayTest::NewDevice() {
  auto made = std::make_unique<TDevice>();
  made->SetDriverFolder(DriverFolder());
  made->SetSubDealerCode("15");
  made->SetAccessPointCode("512");
  made->SetOperatorCode("9");
  made->SetSecretKeyPassphrase(SecretBytes(ToAnsi(kPassphrase).bytes()));
  made->SetOpenKeySerial(kGatewaySerial);
  return made;
}

// A failed ASSERT leaves only this helper, not its caller. Called from a SetUp(), it still keeps
// the test body from running; called from a test body, the lines after it go on.
void GatewayTest::EnableDevice() { ASSERT_TRUE(device->Enable()) << device->LastResultDescription(); }

// The catalog's request URLs lead to the gateway server, not to the catalog host, so checks and
// payments are recorded there.
void GatewayTest::LoadTestCatalog() {
  WriteFile(DataFolder() + "operators.xml", TestCatalog(GatewayBase()));
  WriteFile(DataFolder() + "category.xml", TestCategoryTree());
  ASSERT_TRUE(device->LoadProviders(false, nullptr)) << device->LastResultDescription();
}

std::vector<SeenRequest> GatewayTest::SeenAt(const std::string& path) {
  std::vector<SeenRequest> found;
  // Seen() returns a copy, so moving requests out of it leaves the server's own record whole.
  for (SeenRequest& request : gateway_->Seen()) {
    if (request.path == path) found.push_back(std::move(request));
  }
  return found;
}

// Gives no lines when nothing was sent to `path`; a request whose signature does not verify throws
// from RequestMessage().
std::vector<std::string> GatewayTest::LastMessageAt(const std::string& path) {
  std::vector<SeenRequest> seen = SeenAt(path);
  if (seen.empty()) return {};
  return MessageLines(RequestMessage(seen.back()));
}

}  // namespace halcyra::test
