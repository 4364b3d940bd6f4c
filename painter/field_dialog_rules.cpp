// The array element digits of the field dialog.
#include "painter/field_dialog_rules.h"

#include <algorithm>

namespace painter::field_dialog {

namespace {

// Turns the length of a field name into the digits left for an element number, and those digits
// into the largest number accepted.
constexpr int kMaxElementDigits = 3;
constexpr int kNameLength = 10;
constexpr int kLargestStoredElement = 255;

}  // namespace

int element_digits(const std::string& name, const std::string& type) {
  if (type == "MO") return 0;
  return std::clamp(kNameLength - static_cast<int>(name.size()), 0, kMaxElementDigits);
}

std::string nines(int digits) { return std::string(std::max(0, digits), '9'); }

int element_limit(int digits) {
  // Three digits give 999, cut to 255; two give 99 unchanged.
  std::string n = nines(digits);
  return n.empty() ? 0 : std::min(std::stoi(n), kLargestStoredElement);
}

}  // namespace painter::field_dialog
