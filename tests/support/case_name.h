#pragma once
// The name generator of a table of cases: the row's own `name`, so that a test's name says
// which case it ran and stays put when rows are added or moved.
#include <gtest/gtest.h>

#include <string>

namespace halcyra::test {

struct ByCaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
    return std::string(row.param.name);
  }
};

}  // namespace halcyra::test
