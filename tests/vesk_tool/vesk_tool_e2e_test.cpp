// The vesk program end to end against libvesk: two key pairs, one certified by the other,
// then signing, verifying, encrypting and the failures an operator meets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "tests/support/temp_folder.h"
#include "tests/vesk_tool/tool_runner.h"

namespace vesktool::test {
namespace {

// Puts the whole outcome into the assertion message, so that a failed step shows what the program
// itself said.
std::string Show(const ToolResult& result) {
  return "status " + std::to_string(result.status) + "\nstdout: " + result.out + "\nstderr: " + result.err;
}

// Runs a step that must succeed.
#define VESK_STEP(result, ...)                 \
  const ToolResult result = Vesk(__VA_ARGS__); \
  ASSERT_EQ(result.status, 0) << Show(result)

// One passphrase is Cyrillic and the other plain ASCII, so both kinds pass through the program.
// Each also serves as the wrong passphrase for the other's key.
const std::string kGatewayPassphrase = "шлюз пароль";
const std::string kPointPassphrase = "point passphrase";
// The CR LF line ends matter: comparisons with this text are byte for byte, so a changed line end
// would show.
const std::string kMessage = "AP=1234\r\nSD=5678\r\nAMOUNT=100.00\r\n";

// The keys are made once and shared by the tests, which all work in one folder. A test may
// overwrite scratch files such as message.txt, but must leave gw.sec, pt.sec, gw.pub and
// pubkeys.key usable, since the others depend on them in whatever order they run.
class VeskToolTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<halcyra::test::TempFolder>();
    // The folder has to exist first, because MakeKeys builds its file names through Path, which
    // dereferences folder_.
    setup_problem_ = MakeKeys();
  }
  static void TearDownTestSuite() { folder_.reset(); }

  // Repeats the outcome of the shared setup for each test, so that none goes on with keys that
  // were not made.
  void SetUp() override { ASSERT_EQ(setup_problem_, "") << "making the keys failed"; }

  static std::string Path(const std::string& name) { return (folder_->path() / name).string(); }

  // Both passphrases are in the environment of every call made here; a command uses one when its
  // options name GW_PASS or PT_PASS. Without fd3 nothing is offered on descriptor 3.
  static ToolResult Vesk(std::vector<std::string> args, std::optional<std::string> fd3 = std::nullopt,
                         std::string stdin_text = "") {
    return RunVesk({std::move(args),
                    {{"GW_PASS", kGatewayPassphrase}, {"PT_PASS", kPointPassphrase}},
                    std::move(fd3),
                    std::move(stdin_text)});
  }

  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // failed comparison with the expected text.
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the next program run looks for them. An existing file is replaced.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // The gateway's pair from a key card, the point's from a serial and name; the point's public
  // key certified by the gateway's secret key into the shared public key file.
  static std::string MakeKeys() {
    // The order matters: the card is read by the first genkey, and both pairs must exist before
    // the exports. The point's key enters pubkeys.key certified, the gateway's own key without a
    // certification, and later tests need one of each.
    const std::vector<std::vector<std::string>> steps = {
        {"keycard", "write", "--user-id", "Шлюз", "--user-key", "100", "--out", Path("gw.card")},
        {"genkey", "--card", Path("gw.card"), "--bits", "512", "--secret-out", Path("gw.sec"), "--public-out",
         Path("gw.pub"), "--new-passphrase-env", "GW_PASS"},
        {"genkey", "--serial", "200", "--user-id", "Point 1", "--bits", "512", "--secret-out", Path("pt.sec"),
         "--public-out", Path("pt.pub"), "--new-passphrase-fd", "3"},
        {"export-public", "--public-keys", Path("pt.pub"), "--serial", "200", "--to", Path("pubkeys.key"),
         "--certify-with", Path("gw.sec"), "--certifier-passphrase-env", "GW_PASS"},
        {"export-public", "--public-keys", Path("gw.pub"), "--to", Path("pubkeys.key")},
    };
    for (const auto& step : steps) {
      // Descriptor 3 is offered to every step, though just the genkey for serial 200 reads it. The
      // line feed ends the passphrase there and is not part of it.
      const ToolResult result = Vesk(step, kPointPassphrase + "\n");
      if (result.status != 0) {
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here with the program's output, and the returned word makes SetUp stop the tests.
        ADD_FAILURE() << "vesk " << step[0] << ": " << Show(result);
        return "failed";
      }
    }
    return "";
  }

