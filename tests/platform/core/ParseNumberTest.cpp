/*
 * Runs tables of texts through ParseNumber for int, for uint8_t in base 16, and for float and
 * double. Each row checks two things: whether the text is accepted, and what the output holds
 * afterwards. The output is preset to a value that no row expects, so a refused text that still
 * wrote something is caught.
 */
#include "platform/core/ParseNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace bd {
namespace {

struct IntCase {
  const char* text;
  std::optional<int> value;  // nullopt: refused
};

TEST(ParseNumberTest, AWholeNumberIsTheWholeTextInRange) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 on its own does not fit an
  // int.
  const IntCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"-7", -7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+3", std::nullopt},
      {" 3", std::nullopt},
      {"3 ", std::nullopt},
      {"3px", std::nullopt},
      {"3.0", std::nullopt},
      {"0x10", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
  };
  for (const IntCase& c : cases) {
    int out = 99;
    EXPECT_EQ(ParseNumber(c.text, out), c.value.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(out, c.value.value_or(99)) << '"' << c.text << "\": left as it was when refused";
  }
}

TEST(ParseNumberTest, AWholeNumberInAnotherBase) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"ff", 255}, {"0A", 10}, {"00", 0}, {"zz", std::nullopt}, {"0x1", std::nullopt},
               {"-1", std::nullopt}, {"100", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    // The narrow type tests the range as well as the digits: 100 in base 16 is 256, one more than
    // a byte holds, and -1 has no unsigned value.
    uint8_t byte = 7;
    EXPECT_EQ(ParseNumber(c.text, byte, 16), c.value.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(byte, c.value.value_or(7)) << '"' << c.text << '"';
  }
}

struct FloatCase {
  const char* text;
  std::optional<double> value;
};

TEST(ParseNumberTest, AFloatIsTheWholeTextFiniteAndInRange) {
  const FloatCase cases[] = {
      {"0.5", 0.5},
      {"-2", -2},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"-1.5E-2", -0.015},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5f", std::nullopt},
      {"1,5", std::nullopt},
      {"0x1p3", std::nullopt},
      {"inf", std::nullopt},
      {"-inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e39", std::nullopt},  // beyond float; fits double
  };
  for (const FloatCase& c : cases) {
    float f = 99;
    EXPECT_EQ(ParseNumber(c.text, f), c.value.has_value()) << '"' << c.text << '"';
    if (c.value) {
      // Compared with a tolerance, since a value such as -0.015 has no exact binary form.
      EXPECT_FLOAT_EQ(f, float(*c.value)) << c.text;
    } else {
      EXPECT_EQ(f, 99) << '"' << c.text << "\": left as it was when refused";
    }
  }
  double d = 0;
  // 1e39 was refused for float above but lies well within double, while 1e999 exceeds both.
  EXPECT_TRUE(ParseNumber("1e39", d)) << "the range is the type's";
  EXPECT_FALSE(ParseNumber("1e999", d));
}

}  // namespace
}  // namespace bd
