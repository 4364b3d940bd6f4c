// VANDOR's batch link, error-file review and manual module selection on a
// disk in a temporary folder: the driver with these steps as this build has
// them, or one step called alone on a screen that carries a marker, so that
// what the step leaves on the screen can be read.
#pragma once

#include <stdlib.h>

#include <functional>
#include <string>

#include "generator/batch_link.h"
#include "generator/error_review.h"
#include "generator/module_selection.h"
#include "tests/scenario/generator/vandor_fixture.h"

namespace vandor_test {

// `text` centred in a row of 80 columns, as the steps' prompt rows stand.
inline std::string centred(const std::string& text) {
  const std::size_t left = (80 - text.size()) / 2;
  return std::string(left, ' ') + text + std::string(80 - text.size() - left, ' ');
}

class StepsFixture : public VandorFixture {
 protected:
  explicit StepsFixture(const std::string& dialect = "C") : VandorFixture(dialect) {
    unsetenv("QUORVA_DRIVE_B");  // "B:" names the current folder
    steps.review_error_files = generator::review_error_files;
    steps.select_modules = generator::select_modules;
    steps.link_batch = generator::link_batch;
  }

  // FD01's first record, the definition directory.
  void set_definition_directory(const std::string& dir) {
    std::string fd01 = bytes("FD01");
    fd01.replace(0, fd01.find("\r\n"), dir);
    write("FD01", fd01);
  }

  // The marker every row of the screen carries before a step is called alone.
  static std::string marker_row(int r) {
    std::string text = "screen before the step, row " + std::to_string(r);
    text.resize(80, '.');
    return text;
  }
  bool screen_is_marked() const {
    for (int r = 1; r <= 25; ++r)
      if (row(r) != marker_row(r)) return false;
    return true;
  }

  // Calls `step` alone with `keys`, after the start-up, on the marked
  // screen. True when the step returned; false when the keys ran out.
  bool call(const std::string& keys, const std::function<void(framework::Program&)>& step) {
    tm.keyboard.type(keys);
    framework::Program p(machine);
    framework::start_up(p, programs::vandor_traits());
    for (int r = 1; r <= 25; ++r) {
      p.screen.locate(r, 1);
      p.screen.PRT(marker_row(r));
    }
    bool returned = true;
    try {
      step(p);
    } catch (const testing_support::ScriptExhausted&) {
      returned = false;
    }
    messages = {p.messages.line1, p.messages.line2};
    return returned;
  }
};

}  // namespace vandor_test
