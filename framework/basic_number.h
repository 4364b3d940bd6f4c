// Number forms the family's files and screens share with the compiled BASIC
// the programs were first written in: formatted-output pictures ("##.##-"),
// VAL-style reading of a number from text, and the Microsoft Binary Format
// single stored in keyed entries. All of it ignores the C locale: the decimal
// point is always ".". STR$ is in basic_str.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace framework {

// Formats `value` through a formatted-output picture made of "#" digit
// positions, at most one "." and an optional trailing "-" sign position.
// Digits are right-justified with blanks; a "0" stands before the point when
// a digit position is free for it; the value is rounded half away from zero
// on its exact binary value. A trailing "-" prints a negative value with a
// trailing minus and any other with a trailing blank; without it a leading
// "-" takes one digit position. A value too wide for the picture (also after
// rounding) prints as "%" followed by the number with the picture's decimals.
std::string format_using(double value, std::string_view picture);

// VAL: the number at the start of `text`. Blanks, tabs and line feeds are
// skipped anywhere; an optional sign, digits, one ".", and an exponent
// introduced by E or D are read up to the first character that cannot
// continue the number. No number gives 0.
double basic_val(std::string_view text);

using MbfSingle = std::array<std::uint8_t, 4>;  // bytes in file order

// IEEE single to MBF single. Zero and values too small for MBF give four
// zero bytes; values too large (and infinities, NaN) give the largest MBF
// magnitude with their sign.
MbfSingle to_mbf(float value);
// MBF single to IEEE single. Exponent byte 0 is zero; values below the
// IEEE normal range give zero.
float from_mbf(const MbfSingle& bytes);

}  // namespace framework
