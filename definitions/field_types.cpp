// The field type table.
#include "definitions/field_types.h"

#include <array>

#include "definitions/report.h"

namespace definitions {

namespace {

struct TypeRule {
  std::string_view code;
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

constexpr std::string_view kSuffixes = "%!#$";

// Matches the code exactly, case included; the pointer is into the constant table, null for an
// unknown code.
const TypeRule* rule_of(std::string_view type) {
  for (const TypeRule& r : kTypes)
    if (type == r.code) return &r;
  return nullptr;
}

}  // namespace

bool known_type(std::string_view type) { return rule_of(type) != nullptr; }

// Zero means either a width to be asked or an unknown code; known_type tells them apart.
int fixed_width(std::string_view type) {
  const TypeRule* r = rule_of(type);
  return r ? r->fixed_width : 0;
}

int layout_width_of(std::string_view type, int width) { return type == "DA" ? 8 : width; }

bool asks_right_justify(std::string_view type) {
  const TypeRule* r = rule_of(type);
  return r && r->asks_right_justify;
}

// The total test comes first, so a total is a double whatever its type. For NU without decimals,
// width 4 gives '%' (9999 fits a 16-bit integer), widths 5 and 6 give '!' and 7 gives '#'; with
// decimals, width 4 gives '!'.
char type_suffix(std::string_view type, int width, int decimals, bool report_total) {
  if (report_total) return '#';
  if (type == "NU") {
    if (width < 5 && decimals == 0) return '%';
    if (width < 7) return '!';
    return '#';
  }
  if (type == "DA") return '!';
  return '$';
}

bool known_suffix(char suffix) { return suffix != '\0' && kSuffixes.find(suffix) != std::string_view::npos; }

bool yes_no(char flag) { return flag == 'Y' || flag == 'N'; }

bool field_shape_valid(std::string_view type, int width, int layout_width, int decimals) {
  if (!known_type(type)) return false;
  if (width < 1 || width > kMaxWidth || layout_width < 1 || layout_width > kMaxWidth) return false;
  // Decimals must leave two positions: width 6 takes 4 decimals, not 5. Zero decimals are exempt,
  // or width 1 would fail, since 0 > -1.
  return !(type == "NU" && decimals > 0 && decimals > width - 2);
}

}  // namespace definitions
