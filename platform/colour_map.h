// How a cell attribute (background * 16 + foreground, PC colour numbers) is
// shown on a terminal: which colour pair and which video flags, for terminals
// with 16 colours, with 8, and without colour. Pure; the terminal turns the
// result into its library's calls.
#pragma once

#include <cstdint>

namespace platform {

enum class ColourMode {
  Colour16,    // 16 colours, a pair for each of the 256 attributes
  Colour8,     // 8 colours; bright foregrounds shown bold
  Monochrome,  // no colour (or NO_COLOR): bold and reverse only
};

struct CellStyle {
  int pair = 0;  // colour pair number, 0 for none
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// A pair's colours in the terminal's numbering (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white; +8 bright).
struct PairColours {
  int foreground = 7;
  int background = 0;
  bool operator==(const PairColours&) const = default;
};

// The terminal's number for PC colour 0-15 (PC order: 0 black, 1 blue,
// 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white; +8 bright).
int terminal_colour(int pc_colour);

// How the attributes are shown on one terminal. Pairs are numbered from
// `first_pair`: 1 when the terminal has a pair to spare for every attribute
// besides its default pair 0, else 0 (pair 0 then is redefined as black on
// black, the first attribute's colours).
//
// `pair_zero` moves one colour combination onto pair 0, which the terminal
// library returns to after every update: text in that combination then
// needs no colour change of its own. With a spare pair the combination's
// own pair goes unused; without one, it swaps pairs with the combination
// pair 0 held. -1 leaves the numbering above.
struct ColourScheme {
  ColourMode mode = ColourMode::Monochrome;
  int first_pair = 1;
  int pair_zero = -1;
  bool operator==(const ColourScheme&) const = default;
};

// The colour combination that shows `attribute`: the attribute itself in
// Colour16, (background & 7) * 8 + (foreground & 7) in Colour8, 0 without
// colour.
int combination(std::uint8_t attribute, ColourMode mode);

// The style that shows `attribute`.
//  Colour16: pair first_pair + attribute, no flags.
//  Colour8: pair first_pair + (background & 7) * 8 + (foreground & 7), bold
//    for a bright foreground.
//  (either with pair_zero's exchange, see ColourScheme)
//  Monochrome: no pair; reverse when the background is lighter than the
//    foreground, bold for a bright foreground.
CellStyle style_for_attribute(std::uint8_t attribute, const ColourScheme& scheme);

// The number of colour combinations `mode` uses: 256, 64, or 0 for Monochrome.
int combinations(ColourMode mode);

// The colours of pair `pair` (first_pair .. first_pair + combinations - 1,
// and 0 when pair_zero names a combination).
PairColours pair_colours(int pair, const ColourScheme& scheme);

// The scheme a terminal with `colours` colours and `pairs` pairs supports;
// `no_colour` (the NO_COLOR convention, or a terminal without colour) forces
// Monochrome.
ColourScheme choose_colour_scheme(int colours, int pairs, bool no_colour);

}  // namespace platform
