// What the board's names and records are, on either platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "driver/log/process_board.h"
#include "tests/support/platform_fixture.h"

namespace halcyra {
namespace {

TEST(ProcessBoard, NamesCarryTheProcessIdInUpperCaseHexadecimal) {
  char pid[16];
  std::snprintf(pid, sizeof pid, "%06X", static_cast<unsigned>(test::ProcessId()));
  EXPECT_EQ(TMutexNamer::GetMutexForThisInstance(kHostMutexBase), std::string("_com.velko.baselog.host_") + pid);
  EXPECT_TRUE(std::regex_match(TMutexNamer::GetMutexForThisInstance("x"), std::regex("x_[0-9A-F]{6,}")));
}

TEST(ProcessBoard, RecordIsCutAtItsLimitAndNeverInsideACharacter) {
  struct Case {
    std::string folder, expected;
  } cases[] = {
      {"/var/lib/halcyra/OktalEquipment/LOGs/st_halcyrav41_pos1_3.log",
       "/var/lib/halcyra/OktalEquipment/LOGs/st_halcyrav41_pos1_3.log"},
      {std::string(300, 'a'), std::string(259, 'a')},
      // "я" takes two bytes: the 259th byte would be its first half.
      {std::string(258, 'a') + "я", std::string(258, 'a')},
      {"", ""},
  };
  for (const auto& c : cases) {
    const FolderRecord record = MakeFolderRecord(c.folder);
    EXPECT_EQ(FolderRecordText(record), c.expected);
    EXPECT_EQ(record[259], '\0');
    EXPECT_EQ(record[260], '\0');
  }
}

}  // namespace
}  // namespace halcyra
