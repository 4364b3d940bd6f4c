// The field type table of the family: the two-letter type codes, the widths
// some of them fix, the columns a field's picture takes, which types ask
// whether to right-justify, and the BASIC type suffix of a field.
#pragma once

#include <string>
#include <string_view>

namespace definitions {

// A two-letter type code of the table: AN NA AO NU DA CA MO LG.
bool known_type(std::string_view type);
// The width a type fixes (DA 8, LG 1), or 0 when the width is asked.
int fixed_width(std::string_view type);
// Columns the picture occupies: 8 for DA, else the width.
int layout_width_of(std::string_view type, int width);
// Right justify is asked only for AN, NA, AO, CA and LG; NU shows "Y", DA and
// MO show "N", and all of them store "N".
bool asks_right_justify(std::string_view type);
// "%" NU narrower than 5 without decimals, "!" other NU narrower than 7 and
// every DA, "#" other NU and the report totals, "$" everything else.
char type_suffix(std::string_view type, int width, int decimals, bool report_total);
// One of the four suffixes "%" "!" "#" "$".
bool known_suffix(char suffix);
// A stored flag: 'Y' or 'N'.
bool yes_no(char flag);
// The type and widths every stored field must hold, in a field record and in
// a system field entry alike: a known type, a width and a layout width of
// 1-254, and for NU decimals that leave room for the point.
bool field_shape_valid(std::string_view type, int width, int layout_width, int decimals);

}  // namespace definitions
