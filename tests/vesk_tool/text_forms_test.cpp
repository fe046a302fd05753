// Texts the tool shapes itself: user IDs for the library, error lines, inline signature form.
#include <gtest/gtest.h>

#include <set>

#include "libvesk/include/vesk.h"
#include "tools/common/vesk_error_texts.h"
#include "tools/vesk/inline_signature.h"
#include "tools/vesk/tool_error.h"
#include "tools/vesk/user_text.h"

namespace vesktool {
namespace {

using halcyra::tools::DescribeFailure;
using halcyra::tools::ErrorText;

TEST(UserTextTest, UserIdsAreCp1251AndAtMostTwentyCharacters) {
  EXPECT_EQ(UserIdForLibrary("Шлюз"), "\xD8\xEB\xFE\xE7");
  EXPECT_EQ(FromLibraryText("\xD8\xEB\xFE\xE7"), "Шлюз");
  // Twenty Cyrillic letters are forty UTF-8 bytes but twenty characters in the library.
  const std::string twenty = "ААААААААААААААААААББ";
  EXPECT_EQ(UserIdForLibrary(twenty).size(), 20u);
  EXPECT_THROW(UserIdForLibrary(twenty + "Б"), UsageError);
  EXPECT_THROW(UserIdForLibrary(""), UsageError);
  EXPECT_THROW(UserIdForLibrary("two\r\nlines"), UsageError);
}

TEST(ErrorTextsTest, EveryLibraryCodeHasItsOwnText) {
  std::set<std::string_view> texts;
  for (int code = CRYPT_ERR_ARGS; code >= CRYPT_ERR_NO_SIGNER; --code) {
    EXPECT_NE(ErrorText(code), "unknown error") << code;
    texts.insert(ErrorText(code));
  }
  EXPECT_EQ(texts.size(), 27u);
  EXPECT_EQ(ErrorText(-99), "unknown error");
  EXPECT_EQ(DescribeFailure("opening 'a.key'", CRYPT_ERR_PASSPHRASE),
            "opening 'a.key': wrong or missing passphrase (code -8)");
}

TEST(InlineSignatureTest, NormalisesWhiteSpaceTheWayVerifiersDo) {
  struct Case {
    std::string input, normal;
  };
  const std::vector<Case> cases = {
      {"a  b\t\tc", "a b c"},   {"line1\r\n\r\nline2\n", "line1\nline2"},
      {" \r\n\tlead", "lead"},  {"trail \n \n", "trail"},
      {"a \nb", "a \nb"},  // a space before a line end inside the text survives
      {"x \t\r\n y", "x \n y"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseForInlineSignature(c.input), c.normal) << c.input;
}

TEST(InlineSignatureTest, PutsTheBlockBetweenItsMarkers) {
  EXPECT_EQ(AppendInlineSignature("text", "ABCD\r\n=wxyz"), "text\nBEGIN SIGNATURE\nABCD\r\n=wxyz\nEND SIGNATURE\n");
}

}  // namespace
}  // namespace vesktool
