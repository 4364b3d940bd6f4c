// Attribute to terminal colour mapping: PC colour order against the
// terminal's, the pair numbering in 16 and 8 colours, and the bold and
// reverse stand-ins without colour.
#include "platform/colour_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::CellStyle;
using platform::ColourMode;
using platform::ColourScheme;

const ColourScheme k16{ColourMode::Colour16, 1};
const ColourScheme k8{ColourMode::Colour8, 1};
const ColourScheme kMono{ColourMode::Monochrome, 1};

TEST(ColourMap, PcColoursInTerminalOrder) {
  // PC: 0 black 1 blue 2 green 3 cyan 4 red 5 magenta 6 brown 7 white.
  // Terminal: 0 black 1 red 2 green 3 yellow 4 blue 5 magenta 6 cyan 7 white.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(platform::terminal_colour(c), expected[c]) << c;
}

struct StyleCase {
  int attribute;
  ColourScheme scheme;
  CellStyle style;
};

TEST(ColourMap, StyleOfAttribute) {
  const StyleCase cases[] = {
      {0x07, k16, {8, false, false}},
      {0x1E, k16, {0x1F, false, false}},
      {0x70, k16, {0x71, false, false}},
      {0xFF, k16, {256, false, false}},
      {0x07, k8, {8, false, false}},
      {0x1E, k8, {1 * 8 + 6 + 1, true, false}},
      {0x9F, k8, {1 * 8 + 7 + 1, true, false}},  // bright background folds
      {0x00, k8, {1, false, false}},
      {0x07, kMono, {0, false, false}},
      {0x0F, kMono, {0, true, false}},
      {0x70, kMono, {0, false, true}},
      {0x71, kMono, {0, false, true}},   // blue on white: reverse-looking
      {0x17, kMono, {0, false, false}},  // white on blue: normal
      {0x1F, kMono, {0, true, false}},
      {0x4E, kMono, {0, true, false}},
      {0x30, kMono, {0, false, true}},
  };
  for (const auto& c : cases) {
    CellStyle s = platform::style_for_attribute(static_cast<std::uint8_t>(c.attribute), c.scheme);
    EXPECT_EQ(s, c.style) << "attribute 0x" << std::hex << c.attribute << " mode "
                          << static_cast<int>(c.scheme.mode) << " from pair " << c.scheme.first_pair
                          << ": pair " << std::dec << s.pair << " bold " << s.bold << " reverse "
                          << s.reverse;
  }
}

TEST(ColourMap, WithoutASparePairNumberingStartsAtZero) {
  // 64 pairs for 64 combinations: black on black takes pair 0.
  const ColourScheme scheme{ColourMode::Colour8, 0};
  EXPECT_EQ(platform::style_for_attribute(0x00, scheme).pair, 0);
  EXPECT_EQ(platform::style_for_attribute(0x77, scheme).pair, 63);
  EXPECT_EQ(platform::style_for_attribute(0x1E, scheme), (CellStyle{14, true, false}));
  EXPECT_EQ(platform::pair_colours(14, scheme), (platform::PairColours{3, 4}));
}

TEST(ColourMap, PairsCarryTheAttributesColours) {
  // Yellow (bright brown) on blue.
  EXPECT_EQ(platform::pair_colours(0x1E + 1, k16), (platform::PairColours{11, 4}));
  // Red on cyan.
  EXPECT_EQ(platform::pair_colours(0x34 + 1, k16), (platform::PairColours{1, 6}));
  // In 8 colours the pair of 0x1E holds brown on blue; bold brightens it.
  auto s = platform::style_for_attribute(0x1E, k8);
  EXPECT_EQ(platform::pair_colours(s.pair, k8), (platform::PairColours{3, 4}));
  // Every attribute's pair lies within the pairs the scheme sets up.
  for (const ColourScheme& scheme : {k16, k8, ColourScheme{ColourMode::Colour16, 0}}) {
    for (int a = 0; a < 256; ++a) {
      int p = platform::style_for_attribute(static_cast<std::uint8_t>(a), scheme).pair;
      EXPECT_GE(p, scheme.first_pair);
      EXPECT_LT(p, scheme.first_pair + platform::combinations(scheme.mode));
    }
  }
}

TEST(ColourMap, PairZeroTakesOneCombination) {
  // With a spare pair: light grey on black moves onto pair 0, the rest stay.
  const ColourScheme spare{ColourMode::Colour16, 1, 0x07};
  EXPECT_EQ(platform::style_for_attribute(0x07, spare).pair, 0);
  EXPECT_EQ(platform::pair_colours(0, spare), (platform::PairColours{7, 0}));
  EXPECT_EQ(platform::style_for_attribute(0x1E, spare).pair, 0x1F);
  EXPECT_EQ(platform::style_for_attribute(0x00, spare).pair, 1);
  // Without one: black on black gives pair 0 up and takes the pair of the
  // combination that moved there.
  const ColourScheme tight{ColourMode::Colour8, 0, 7};
  EXPECT_EQ(platform::style_for_attribute(0x07, tight).pair, 0);
  EXPECT_EQ(platform::style_for_attribute(0x00, tight).pair, 7);
  EXPECT_EQ(platform::pair_colours(0, tight), (platform::PairColours{7, 0}));
  EXPECT_EQ(platform::pair_colours(7, tight), (platform::PairColours{0, 0}));
  // Each combination keeps a pair of its own, with its own colours.
  for (const ColourScheme& scheme : {spare, tight, ColourScheme{ColourMode::Colour16, 0, 0x4E}}) {
    const int n = platform::combinations(scheme.mode);
    std::vector<int> owner(static_cast<std::size_t>(scheme.first_pair + n), -1);
    for (int a = 0; a < 256; ++a) {
      const int c = platform::combination(static_cast<std::uint8_t>(a), scheme.mode);
      const int p = platform::style_for_attribute(static_cast<std::uint8_t>(a), scheme).pair;
      ASSERT_GE(p, 0);
      ASSERT_LT(p, scheme.first_pair + n);
      EXPECT_TRUE(owner[p] == -1 || owner[p] == c) << "pair " << p << " shared";
      owner[p] = c;
      const ColourScheme plain{scheme.mode, scheme.first_pair};
      EXPECT_EQ(platform::pair_colours(p, scheme),
                platform::pair_colours(
                    platform::style_for_attribute(static_cast<std::uint8_t>(a), plain).pair, plain))
          << "attribute " << a;
    }
  }
}

TEST(ColourMap, SchemeFromTheTerminalsAbilities) {
  struct Case {
    int colours, pairs;
    bool no_colour;
    ColourScheme want;
  };
  const Case cases[] = {
      {256, 65536, false, {ColourMode::Colour16, 1}}, {16, 257, false, {ColourMode::Colour16, 1}},
      {16, 256, false, {ColourMode::Colour16, 0}},    {16, 255, false, {ColourMode::Colour8, 1}},
      {8, 65, false, {ColourMode::Colour8, 1}},       {8, 64, false, {ColourMode::Colour8, 0}},
      {8, 63, false, {ColourMode::Monochrome, 1}},    {256, 65536, true, {ColourMode::Monochrome, 1}},
      {0, 0, false, {ColourMode::Monochrome, 1}},
  };
  for (const auto& c : cases) {
    auto got = platform::choose_colour_scheme(c.colours, c.pairs, c.no_colour);
    EXPECT_EQ(got, c.want) << c.colours << " colours, " << c.pairs << " pairs, no_colour " << c.no_colour
                           << ": mode " << static_cast<int>(got.mode) << " first pair " << got.first_pair;
  }
}

}  // namespace
