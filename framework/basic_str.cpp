// STR$ for singles: sign position, at most 7 significant digits, fixed form
// while it fits in 7 digits, E notation beyond.
#include "framework/basic_str.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace framework {

std::string basic_str(double value) {
  const float single = static_cast<float>(value);
  if (single == 0.0f) return " 0";
  std::string out = single < 0 ? "-" : " ";

  // Seven significant digits of the stored binary value, rounded to nearest.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(single)));
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 6);
  const int exponent = std::atoi(buf + 9);  // power of ten of the first digit
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  // Digits the fixed form needs: the integer part, or the zeros after the
  // point before the first significant digit.
  const int fixed_digits = exponent >= 0 ? std::max(count, exponent + 1) : count - exponent - 1;
  if (fixed_digits <= 7) {
    if (exponent >= 0) {
      std::string whole = digits.substr(0, std::min(count, exponent + 1));
      whole.append(static_cast<std::size_t>(exponent + 1 - static_cast<int>(whole.size())), '0');
      out += whole;
      if (count > exponent + 1) out += "." + digits.substr(exponent + 1);
    } else {
      out += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return out;
  }

  out += digits.substr(0, 1);
  if (count > 1) out += "." + digits.substr(1);
  char exp_text[16];
  std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + exp_text;
}

}  // namespace framework
