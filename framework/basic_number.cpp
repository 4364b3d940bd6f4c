// Formatted-output pictures, VAL and MBF singles, independent of the locale.
#include "framework/basic_number.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>

namespace framework {

namespace {

// Converts numbers to and from three outside forms: picture-formatted text, loosely typed text and
// four-byte MBF singles. format_using has the picture parsed into this structure, has the
// magnitude rounded into digit strings, and then lays sign, digits and padding into the field.
// basic_val first reduces the text to a form std::from_chars accepts. to_mbf and from_mbf only
// move bits between two layouts. No state is kept between calls.
struct Picture {
  int int_digits = 0;  // "#" before the point
  bool point = false;
  int frac_digits = 0;  // "#" after the point
  bool trailing_minus = false;
};

// Reads the parts in fixed order: "##.##-" gives 2 integer digits, a point, 2 decimals and a
// trailing minus. Any other character trips the assert in debug builds.
Picture parse_picture(std::string_view text) {
  Picture pic;
  std::size_t i = 0;
  for (; i < text.size() && text[i] == '#'; ++i) ++pic.int_digits;
  if (i < text.size() && text[i] == '.') {
    pic.point = true;
    for (++i; i < text.size() && text[i] == '#'; ++i) ++pic.frac_digits;
  }
  if (i < text.size() && text[i] == '-') {
    pic.trailing_minus = true;
    ++i;
  }
  assert(i == text.size() && "picture holds only #, . and a trailing -");
  return pic;
}

// |value| rounded half away from zero to `frac_digits` decimals, as the
// integer digits (no leading zeros, "0" for none) and the decimal digits.
void round_decimal(double magnitude, int frac_digits, std::string& int_part, std::string& frac) {
  // 120 decimals hold the exact expansion of every value for which a
  // rounding tie at the picture's decimals can occur.
  char buf[480];
  // The largest double has 309 integer digits, which with the point and 120 decimals fits the 480
  // bytes. The picture must ask for fewer than 120 decimals, since the digit after them is read
  // below.
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 120);
  std::string s(buf, res.ptr);
  auto dot = s.find('.');
  // The point is left out so that a carry can run from the decimals into the integer digits.
  std::string digits = s.substr(0, dot) + s.substr(dot + 1, frac_digits);
  if (s[dot + 1 + frac_digits] >= '5') {
    int k = static_cast<int>(digits.size()) - 1;
    while (k >= 0 && digits[k] == '9') digits[k--] = '0';
    // All digits were 9, so the number grows by one: 9.996 at two decimals goes from 999 to 1000,
    // split below into 10 and 00.
    if (k < 0) digits.insert(digits.begin(), '1');
    else ++digits[k];
  }
  // Split from the right, because the carry may have lengthened the integer part.
  int_part = digits.substr(0, digits.size() - frac_digits);
  frac = digits.substr(digits.size() - frac_digits);
  auto nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? "0" : int_part.substr(nz);
}

}  // namespace

std::string format_using(double value, std::string_view picture) {
  Picture pic = parse_picture(picture);
  // Minus zero prints as zero without a sign. The sign is taken before rounding, so -0.001 in
  // "##.##-" prints as " 0.00-".
  bool negative = std::signbit(value) && value != 0;
  std::string int_part, frac;
  round_decimal(std::fabs(value), pic.frac_digits, int_part, frac);

  std::string sign = negative && !pic.trailing_minus ? "-" : "";
  std::string tail = pic.point ? "." + frac : "";
  std::string trailer = pic.trailing_minus ? (negative ? "-" : " ") : "";

  std::string body = sign + (int_part == "0" ? "" : int_part);
  // The zero appears only if a position is left: -0.5 gives "-0.50" in "##.##" but "-.50" in
  // "#.##".
  if (int_part == "0" && static_cast<int>(body.size()) < pic.int_digits) body += "0";
  // 123.456 in "##.##" needs three positions and prints as "%123.46".
  if (static_cast<int>(body.size()) > pic.int_digits) {
    return "%" + sign + int_part + tail + trailer;
  }
  return std::string(pic.int_digits - body.size(), ' ') + body + tail + trailer;
}

double basic_val(std::string_view text) {
  std::string clean;
  bool negative = false;
  bool seen_digit = false, seen_point = false, seen_exp = false, exp_sign_ok = false;
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  };
  skip_blanks();
  // The sign is kept out of the cleaned text because from_chars accepts no leading plus.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c >= '0' && c <= '9') {
      clean += c;
      if (!seen_exp) seen_digit = true;
      exp_sign_ok = false;
    } else if (c == '.' && !seen_point && !seen_exp) {
      clean += c;
      seen_point = true;
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && seen_digit && !seen_exp) {
      // D becomes e, the only exponent letter from_chars knows besides E.
      clean += 'e';
      seen_exp = true;
      // A sign is accepted only between the exponent letter and its first digit, so "1E5-3" stops
      // at the minus and reads as 1E5.
      exp_sign_ok = true;
    } else if ((c == '-' || c == '+') && exp_sign_ok) {
      clean += c;
      exp_sign_ok = false;
    } else {
      break;
    }
  }
  if (!seen_digit) return 0;
  double result = 0;
  // An exponent letter without digits is ignored by from_chars, so "12E" gives 12.
  auto res = std::from_chars(clean.data(), clean.data() + clean.size(), result);
  if (res.ec == std::errc::result_out_of_range) result = HUGE_VAL;
  return negative ? -result : result;
}

// The MBF exponent is 2 higher than the IEEE one for the same value, and the 23 mantissa bits are
// the same: 1.0 has exponent 127 and becomes 00 00 00 81.
MbfSingle to_mbf(float value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  std::uint32_t sign = bits >> 31;
  std::uint32_t exponent = (bits >> 23) & 0xFF;
  std::uint32_t mantissa = bits & 0x7FFFFF;
  if (exponent == 0) return {0, 0, 0, 0};  // zero and subnormals
  if (exponent + 2 > 0xFF) {               // too large for MBF, infinities, NaN
    // 253 is the largest exponent that still fits a byte after 2 is added.
    exponent = 0xFD;
    mantissa = 0x7FFFFF;
  }
  return {static_cast<std::uint8_t>(mantissa & 0xFF), static_cast<std::uint8_t>((mantissa >> 8) & 0xFF),
          static_cast<std::uint8_t>((sign << 7) | ((mantissa >> 16) & 0x7F)),
          static_cast<std::uint8_t>(exponent + 2)};
}

float from_mbf(const MbfSingle& b) {
  std::uint32_t exponent = b[3];
  // Without this test, subtracting 2 would give exponent 0 or wrap around below it.
  if (exponent <= 2) return 0.0f;  // zero, or below the IEEE normal range
  std::uint32_t sign = b[2] >> 7;
  std::uint32_t mantissa =
      (static_cast<std::uint32_t>(b[2] & 0x7F) << 16) | (static_cast<std::uint32_t>(b[1]) << 8) | b[0];
  return std::bit_cast<float>((sign << 31) | ((exponent - 2) << 23) | mantissa);
}

}  // namespace framework
