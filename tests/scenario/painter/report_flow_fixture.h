// The painter's outer flow on a demo disk in a temporary folder: the key
// script comes in stages, each opened by an optional action (look at the
// screen, take a copy of the files, raise a failure) run when the program
// next waits for a key; the clock keeps rows 24 and 25 of every wait, so
// messages that are cleared again can still be read.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "painter/editor.h"
#include "platform/dos_files.h"
#include "programs/veskar.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace report_flow_test {

using testing_support::StagedKeyboard;

// Notes rows 24 and 25 whenever the program waits.
struct RecordingClock : testing_support::VirtualClock {
  const platform::Video* video = nullptr;
  std::vector<std::string> message_rows;
  void wait(double seconds) override {
    if (video) message_rows.push_back(video->row_text(24) + "|" + video->row_text(25));
    VirtualClock::wait(seconds);
  }
};

inline std::string file_bytes(const std::string& name) {
  auto bytes = platform::read_whole_file(name);
  return bytes ? *bytes : std::string("<missing>");
}

inline bool exists(const std::string& name) { return platform::file_exists(name); }

enum class End { Exit, RuntimeError, ScriptOut };
// Runs the painter until it leaves: through the exit path, a run-time error
// passing out of it, or a key script that ran out.
inline End run_until_it_leaves(framework::Program& p) {
  try {
    painter::run_painter(p);
  } catch (const framework::ProgramEnd&) {
    return End::Exit;
  } catch (const framework::RuntimeError&) {
    return End::RuntimeError;
  } catch (const testing_support::ScriptExhausted&) {
    return End::ScriptOut;
  }
  return End::ScriptOut;
}

// Whether rows 24-25 showed `text` at some wait, or show it now.
inline bool shown(const RecordingClock& clock, const testing_support::TestMachine& tm,
                  const std::string& text) {
  for (const std::string& rows : clock.message_rows)
    if (rows.find(text) != std::string::npos) return true;
  return (tm.row(24) + "|" + tm.row(25)).find(text) != std::string::npos;
}

// One painter program of its own on the disk in the current folder, for
// tests that run several programs one after another or side by side.
struct PainterSession {
  PainterSession() {
    clock.video = &tm.video;
    framework::start_up(p, programs::veskar_traits());
  }
  void then(const std::string& keys) { keyboard.add({}, keys); }
  void then(std::function<void()> action, const std::string& keys) { keyboard.add(std::move(action), keys); }
  End run() { return run_until_it_leaves(p); }
  bool message_shown(const std::string& text) const { return shown(clock, tm, text); }

  testing_support::TestMachine tm;
  RecordingClock clock;
  StagedKeyboard keyboard{tm.keyboard};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

class ReportFlow : public ::testing::Test {
 protected:
  ReportFlow() {
    clock.video = &tm.video;
    testing_support::install_disk(dir.path(), true);
    framework::start_up(p, programs::veskar_traits());
  }

  // The next stage of keys, typed when the program next waits with none left.
  void then(const std::string& keys) { keyboard.add({}, keys); }
  void then(std::function<void()> action, const std::string& keys) { keyboard.add(std::move(action), keys); }

  End run() { return run_until_it_leaves(p); }
  bool message_shown(const std::string& text) const { return shown(clock, tm, text); }

  std::string text_at(int row, int col, int length) const { return tm.row(row).substr(col - 1, length); }
  char key_definition(int item) const { return p.key_definitions.item(item).at(0); }
  // A value as a field of `width` shows it: padded with the key table's fill character.
  std::string field_text(const std::string& value, std::size_t width) const {
    const std::string& fill = p.keys.item(framework::kFillChar);
    return value + std::string(width - value.size(), fill.empty() ? ' ' : fill[0]);
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  RecordingClock clock;
  StagedKeyboard keyboard{tm.keyboard};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

// A text NUL-padded to a width, as the report files store it.
using testing_support::int16;
using testing_support::nul_padded;

}  // namespace report_flow_test
