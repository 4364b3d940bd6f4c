// Small helpers shared by tests: a fixture that runs its tests in the UTC
// time zone (so DOS stamps are predictable), the error number of the
// run-time error a call raises, files written and read whole, and keyboards
// and a clock that let a test read the screen as it stood at a wait.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <clocale>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/run_error.h"
#include "platform/machine.h"
#include "tests/support/test_machine.h"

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

// Writes `bytes` to `path`, making its folders first.
inline void make_file(const std::filesystem::path& path, const std::string& bytes = "x") {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes of a file ("" when it cannot be read).
inline std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A keyboard that lets `log` note the screen before every key wait, then
// waits on the keyboard it wraps. `Log` has a note() member.
template <typename Log>
class NotingKeyboard : public platform::Keyboard {
 public:
  NotingKeyboard(platform::Keyboard& inner, Log& log) : inner_(inner), log_(log) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    log_.note();
    return inner_.wait_key(timeout);
  }

 private:
  platform::Keyboard& inner_;
  Log& log_;
};

// Keys given in stages: a stage's action runs and its keys are typed when
// the program waits for a key and the keys before it are used up. `note`,
// when set, runs at every wait.
class StagedKeyboard : public platform::Keyboard {
 public:
  explicit StagedKeyboard(ScriptedKeyboard& inner) : inner_(inner) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    while (timeout > 0 && inner_.pending() == 0 && !stages_.empty()) {
      Stage s = std::move(stages_.front());
      stages_.pop_front();
      if (s.action) s.action();
      inner_.type(s.keys);
    }
    if (note) note();
    return inner_.wait_key(timeout);
  }
  void add(std::function<void()> action, const std::string& keys) {
    stages_.push_back({std::move(action), keys});
  }
  std::function<void()> note;

 private:
  struct Stage {
    std::function<void()> action;
    std::string keys;
  };
  ScriptedKeyboard& inner_;
  std::deque<Stage> stages_;
};

// Types its keys only when the program waits for one with none left, so
// that they come after the flush of the message routine.
class LateKeyboard : public platform::Keyboard {
 public:
  explicit LateKeyboard(ScriptedKeyboard& inner) : inner_(inner) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    if (timeout > 0 && inner_.pending() == 0 && !later.empty()) {
      inner_.type(later);
      later.clear();
    }
    return inner_.wait_key(timeout);
  }
  std::string later;

 private:
  ScriptedKeyboard& inner_;
};

// A virtual clock that notes rows 24 and 25 of `video` ("row 24|row 25") at
// every wait, so that a timed message a later question clears can still be
// read.
struct MessageRowClock : VirtualClock {
  const platform::Video* video = nullptr;
  std::vector<std::string> rows;
  void wait(double seconds) override {
    if (video) rows.push_back(video->row_text(24) + "|" + video->row_text(25));
    VirtualClock::wait(seconds);
  }
  // Whether some wait saw `text` on rows 24-25.
  bool saw(const std::string& text) const {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

// A locale with a decimal comma for one category while it lives; the
// category's locale before it comes back at the end. The bootstrap
// generates it; where it cannot be set, `set` is false.
class CommaLocale {
 public:
  explicit CommaLocale(int category) : category_(category) {
    const char* old = std::setlocale(category, nullptr);
    saved_ = old ? old : "C";
    set = std::setlocale(category, "de_DE.UTF-8") != nullptr;
  }
  ~CommaLocale() { std::setlocale(category_, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool set = false;

 private:
  int category_;
  std::string saved_;
};

// True in the project's CI, where every locale a test needs must be there.
inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

}  // namespace testing_support

// Ends a test that needs the comma locale `locale` (a CommaLocale) when it
// could not be set: a failure in CI, elsewhere a skip that says why.
#define QUORVA_NEED_COMMA_LOCALE(locale)                                              \
  do {                                                                                \
    if (!(locale).set) {                                                              \
      if (testing_support::in_ci()) FAIL() << "the locale de_DE.UTF-8 cannot be set"; \
      GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/bootstrap.sh generates it)";    \
    }                                                                                 \
  } while (false)