  // Signs the message as the point into `name`.
  static ToolResult SignMessage(const std::string& name, const std::vector<std::string>& extra = {}) {
    // Written afresh on each call and left in place, so a detached signature can be verified
    // against message.txt afterwards.
    WriteFile("message.txt", kMessage);
    std::vector<std::string> args = {"sign",    "--key", Path("pt.sec"), "--passphrase-env",
                                     "PT_PASS", "--out", Path(name)};
    // Extra options go before the input file, which stays the last argument.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(Path("message.txt"));
    return Vesk(args);
  }

  // Static because GoogleTest makes a new fixture object for each test, while the folder and the
  // setup result must outlive them all.
  static inline std::unique_ptr<halcyra::test::TempFolder> folder_;
  static inline std::string setup_problem_;
};

TEST_F(VeskToolTest, VersionNamesTheKernelThatVeskKernelPicks) {
  // Calls RunVesk directly, since the Vesk helper has a fixed environment with no place for
  // VESK_KERNEL.
  const ToolResult portable = RunVesk({{"--version"}, {{"VESK_KERNEL", "portable"}}, std::nullopt, ""});
  ASSERT_EQ(portable.status, 0) << Show(portable);
  EXPECT_NE(portable.out.find("vesk 4."), std::string::npos) << portable.out;
  EXPECT_NE(portable.out.find("\nсборка: "), std::string::npos) << portable.out;
  EXPECT_NE(portable.out.find("ядро арифметики: portable\n"), std::string::npos) << portable.out;
  // An unknown kernel name must end in an error that quotes the setting, not in a quiet fall back
  // to another kernel.
  const ToolResult unknown = RunVesk({{"--version"}, {{"VESK_KERNEL", "fastest"}}, std::nullopt, ""});
  EXPECT_EQ(unknown.status, 1) << Show(unknown);
  EXPECT_NE(unknown.err.find("VESK_KERNEL=fastest"), std::string::npos) << unknown.err;
}

TEST_F(VeskToolTest, KeyCardCarriesTheOwnerAndTheSerial) {
  VESK_STEP(read, {"keycard", "read", Path("gw.card")});
  EXPECT_EQ(read.out, "User ID: Шлюз\nUser key: 100\n");
}

TEST_F(VeskToolTest, SecretKeyFilesAreReadableByTheirOwnerOnly) {
  for (const char* name : {"gw.sec", "pt.sec"}) {
    const auto permissions = std::filesystem::status(Path(name)).permissions();
    // The mask covers the group and other bits, 070 | 007 = 077. Mode 0600 leaves 0 and passes;
    // 0640 would leave 040 and fail.
    EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << name;
  }
}

