// The field type table and the array element digits of the field dialog.
#include "painter/field_dialog_rules.h"

#include <algorithm>
#include <array>

namespace painter::field_dialog {

namespace {

struct TypeRule {
  const char* code;
  int fixed_width;          // 0: asked
  bool asks_right_justify;  // else stored "N"
};

constexpr std::array<TypeRule, 8> kTypes{{
    {"AN", 0, true},
    {"NA", 0, true},
    {"AO", 0, true},
    {"NU", 0, false},
    {"DA", 8, false},
    {"CA", 0, true},
    {"MO", 0, false},
    {"LG", 1, true},
}};

const TypeRule* rule_of(const std::string& type) {
  for (const TypeRule& r : kTypes)
    if (type == r.code) return &r;
  return nullptr;
}

constexpr int kMaxElementDigits = 3;
constexpr int kNameLength = 10;
constexpr int kLargestStoredElement = 255;

}  // namespace

bool known_type(const std::string& type) { return rule_of(type) != nullptr; }

int fixed_width(const std::string& type) {
  const TypeRule* r = rule_of(type);
  return r ? r->fixed_width : 0;
}

int layout_width_of(const std::string& type, int width) { return type == "DA" ? 8 : width; }

bool asks_right_justify(const std::string& type) {
  const TypeRule* r = rule_of(type);
  return r && r->asks_right_justify;
}

char type_suffix(const std::string& type, int width, int decimals, bool report_total) {
  if (report_total) return '#';
  if (type == "NU") {
    if (width < 5 && decimals == 0) return '%';
    if (width < 7) return '!';
    return '#';
  }
  if (type == "DA") return '!';
  return '$';
}

int element_digits(const std::string& name, const std::string& type) {
  if (type == "MO") return 0;
  return std::clamp(kNameLength - static_cast<int>(name.size()), 0, kMaxElementDigits);
}

std::string nines(int digits) { return std::string(std::max(0, digits), '9'); }

int element_limit(int digits) {
  std::string n = nines(digits);
  return n.empty() ? 0 : std::min(std::stoi(n), kLargestStoredElement);
}

}  // namespace painter::field_dialog
