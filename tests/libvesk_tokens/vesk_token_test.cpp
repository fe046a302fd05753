// `vesk token ...` end to end on a SoftHSM2 token: what an integrator does to prepare one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "libvesk/src/engine/token_engines.h"
#include "tests/libvesk_tokens/softhsm_token.h"
#include "tests/vesk_tool/tool_runner.h"

namespace vesk::test {
namespace {

using vesktool::test::RunVesk;
using vesktool::test::ToolCall;
using vesktool::test::ToolResult;

class VeskTokenCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(token_.ready());
    const ToolResult slots = Run({"token", "slots"});
    ASSERT_EQ(slots.status, 0) << slots.err;
    const size_t at = slots.out.find(std::string("\\") + kTokenLabel);
    ASSERT_NE(at, std::string::npos) << slots.out;
    slot_ = slots.out.substr(slots.out.rfind('\n', at) + 1);
    slot_ = slot_.substr(0, slot_.find(' '));
  }

  ToolResult Run(std::vector<std::string> args, const std::string& pin = "") {
    ToolCall call;
    if (args.size() > 1 && args[1] != "slots") {
      args.insert(args.end(), {"--slot", slot_});
    }
    if (!pin.empty()) {
      args.insert(args.end(), {"--pin-fd", "3"});
      call.fd3 = pin + "\n";
    }
    call.args = std::move(args);
    call.environment = {{kETokenModuleVariable, VESK_TEST_SOFTHSM_MODULE}};
    return RunVesk(call);
  }

  SoftHsmToken token_;
  std::string slot_ = "0";
};

TEST_F(VeskTokenCommands, PreparesATokenEndToEnd) {
  ToolResult result = Run({"token", "genkey", "--serial", "77", "--name", "Point 77"}, kUserPin);
  ASSERT_EQ(result.status, 0) << result.err;
  result = Run({"token", "keys"}, kUserPin);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "secret  77  Point 77\npublic  77  Point 77\n");

  const std::string publicFile = token_.folder() + "/point.pub";
  result = Run({"token", "export", "--serial", "77", "--to", publicFile});
  ASSERT_EQ(result.status, 0) << result.err;
  // The exported key comes back as a peer's key under another serial's objects.
  result = Run({"token", "import", publicFile}, kUserPin);
  ASSERT_EQ(result.status, 0) << result.err;

  // A peer's key imported from a file is listed beside the pair's own public half; export
  // logs in when given a PIN, as its siblings do.
  const std::string peerFile = token_.folder() + "/peer.pub";
  ASSERT_EQ(RunVesk({{"genkey", "--serial", "500", "--user-id", "Peer", "--bits", "512", "--secret-out",
                      token_.folder() + "/peer.sec", "--public-out", peerFile, "--unprotected"},
                     {},
                     std::nullopt,
                     ""})
                .status,
            0);
  ASSERT_EQ(Run({"token", "import", peerFile}, kUserPin).status, 0);
  result = Run({"token", "keys", "--public"}, kUserPin);
  EXPECT_NE(result.out.find("public  500  Peer\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("secret"), std::string::npos) << result.out;
  result =
      Run({"token", "export", "--serial", "500", "--to", token_.folder() + "/peer-again.pub", "--quiet"}, kUserPin);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(Run({"token", "delete", "--serial", "500"}, kUserPin).status, 0);

  const std::string dataFile = token_.folder() + "/data";
  std::ofstream(dataFile) << "point settings";
  ASSERT_EQ(Run({"token", "data-write", "cfg", dataFile}, kUserPin).status, 0);
  result = Run({"token", "data-read", "cfg"}, kUserPin);
  EXPECT_EQ(result.out, "point settings");
  ASSERT_EQ(Run({"token", "data-delete", "cfg"}, kUserPin).status, 0);
  EXPECT_NE(Run({"token", "data-read", "cfg"}, kUserPin).status, 0);

  ASSERT_EQ(Run({"token", "delete", "--serial", "77"}, kUserPin).status, 0);
  result = Run({"token", "keys", "--public"}, kUserPin);
  EXPECT_EQ(result.out, "");
}

TEST_F(VeskTokenCommands, PinsNeverComeFromTheCommandLineNorGoToTheOutput) {
  const ToolResult onCommandLine = Run({"token", "keys", "--pin", kUserPin});
  EXPECT_NE(onCommandLine.status, 0);
  const ToolResult wrong = Run({"token", "keys"}, "98765");
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.err.find("code -8"), std::string::npos) << wrong.err;
  EXPECT_EQ(wrong.err.find("98765"), std::string::npos);
  EXPECT_EQ(wrong.out.find("98765"), std::string::npos);
  const ToolResult badEngine = Run({"token", "slots", "--engine", "3"});
  EXPECT_NE(badEngine.status, 0);
}

}  // namespace
}  // namespace vesk::test
