// Numeric field checks and pictures.
#include "framework/numeric_input.h"

#include <algorithm>

#include "framework/basic_number.h"

namespace framework {

namespace {

// Whole-digit positions of the picture.
int whole_positions(int width, int decimals, bool sign_before) {
  // The point and a trailing sign each take a column, so width 6 with 2 decimals leaves 2 whole
  // digits. With the sign in front the minus uses one of the digit positions instead, which gives
  // 3.
  return (decimals > 0 ? width - decimals - 2 : width - 1) + (sign_before ? 1 : 0);
}

const char kErrorPrefix[] = " : Numeric input error- ";

}  // namespace

std::string numeric_picture(int width, int decimals, bool sign_before) {
  int whole = whole_positions(width, decimals, sign_before);
  // A narrow field can make the count negative, which would turn into a huge string length, hence
  // the clamp to zero.
  std::string pic(whole > 0 ? whole : 0, '#');
  if (decimals > 0) pic += "." + std::string(decimals, '#');
  if (!sign_before) pic += "-";
  return pic;
}

std::string format_numeric(double value, int width, int decimals, bool sign_before) {
  return format_using(value, numeric_picture(width, decimals, sign_before));
}

std::string numeric_hint(int width, int decimals) {
  // The nines show the size that still fits with a minus sign. That size is the same for both sign
  // settings, so the setting is not a parameter.
  std::string nines =
      decimals > 0 ? std::string(std::max(0, width - decimals - 2), '9') + "." + std::string(decimals, '9')
                   : std::string(std::max(0, width - 1), '9');
  return "Input should be (-)" + nines;
}

NumericCheck check_numeric(const std::string& typed, int width, int decimals, bool sign_before) {
  NumericCheck out;
  std::string s = typed;
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.erase(0, 1);
  } else if (!s.empty() && s.back() == '-') {
    negative = true;
    s.pop_back();
  }
  auto fail = [&](const char* reason) {
    // The message quotes the text as typed, sign included, not the stripped copy; ok is still
    // false in the result returned.
    out.message = typed + kErrorPrefix + reason;
    return out;
  };
  std::size_t point = s.find('.');
  std::size_t p = point == std::string::npos ? 0 : point + 1;  // position from 1, 0 = none
  if (p > 0 && s.find('.', point + 1) != std::string::npos) return fail("Extra decimal point");
  // Since p counts from 1, the subtraction gives the digits behind the point: "12.34" has p 3 and
  // size 5, so 2. A bare final point gives 0 and passes even in a field without decimals.
  std::size_t after = p > 0 ? s.size() - p : 0;
  if (p > 0 && after > 0 && decimals == 0) return fail("No decimals allowed");
  if (p > 0 && static_cast<int>(after) > decimals) return fail("Too many decimals");

  std::string whole = p > 0 ? s.substr(0, p - 1) : s;
  int e = decimals > 0 ? 1 : 0;
  // Leading zeros are not significant: "007" counts as 1 digit, and "000" as none.
  std::size_t first_digit = whole.find_first_not_of('0');
  int significant = first_digit == std::string::npos ? 0 : static_cast<int>(whole.size() - first_digit);
  // A minus in front costs one digit position. At width 6 with 2 decimals, "100.00" fits but
  // "-100.00" is refused, as only 2 positions remain.
  int shown = whole_positions(width, decimals, sign_before) - (sign_before && negative ? 1 : 0);
  // The first test limits the characters typed before the point, zeros included: at width 6 with 2
  // decimals "0012" is refused, being 4 against a limit of 3.
  if (static_cast<int>(whole.size()) > width - decimals - e || significant > shown) {
    return fail("Too many significant digits");
  }
  out.ok = true;
  // The sign goes back in front wherever it was typed, so "5-" is converted as "-5".
  out.value = static_cast<float>(basic_val((negative ? "-" : "") + s));
  return out;
}

}  // namespace framework
