// STR$ forms of single-precision numbers as the error window and the
// message texts show them.
#include "framework/basic_str.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  double value;
  const char* text;
};

TEST(BasicStr, WritesSinglesAsBasicDoes) {
  const Case cases[] = {
      {1250, " 1250"},   // positive: leading blank
      {-13.3, "-13.3"},  // negative: leading minus, nothing after
      {.5, " .5"},       // no zero before the point
      {-.5, "-.5"},
      {0, " 0"},
      {13.3, " 13.3"},          // the stored single is 13.30000019: 7 digits
      {100, " 100"},            // trailing zeros of a fraction only
      {1234567.8, " 1234568"},  // rounded to 7 significant digits
      {1.0 / 3.0, " .3333333"},
      {1e7, " 1E+07"},  // beyond 7 digits: E notation
  };
  for (const Case& c : cases) EXPECT_EQ(framework::basic_str(c.value), c.text) << "value " << c.value;
}

}  // namespace
