#pragma once

// Readable names for the rows of a parameterised test, so that the test list reads
// "Sizes/MultisampleTest.FollowsTheDrawableSizeUnlessForced/ForcedOnAtFullResolution" rather than
// an index or a dump of the row's bytes:
//
//   struct SampleCase { const char* what; ... };
//   INSTANTIATE_TEST_SUITE_P(Sizes, MultisampleTest, testing::ValuesIn(kCases), bdtest::NameFromWhat());

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace bdtest {

/// "forced on at full resolution" -> "ForcedOnAtFullResolution": each word capitalised, anything
/// that is not a letter or a digit dropped (a test name takes nothing else).
inline std::string CaseName(std::string_view what) {
  std::string name;
  bool wordStart = true;
  for (const char ch : what) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      name += wordStart ? char(std::toupper(c)) : char(c);
      wordStart = false;
    } else if (c == ' ' || c == '-' || c == '_' || c == ',' || c == '/') {
      wordStart = true;
    }
  }
  return name;
}

/// The name generator for rows that carry their description as `what`.
struct NameFromWhat {
  template <typename Row>
  std::string operator()(const testing::TestParamInfo<Row>& info) const {
    return CaseName(info.param.what);
  }
};

}  // namespace bdtest
