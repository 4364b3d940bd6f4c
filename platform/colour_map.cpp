// Attribute to terminal colour mapping (see colour_map.h).
#include "platform/colour_map.h"

#include <array>

namespace platform {
namespace {

// PC colour 0-7 to the terminal's 0-7.
constexpr std::array<int, 8> kPcToTerminal = {0, 4, 2, 6, 1, 5, 3, 7};

// Grey level of PC colours 0-7 as the eye sees them (blue darkest after
// black, white lightest); bright adds 8.
constexpr std::array<int, 8> kLightness = {0, 1, 4, 5, 2, 3, 6, 7};

// Bit 3 adds 8, so each bright colour ranks above all the normal ones: 4 gives 2, 12 gives 10.
int lightness(int pc_colour) { return kLightness[pc_colour & 7] + (pc_colour & 8); }

}  // namespace

// The table swaps the red and blue bits and the bright bit passes through: 1 gives 4, 9 gives 12.
int terminal_colour(int pc_colour) { return kPcToTerminal[pc_colour & 7] + (pc_colour & 8); }

namespace {

// The pair of combination `c`, with pair_zero's exchange.
int pair_of(int c, const ColourScheme& scheme) {
  if (scheme.pair_zero < 0) return scheme.first_pair + c;
  if (c == scheme.pair_zero) return 0;
  // With first_pair 0 and pair_zero 7, combination 7 takes pair 0 and combination 0 takes pair 7.
  // With first_pair 1, combination 7 still takes pair 0, but its own pair 8 is left unused.
  if (scheme.first_pair == 0 && c == 0) return scheme.pair_zero;
  return scheme.first_pair + c;
}

// The combination pair `p` shows (the inverse of pair_of).
int combination_of_pair(int p, const ColourScheme& scheme) {
  if (scheme.pair_zero < 0) return p - scheme.first_pair;
  if (p == 0) return scheme.pair_zero;
  // Must mirror the swap in pair_of, or pairs would be defined with colours other than those the
  // cells ask for.
  if (scheme.first_pair == 0 && p == scheme.pair_zero) return 0;
  return p - scheme.first_pair;
}

}  // namespace

int combination(std::uint8_t attribute, ColourMode mode) {
  switch (mode) {
    case ColourMode::Colour16:
      return attribute;
    case ColourMode::Colour8:
      // Both bright bits are dropped, so 0x1F and 0x17 share combination 15; only the bold flag
      // tells them apart.
      return ((attribute >> 4) & 7) * 8 + (attribute & 7);
    case ColourMode::Monochrome:
      return 0;
  }
  return 0;
}

CellStyle style_for_attribute(std::uint8_t attribute, const ColourScheme& scheme) {
  const int fg = attribute & 0x0F;
  const int bg = attribute >> 4;
  CellStyle s;
  switch (scheme.mode) {
    case ColourMode::Colour16:
      s.pair = pair_of(combination(attribute, scheme.mode), scheme);
      break;
    case ColourMode::Colour8:
      s.pair = pair_of(combination(attribute, scheme.mode), scheme);
      s.bold = fg >= 8;
      break;
    case ColourMode::Monochrome:
      // The background's bright bit is left out of the comparison. 0x70 compares 7 with 0 and is
      // reversed; 0x07 is not, and neither are equal levels.
      s.reverse = lightness(bg & 7) > lightness(fg);
      s.bold = fg >= 8;
      break;
  }
  return s;
}

int combinations(ColourMode mode) {
  switch (mode) {
    case ColourMode::Colour16:
      return 256;
    case ColourMode::Colour8:
      return 64;
    case ColourMode::Monochrome:
      return 0;
  }
  return 0;
}

PairColours pair_colours(int pair, const ColourScheme& scheme) {
  const int n = combination_of_pair(pair, scheme);
  if (scheme.mode == ColourMode::Colour16) return {terminal_colour(n & 15), terminal_colour(n >> 4)};
  if (scheme.mode == ColourMode::Colour8) return {terminal_colour(n % 8), terminal_colour(n / 8)};
  // Monochrome defines no pairs, so the default of 7 on 0 comes back.
  return {};
}

ColourScheme choose_colour_scheme(int colours, int pairs, bool no_colour) {
  if (no_colour) return {ColourMode::Monochrome, 1};
  // Richest mode first: 256 colours with 256 pairs give Colour16 from pair 0, while 16 colours
  // with only 64 pairs fall through to Colour8 from pair 0. pair_zero stays -1 here.
  for (ColourMode m : {ColourMode::Colour16, ColourMode::Colour8}) {
    const int needed = combinations(m);
    if (colours < (m == ColourMode::Colour16 ? 16 : 8)) continue;
    if (pairs > needed) return {m, 1};
    if (pairs == needed) return {m, 0};
  }
  return {ColourMode::Monochrome, 1};
}

}  // namespace platform
