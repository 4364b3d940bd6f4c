// The check of a number typed into a numeric field of width w with d
// decimals, and the formatted-output picture that shows such a field. The
// negative-sign setting (key table first line, item 5) decides whether the
// sign is printed before the digits ("B") or after them.
#pragma once

#include <string>

namespace framework {

// The picture of a numeric field: with d > 0, w - d - 2 digit positions, a
// point and d positions, else w - 1 positions; sign before ("B"): one more
// position in front, otherwise a trailing "-" position. For w 6, d 2:
// "###.##" and "##.##-".
std::string numeric_picture(int width, int decimals, bool sign_before);

// The value shown in a numeric field of that picture (exactly `width`
// characters unless it overflows into "%").
std::string format_numeric(double value, int width, int decimals, bool sign_before);

// Second message line of a refused number: "Input should be (-)99.99".
std::string numeric_hint(int width, int decimals);

struct NumericCheck {
  bool ok = false;
  float value = 0;      // single precision, as the field keeps it
  std::string message;  // first message line when refused: typed text + reason
};

// Checks typed text `typed` (a leading or trailing "-" is the sign). Refusals:
// " : Numeric input error- Extra decimal point", "... No decimals allowed",
// "... Too many decimals", "... Too many significant digits". The number of
// whole digits allowed is what the field's picture can show, so an accepted
// number never overflows the field.
NumericCheck check_numeric(const std::string& typed, int width, int decimals, bool sign_before);

}  // namespace framework