TEST_F(VeskToolTest, ListShowsTheKeysAndChecksTheCertification) {
  VESK_STEP(list, {"list", Path("pubkeys.key"), "--certifier-keys", Path("gw.pub")});
  EXPECT_NE(list.out.find("200       512   "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("Point 1"), std::string::npos) << list.out;
  // The certifier is named by the serial and user ID of the key in gw.pub, and "valid" means the
  // certification was checked against it.
  EXPECT_NE(list.out.find("100 (Шлюз), valid"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("100       512"), std::string::npos) << list.out;
}

// A secret key file is listed without its passphrase: serial, size, owner, protection.
TEST_F(VeskToolTest, ListShowsSecretKeyFilesAndTheirProtection) {
  VESK_STEP(protected_key, {"list", Path("gw.sec")});
  EXPECT_NE(protected_key.out.find("PROTECTION"), std::string::npos) << protected_key.out;
  EXPECT_NE(protected_key.out.find("100       512   "), std::string::npos) << protected_key.out;
  EXPECT_NE(protected_key.out.find("Шлюз"), std::string::npos) << protected_key.out;
  EXPECT_NE(protected_key.out.find("secret, passphrase"), std::string::npos) << protected_key.out;
  // Writes to names of its own, so the shared keys stay as they are and no --force is needed.
  VESK_STEP(made, {"genkey", "--serial", "300", "--user-id", "Open", "--bits", "512", "--secret-out", Path("open.sec"),
                   "--public-out", Path("open.pub"), "--unprotected"});
  VESK_STEP(open_key, {"list", Path("open.sec")});
  EXPECT_NE(open_key.out.find("300       512   "), std::string::npos) << open_key.out;
  EXPECT_NE(open_key.out.find("secret, unprotected"), std::string::npos) << open_key.out;
}

// Success lines go to standard error, and --quiet leaves them out; data and failures stay.
TEST_F(VeskToolTest, QuietLeavesOutTheSuccessLinesOnly) {
  // The same export runs twice into quiet.pub, so the second run also shows that a key already in
  // the file is no error.
  const std::vector<std::string> export_public = {"export-public", "--public-keys", Path("gw.pub"), "--to",
                                                  Path("quiet.pub")};
  VESK_STEP(loud, export_public);
  EXPECT_NE(loud.err.find("written to"), std::string::npos) << loud.err;
  std::vector<std::string> quiet_export = export_public;
  quiet_export.push_back("--quiet");
  VESK_STEP(quiet, quiet_export);
  EXPECT_EQ(quiet.err, "");
  ASSERT_EQ(SignMessage("quiet-signed.txt").status, 0);
  VESK_STEP(quiet_verify, {"verify", "--quiet", "--public-keys", Path("pubkeys.key"), "--out", Path("quiet.txt"),
                           Path("quiet-signed.txt")});
  EXPECT_EQ(quiet_verify.err, "");
  EXPECT_EQ(ReadFile("quiet.txt"), kMessage);
  // A failure is reported all the same.
  const ToolResult failed = Vesk({"verify", "--quiet", "--public-keys", Path("gw.pub"), Path("quiet-signed.txt")});
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.err, "");
}

// The loader's own words say why a token module does not load, with the file it was given.
TEST_F(VeskToolTest, ATokenModuleThatDoesNotLoadIsNamedWithTheLoadersText) {
  // The two cases differ in kind: missing.so is never created, while this file exists but is not
  // something the loader can map.
  WriteFile("not-a-module.so", "text, not a shared object");
  struct Case {
    std::string module;
    const char* loader_text;
  } const cases[] = {
      {Path("missing.so"), "cannot open shared object file"},
      {Path("not-a-module.so"), "not-a-module.so"},
  };
  for (const auto& c : cases) {
    const ToolResult result = Vesk({"token", "slots", "--module", c.module});
    EXPECT_EQ(result.status, 1) << Show(result);
    // The quoted path is looked for apart from the loader's words, so the message must carry both.
    EXPECT_NE(result.err.find("'" + c.module + "'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.loader_text), std::string::npos) << result.err;
  }
}

TEST_F(VeskToolTest, CertifiedKeySignsAndVerifiesWithEitherHash) {
  for (const char* hash : {"md5", "sha256"}) {
    SCOPED_TRACE(hash);
    const std::string document = std::string("signed-") + hash + ".txt";
    const ToolResult sign = SignMessage(document, {"--hash", hash});
    ASSERT_EQ(sign.status, 0) << Show(sign);
    // With --certifier-keys the signer's key must itself be certified by the gateway, so this
    // covers both the document's signature and the key's certification.
    VESK_STEP(verify, {"verify", "--public-keys", Path("pubkeys.key"), "--certifier-keys", Path("gw.pub"), "--out",
                       Path("verified.txt"), Path(document)});
    EXPECT_NE(verify.err.find("good signature by key 200 (Point 1)"), std::string::npos) << verify.err;
    // The output must be the message alone, with the signature taken off and the line ends kept.
    EXPECT_EQ(ReadFile("verified.txt"), kMessage);
  }
}

TEST_F(VeskToolTest, ChangedDocumentFailsVerification) {
  const ToolResult sign = SignMessage("tampered.txt");
  ASSERT_EQ(sign.status, 0) << Show(sign);
  std::string document = ReadFile("tampered.txt");
  const size_t amount = document.find("100.00");
  ASSERT_NE(amount, std::string::npos);
  // Turns 100.00 into 900.00. The length and the signature block stay the same, so just the signed
  // content differs.
  document[amount] = '9';
  WriteFile("tampered.txt", document);
  const ToolResult verify = Vesk({"verify", "--public-keys", Path("pubkeys.key"), Path("tampered.txt")});
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.err.find("BAD signature"), std::string::npos) << verify.err;
  EXPECT_NE(verify.err.find("(code -20)"), std::string::npos) << verify.err;
}

TEST_F(VeskToolTest, DetachedAndInlineSignaturesVerify) {
  const ToolResult detached = SignMessage("message.sig", {"--detached"});
  ASSERT_EQ(detached.status, 0) << Show(detached);
  // message.txt still holds what SignMessage wrote, and message.sig holds the signature apart from
  // it; --serial says whose key to check with.
  VESK_STEP(block, {"verify", "--public-keys", Path("pubkeys.key"), "--serial", "200", "--signature",
                    Path("message.sig"), Path("message.txt")});

  const ToolResult inline_sign = SignMessage("inline.txt", {"--inline"});
  ASSERT_EQ(inline_sign.status, 0) << Show(inline_sign);
  // The signer is found by the serial inside the signature.
  VESK_STEP(lookup, {"verify", "--inline", "--public-keys", Path("pubkeys.key"), Path("inline.txt")});
  EXPECT_NE(lookup.err.find("good signature by key 200"), std::string::npos) << lookup.err;
  // Line ends changed on the way still verify, and the normalised text comes back.
  std::string text = ReadFile("inline.txt");
  // The insertion moves the line feed from at to at + 1, so the search resumes at at + 2. In
  // "a\nb" the feed is at 1, moves to 2, and the search goes on from 3; resuming at 2 would find
  // the same feed for ever.
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
  WriteFile("inline-crlf.txt", text);
  VESK_STEP(known, {"verify", "--inline", "--public-keys", Path("pubkeys.key"), "--serial", "200", "--out",
                    Path("inline-text.txt"), Path("inline-crlf.txt")});
  // Normalising drops each CR and the line end after the last line, so this differs from kMessage
  // although the signature is good.
  EXPECT_EQ(ReadFile("inline-text.txt"), "AP=1234\nSD=5678\nAMOUNT=100.00");
}

TEST_F(VeskToolTest, EncryptedMessagesComeBackInBothForms) {
  struct Case {
    std::vector<std::string> form;
    std::string message;
  };
  // The long message is 3003 bytes, far beyond one block of a 512-bit key, and its distinct ending
  // would show a lost tail.
  const std::vector<Case> cases = {{{}, "short secret"}, {{"--long"}, std::string(3000, 'x') + "end"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.empty() ? "short" : "long");
    WriteFile("plain.txt", c.message);
    std::vector<std::string> encrypt = {"encrypt", "--public-keys", Path("pubkeys.key"), "--serial",
                                        "200",     "--out",         Path("cipher.txt"),  Path("plain.txt")};
    encrypt.insert(encrypt.end(), c.form.begin(), c.form.end());
    VESK_STEP(encrypted, encrypt);
    std::vector<std::string> decrypt = {"decrypt", "--key", Path("pt.sec"), "--passphrase-fd", "3", Path("cipher.txt")};
    // The form must match the one used to encrypt, so the same option goes to both commands. It
    // lands after the file name here, which the parser has to accept.
    decrypt.insert(decrypt.end(), c.form.begin(), c.form.end());
    // No line feed this time: the end of the data ends the passphrase.
    const ToolResult decrypted = Vesk(decrypt, kPointPassphrase);
    ASSERT_EQ(decrypted.status, 0) << Show(decrypted);
    EXPECT_EQ(decrypted.out, c.message);
  }
}

TEST_F(VeskToolTest, ExportSecretReplacesThePassphrase) {
  // The result goes to a new file, so pt.sec keeps its old passphrase for the other tests.
  VESK_STEP(exported, {"export-secret", "--key", Path("pt.sec"), "--passphrase-env", "PT_PASS", "--out",
                       Path("pt-new.sec"), "--new-passphrase-env", "GW_PASS"});
  WriteFile("short.txt", "hello");
  const ToolResult old_passphrase =
      Vesk({"sign", "--key", Path("pt-new.sec"), "--passphrase-env", "PT_PASS", Path("short.txt")});
  EXPECT_NE(old_passphrase.err.find("(code -8)"), std::string::npos) << Show(old_passphrase);
  // The new passphrase must open the key, otherwise the refusal above could just as well come from
  // a damaged file.
  VESK_STEP(signed_, {"sign", "--key", Path("pt-new.sec"), "--passphrase-env", "GW_PASS", Path("short.txt")});
}

// A secret key file name that is a link planted by someone else: --force must neither write
// through it nor make the file it points at private.
TEST_F(VeskToolTest, ExportSecretDoesNotFollowALink) {
  WriteFile("elsewhere.txt", "someone else's file");
  // Set outright, because the mode of a new file depends on the umask and the check at the end
  // needs a known starting value.
  std::filesystem::permissions(Path("elsewhere.txt"), std::filesystem::perms(0644));
  std::filesystem::create_symlink(Path("elsewhere.txt"), Path("planted.sec"));
  // With --force an existing name alone is no reason to refuse, so the failure must come from the
  // link itself.
  const ToolResult exported = Vesk({"export-secret", "--key", Path("pt.sec"), "--passphrase-env", "PT_PASS", "--out",
                                    Path("planted.sec"), "--new-passphrase-env", "GW_PASS", "--force"});
  EXPECT_EQ(exported.status, 1) << Show(exported);
  EXPECT_NE(exported.err.find("(code -21)"), std::string::npos) << Show(exported);
  // The link must still be there, and the file behind it must keep both its text and its mode.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("planted.sec")));
  EXPECT_EQ(ReadFile("elsewhere.txt"), "someone else's file");
  EXPECT_EQ(std::filesystem::status(Path("elsewhere.txt")).permissions(), std::filesystem::perms(0644));
}

TEST_F(VeskToolTest, FailuresNameTheCauseAndExitNonZero) {
  WriteFile("short.txt", "hello");
  WriteFile("long.txt", std::string(200, 'x'));
  std::string card = ReadFile("gw.card");
  // Changes the user key from 100 to 101 in place with the length kept, so the card still looks
  // well formed but no longer agrees with its own check, which gives code -23.
  card.replace(card.find("100"), 3, "101");
  WriteFile("edited.card", card);
  struct Case {
    std::string what;
    std::vector<std::string> args;
    // Here 2 goes with a command that is wrong as given, such as an unknown name or a missing
    // source, and 1 with work that failed on its files, keys or data.
    int status;
    std::string message_part;
  };
  // Some cases depend on order or on shared state. The unknown hash gives no passphrase source
  // either, so the hash must be checked before a passphrase is asked for. Serial 300 is never
  // exported to pubkeys.key. Key 100 is there without a certification, so demanding one fails. The
  // 200 bytes of long.txt exceed the 64 bytes of a 512-bit block. The genkey case names the shared
  // pt.sec and must leave it alone.
  const std::vector<Case> cases = {
      {"wrong passphrase",
       {"sign", "--key", Path("pt.sec"), "--passphrase-env", "GW_PASS", Path("short.txt")},
       1,
       "wrong or missing passphrase (code -8)"},
      {"missing key file",
       {"sign", "--key", Path("nowhere.sec"), "--passphrase-env", "PT_PASS", Path("short.txt")},
       1,
       "the file cannot be opened (code -15)"},
      {"missing input",
       {"sign", "--key", Path("pt.sec"), "--passphrase-env", "PT_PASS", Path("nowhere.txt")},
       1,
       "cannot open"},
      {"no passphrase source and no terminal", {"sign", "--key", Path("pt.sec"), Path("short.txt")}, 2, "no terminal"},
      {"unknown hash", {"sign", "--key", Path("pt.sec"), "--hash", "sha1", Path("short.txt")}, 2, "--hash must be"},
      {"unknown serial",
       {"verify", "--public-keys", Path("pubkeys.key"), "--serial", "300", Path("short.txt")},
       1,
       "no public key with that serial (code -19)"},
      {"uncertified key where a certification is demanded",
       {"encrypt", "--public-keys", Path("pubkeys.key"), "--serial", "100", "--certifier-keys", Path("pt.pub"),
        Path("short.txt")},
       1,
       "(code -20)"},
      {"too long for one block",
       {"encrypt", "--public-keys", Path("pubkeys.key"), "--serial", "200", Path("long.txt")},
       1,
       "use --long"},
      {"edited key card", {"keycard", "read", Path("edited.card")}, 1, "(code -23)"},
      {"secret key file in the way",
       {"genkey", "--serial", "5", "--user-id", "X", "--secret-out", Path("pt.sec"), "--public-out", Path("x.pub"),
        "--unprotected"},
       2,
       "--force"},
      {"unknown command", {"frobnicate"}, 2, "unknown command 'frobnicate'"},
  };
  for (const auto& c : cases) {
    const ToolResult result = Vesk(c.args);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << Show(result);
    EXPECT_NE(result.err.find(c.message_part), std::string::npos) << c.what << "\n" << Show(result);
    EXPECT_TRUE(result.err.starts_with("vesk: ")) << c.what;
  }
}

// Uses no fixture, as help needs no keys.
TEST(VeskHelpTest, EveryCommandExplainsItself) {
  const ToolResult overview = RunVesk({{"--help"}});
  ASSERT_EQ(overview.status, 0) << overview.err;
  for (const char* command : {"keycard write", "keycard read", "genkey", "export-secret", "export-public", "list",
                              "sign", "verify", "encrypt", "decrypt"}) {
    SCOPED_TRACE(command);
    // The two spaces before and the one after tie the match to an entry in the command list, so a
    // mention inside a sentence or a longer word does not count.
    EXPECT_NE(overview.out.find(std::string("  ") + command + " "), std::string::npos);
    std::vector<std::string> args;
    const std::string name = command;
    const size_t space = name.find(' ');
    if (space == std::string::npos) {
      args = {name, "--help"};
    } else {
      // A two-word command must arrive as separate arguments: "keycard write" has its space at 7,
      // giving "keycard" and, from position 8, "write".
      args = {name.substr(0, space), name.substr(space + 1), "--help"};
    }
    const ToolResult help = RunVesk({args});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: vesk " + name)) << help.out;
  }
  // A call without a command is a usage error, unlike a request for help, which exits with 0.
  EXPECT_EQ(RunVesk({}).status, 2);
}

}  // namespace
}  // namespace vesktool::test
