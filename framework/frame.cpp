// The start-up sequence, exit path, run-time error trap, keyed-file error
// display and run loop of every program.
#include "framework/frame.h"

#include "framework/error_window.h"
#include "framework/program.h"
#include "framework/questions.h"

#include <new>

namespace framework {

namespace {

// The text cursor shapes: underline scan lines per adapter kind.
constexpr int kMonoCursorTop = 11, kMonoCursorBottom = 12;
constexpr int kColourCursorTop = 6, kColourCursorBottom = 7;
// Colours until the configuration has been read.
constexpr int kStartForeground = 7, kStartBackground = 0;

constexpr int kTrapBeeps = 3;

void set_normal_colours(Program& p, int foreground, int background) {
  p.screen.foreground = p.screen.second_foreground = foreground;
  p.screen.background = p.screen.second_background = background;
  p.screen.COLNORMAL();
}

}  // namespace

void start_up(Program& p, const ProgramTraits& traits) {
  p.identity = traits.identity;
  p.clean_up = traits.clean_up;
  p.takes_keyed_errors_over = traits.takes_keyed_errors_over;
  // The error trap is the caller's (run_program): it is active from here on.
  p.keys = read_key_table();
  if (p.screen.ISCOLOUR() == 0) {
    p.screen.cursor_shape(kMonoCursorTop, kMonoCursorBottom);
  } else {
    p.screen.cursor_shape(kColourCursorTop, kColourCursorBottom);
  }
  p.screen.show_cursor(false);
  // The negative-number format is the key table's own (KeyTable::sign_before).
  set_normal_colours(p, kStartForeground, kStartBackground);
  if (traits.key_definition_count > 0) {
    p.key_definitions = read_key_definitions(traits.key_definition_count);
  }
  p.config = read_config();
  set_normal_colours(p, p.config.foreground, p.config.background);
}

void exit_path(Program& p) {
  p.close_all_files();
  if (p.clean_up) p.clean_up();
  if (p.after_exit) p.after_exit(p);
  throw ProgramEnd{ProgramEnd::Kind::ToSystem, "", p.exit_status};
}

void run_time_error_trap(Program& p, const RuntimeError& error) {
  p.exit_status = kFailureStatus;
  for (int i = 0; i < kTrapBeeps; ++i) p.machine.sound.beep();
  p.error_line = error.location;
  p.error_code = error.number;
  ERROR(p.screen, p.reader, p.machine, error.location, error.number, p.identity,
        [&p] { p.close_all_files(); });
  exit_path(p);
}

void keyed_error_display(Program& p, int status) {
  const std::string text = keyed_error_text(status);
  if (p.takes_keyed_errors_over) {
    const std::string handed = text + " IN PROGRAM " + p.identity;
    if (p.keyed_error_handler) {
      p.keyed_error_handler(p, handed);
      return;
    }
    show_message(p, handed, "");
    fatal_stop(p);
  }
  show_message(p, text, "SEEK ADVICE BEFORE PROCEEDING");
  fatal_stop(p);
}

int keyed_call(Program& p) {
  if (!p.keyed.send()) {
    keyed_error_display(p, p.keyed.status());
    p.keyed.result = kKeyNotFound;
  }
  return p.keyed.result;
}

char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_case(c);
  return out;
}

std::string trim_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

ProgramEnd run_program(platform::Machine& machine, const ProgramTraits& traits, platform::ChainArea& chain,
                       const FailedStart& failed) {
  bool after_failed_start = failed.error != 0;
  for (;;) {
    Program p(machine);
    p.chain = chain;
    p.after_exit = traits.after_exit;  // set first: a failed start-up ends there too
    if (after_failed_start) p.failed_start = failed;
    try {
      try {
        start_up(p, traits);
        if (!after_failed_start && traits.body) traits.body(p);
        exit_path(p);
      } catch (const RuntimeError& error) {
        run_time_error_trap(p, error);
      } catch (const std::bad_alloc&) {
        // Memory ran out: the error window says so, as for any failure.
        run_time_error_trap(p, RuntimeError{kOutOfMemory, 0});
      }
    } catch (const ProgramEnd& end) {
      chain = p.chain;  // a restart and the next program get what this run left
      after_failed_start = false;
      if (end.kind == ProgramEnd::Kind::Restart) continue;
      return end;
    } catch (const RuntimeError&) {
      // A failure inside the trap itself: nothing is left to show it with.
      p.close_all_files();
      return ProgramEnd{ProgramEnd::Kind::ToSystem, "", kFailureStatus};
    }
  }
}

ProgramEnd run_program(platform::Machine& machine, const ProgramTraits& traits) {
  platform::ChainArea chain;
  return run_program(machine, traits, chain);
}

}  // namespace framework
