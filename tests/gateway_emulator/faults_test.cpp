// Fault specifications and the board that hands them out per request.
#include <gtest/gtest.h>

#include "tools/gateway-emulator/faults.h"

namespace halcyra::emulator {
namespace {

// The text reads as a name, then an optional @scope, *count and =value. Without a count, remaining
// is -1. Without a scope the default depends on the fault: error falls to the gateway, not-found
// to the catalog. The first equals sign ends the specification part, so the @, * and = inside the
// errmsg text stay in its value.
TEST(ParseFaultTest, ReadsNameScopeCountAndValue) {
  struct Case {
    const char* fault_text;
    FaultKind kind;
    Scope scope;
    int remaining;
    const char* value;
  } const cases[] = {
      {"refuse", FaultKind::refuse, Scope::gateway, -1, ""},
      {"error=21", FaultKind::error, Scope::gateway, -1, "21"},
      {"error@payment*1=21", FaultKind::error, Scope::payment, 1, "21"},
      {"errmsg=Платеж отклонен: лимит @ 5*2=x", FaultKind::errmsg, Scope::gateway, -1,
       "Платеж отклонен: лимит @ 5*2=x"},
      {"slow@point-info=3", FaultKind::slow, Scope::point_info, -1, "3"},
      {"not-found", FaultKind::not_found, Scope::catalog, -1, ""},
      {"no-content-length*2", FaultKind::no_content_length, Scope::catalog, 2, ""},
      {"http-status@all=503", FaultKind::http_status, Scope::all, -1, "503"},
      {"errmsg-raw=%ZZ", FaultKind::errmsg_raw, Scope::gateway, -1, "%ZZ"},
  };
  for (const auto& c : cases) {
    std::string reason;
    const auto fault = ParseFault(c.fault_text, reason);
    ASSERT_TRUE(fault) << c.fault_text << ": " << reason;
    EXPECT_EQ(fault->kind, c.kind) << c.fault_text;
    EXPECT_EQ(fault->scope, c.scope) << c.fault_text;
    EXPECT_EQ(fault->remaining, c.remaining) << c.fault_text;
    EXPECT_EQ(fault->value, c.value) << c.fault_text;
    // The written form reads back to the same fault.
    const auto again = ParseFault(fault->Text(), reason);
    // The second reading is compared through its text alone, so Text() has to show whatever
    // distinguishes two faults.
    ASSERT_TRUE(again) << fault->Text();
    EXPECT_EQ(again->Text(), fault->Text());
  }
}

// The texts fail for different causes: no name, an unknown name, a value that is absent, not
// numeric or negative, a status of 200, an unknown or empty scope, and a count that is zero or not
// a number.
TEST(ParseFaultTest, RefusesWhatItCannotCommit) {
  for (const char* bad : {"", "explode", "error", "error=abc", "slow=-1", "http-status=200", "refuse@moon",
                          "truncate*0", "truncate*x", "garbage@", "errmsg="}) {
    std::string reason;
    EXPECT_FALSE(ParseFault(bad, reason)) << bad;
    // A refusal has to fill in the reason as well as return nothing.
    EXPECT_FALSE(reason.empty()) << bad;
  }
}

// Take spends the counts, so the order of the calls below is part of the test.
TEST(FaultBoardTest, HandsFaultsToTheirScopeAndCountsUses) {
  FaultBoard board;
  std::string reason;
  board.Add(*ParseFault("error@payment*1=21", reason));
  board.Add(*ParseFault("slow=2", reason));
  board.Add(*ParseFault("not-found", reason));
  // This fault has gateway scope, yet the counts below show that Take doesn't hand it out; it is
  // asked for through Has instead.
  board.Add(*ParseFault("refuse", reason));

  EXPECT_EQ(board.Take(Scope::check).size(), 1u);    // slow
  EXPECT_EQ(board.Take(Scope::catalog).size(), 1u);  // not-found
  EXPECT_EQ(board.Take(Scope::payment).size(), 2u);  // error and slow
  EXPECT_EQ(board.Take(Scope::payment).size(), 1u);  // the error was used up
  EXPECT_TRUE(board.Has(FaultKind::refuse));
  // The used-up error has left the board, so slow, not-found and refuse remain.
  EXPECT_EQ(board.ToJson().size(), 3u);
  board.Clear();
  EXPECT_FALSE(board.Has(FaultKind::refuse));
  EXPECT_TRUE(board.Take(Scope::check).empty());
}

// The first argument is the fault's scope and the second the request's; the relation is not
// symmetric.
TEST(FaultBoardTest, ScopeAllReachesTheCatalogAndGatewayDoesNot) {
  EXPECT_TRUE(ScopeHits(Scope::all, Scope::catalog));
  EXPECT_TRUE(ScopeHits(Scope::gateway, Scope::templates));
  EXPECT_FALSE(ScopeHits(Scope::gateway, Scope::catalog));
  EXPECT_FALSE(ScopeHits(Scope::check, Scope::payment));
}

// This is a substring search, so it proves that a name occurs in the help, not that it has its own
// entry.
TEST(FaultHelpTest, NamesEveryFault) {
  const std::string help = FaultHelp();
  for (const char* name :
       {"refuse", "untrusted", "slow", "http-status", "truncate", "garbage", "no-begin", "no-end", "bad-signature",
        "other-key", "error=VALUE", "errmsg=VALUE", "errmsg-raw=VALUE", "no-content-length", "not-found"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace halcyra::emulator
