// Formatted-output pictures, VAL and MBF singles against the values the
// family's files and screens rely on.
#include "framework/basic_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "tests/support/test_helpers.h"

namespace framework {
namespace {

struct UsingCase {
  double value;
  const char* picture;
  const char* shown;
};

TEST(FormatUsing, PicturesTable) {
  const UsingCase cases[] = {
      {0.78, "##.##", " 0.78"},      // a zero before the point when a position is free
      {111.22, "##.##", "%111.22"},  // too wide: "%" and the whole number
      {99.996, "##.##", "%100.00"},  // too wide only after rounding
      {9.996, "##.##", "10.00"},
      {12.5, "###.##", " 12.50"},
      {-12.5, "###.##", "-12.50"},     // the leading minus takes a digit position
      {-123.5, "###.##", "%-123.50"},  // ... and overflows when none is free
      {-12.5, "##.##-", "12.50-"},     // trailing sign position
      {12.5, "##.##-", "12.50 "},
      {-0.5, "#.#-", "0.5-"},
      {0, "##.##", " 0.00"},
      {0, "###-", "  0 "},
      {1234, "###-", "%1234 "},
      {-42, "###-", " 42-"},
      {-7, "###", " -7"},
      {-0.78, "#.##", "-.78"},   // no room for the zero next to the sign
      {0.125, "#.##", "0.13"},   // an exact tie rounds away from zero
      {2.675f, "#.##", "2.67"},  // 2.675 as a single lies below the tie
      {0.78, ".##", ".78"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_using(c.value, c.picture), c.shown) << c.value << " in " << c.picture;
  }
}

struct ValCase {
  const char* text;
  double value;
};

TEST(BasicVal, ReadsTheLeadingNumber) {
  const ValCase cases[] = {
      {"12", 12},         {" 12.5", 12.5},     {"-12.5", -12.5}, {"12.", 12},    {".5", 0.5},
      {"1 2", 12},        {"12-", 12},         {"", 0},          {"abc", 0},     {"-", 0},
      {"1.5E2", 150},     {"1.5D2", 150},      {"2e-1", 0.2},    {"3.2.1", 3.2}, {"+7", 7},
      {"730547", 730547}, {" 999999", 999999},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(basic_val(c.text), c.value) << '"' << c.text << '"';
}

TEST(BasicVal, IgnoresTheLocale) {
  // A locale with a decimal comma must not change how numbers are read or shown.
  testing_support::CommaLocale comma(LC_ALL);
  QUORVA_NEED_COMMA_LOCALE(comma);
  EXPECT_DOUBLE_EQ(basic_val("12.5"), 12.5);
  EXPECT_EQ(format_using(12.5, "###.##"), " 12.50");
}

struct MbfCase {
  float value;
  MbfSingle bytes;
};

TEST(Mbf, ConvertsBothWays) {
  const MbfCase cases[] = {
      {13.3f, {0xCD, 0xCC, 0x54, 0x84}},  {1.0f, {0x00, 0x00, 0x00, 0x81}},
      {-13.3f, {0xCD, 0xCC, 0xD4, 0x84}}, {0.5f, {0x00, 0x00, 0x00, 0x80}},
      {10.0f, {0x00, 0x00, 0x20, 0x84}},  {0.0f, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_mbf(c.value), c.bytes) << c.value;
    EXPECT_EQ(from_mbf(c.bytes), c.value) << c.value;
  }
}

TEST(Mbf, ExponentZeroIsZeroWhateverTheMantissa) { EXPECT_EQ(from_mbf({0x12, 0x34, 0xD6, 0x00}), 0.0f); }

TEST(Mbf, OutOfRangeValuesSaturateOrVanish) {
  // The largest IEEE exponents have no MBF form; subnormals have none either.
  MbfSingle big = to_mbf(3.0e38f);
  EXPECT_EQ(big[3], 0xFF);
  EXPECT_EQ(big[2] & 0x80, 0);
  EXPECT_EQ(to_mbf(-3.0e38f)[2] & 0x80, 0x80);
  EXPECT_EQ(to_mbf(1e-45f), (MbfSingle{0, 0, 0, 0}));
}

}  // namespace
}  // namespace framework
