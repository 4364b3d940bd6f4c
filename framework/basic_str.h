// The number-to-text conversion of the family's BASIC heritage (STR$) for
// single-precision values: a leading blank for zero and positive numbers, a
// leading "-" for negative ones, up to 7 significant digits with trailing
// zeros dropped, and no zero before the point (" .5").
#pragma once

#include <string>

namespace framework {

// The value is first rounded to single precision. Numbers whose fixed form
// needs more than 7 digits are written in E notation (" 1E+07", "-1.5E-08").
std::string basic_str(double value);

}  // namespace framework
