// Small helpers shared by tests: a fixture that runs its tests in the UTC
// time zone (so DOS stamps are predictable), and the error number of the
// run-time error a call raises.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "framework/run_error.h"

namespace testing_support {

class UtcZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// The BASIC error number of the RuntimeError `call` raises, or 0.
inline int runtime_error_number(const std::function<void()>& call) {
  try {
    call();
  } catch (const framework::RuntimeError& e) {
    return e.number;
  }
  return 0;
}

}  // namespace testing_support
