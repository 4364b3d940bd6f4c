// The message routine of rows 24 and 25 and its 4-second rule.
#include "framework/messages.h"

#include "framework/program.h"

namespace framework {

namespace {

constexpr double kMessageStands = 4.0;  // seconds a message stays before the next
constexpr int kFirstMessageRow = 24, kSecondMessageRow = 25;

// Centred in exactly 80 columns, cut to 80.
std::string centred(const std::string& text) {
  std::string t = text.substr(0, platform::kScreenCols);
  std::size_t left = (platform::kScreenCols - t.size()) / 2;
  return std::string(left, ' ') + t + std::string(platform::kScreenCols - t.size() - left, ' ');
}

// The text is padded to the full width, so the reverse bar covers the row and whatever stood
// there.
void show_row(Program& p, int row, const std::string& text) {
  p.screen.locate(row, 1);
  p.screen.COLREVERSE();
  p.screen.PRT(centred(text));
  p.screen.COLNORMAL();
}

}  // namespace

void free_message_rows(MessageArea& area) {
  area.row24_busy = area.row25_busy = false;
  area.shown_at = area.shown_at_tod = 0;
}

// Waits only when a row asked for still holds a message. The time of day serves to notice
// midnight, the monotonic clock to measure the wait.
void wait_message_rule(Program& p, bool row24, bool row25) {
  MessageArea& m = p.messages;
  if (!((row24 && m.row24_busy) || (row25 && m.row25_busy))) return;
  platform::Clock& clock = p.machine.clock;
  if (clock.time_of_day() < m.shown_at_tod) return;  // midnight has passed
  // Shown at 100.0 and asked at 101.5, the message stands another 2.5 seconds.
  double rest = m.shown_at + kMessageStands - clock.monotonic();
  if (rest > 0) clock.wait(rest);
}

void show_message(Program& p) {
  MessageArea& m = p.messages;
  platform::Clock& clock = p.machine.clock;
  // Has to come before the rows are freed, since freeing clears the flags and times the rule
  // reads.
  wait_message_rule(p, !m.line1.empty(), !m.line2.empty());
  free_message_rows(m);

  const std::pair<const std::string*, int> lines[] = {{&m.line1, kFirstMessageRow},
                                                      {&m.line2, kSecondMessageRow}};
  for (auto [text, row] : lines) {
    // An empty text leaves its row on the screen as it is.
    if (text->empty()) continue;
    show_row(p, row, *text);
    (row == kFirstMessageRow ? m.row24_busy : m.row25_busy) = true;
    m.shown_at = clock.monotonic();
    m.shown_at_tod = clock.time_of_day();
  }

  // A silent message also skips KBFLUSH, not just the beep.
  if (!m.silent) {
    p.machine.sound.beep();
    p.reader.KBFLUSH();
  }
  if (m.timed) {
    if (p.keys.message_seconds > 0) clock.wait(p.keys.message_seconds);
    p.screen.COLNORMAL();
    p.screen.SCROLLWIN(kFirstMessageRow, 1, kSecondMessageRow, platform::kScreenCols, 0, 1);
    // The rows are blank now, so the next message need not wait.
    free_message_rows(m);
  }

  // The request is used up: callers set texts and flags anew each time, and main_menu takes a text
  // still set as a message waiting to be shown.
  m.line1.clear();
  m.line2.clear();
  m.timed = m.silent = false;
  p.editor.form_keys = false;
}

void show_message(Program& p, const std::string& line1, const std::string& line2, bool timed, bool silent) {
  p.messages.line1 = line1;
  p.messages.line2 = line2;
  p.messages.timed = timed;
  p.messages.silent = silent;
  show_message(p);
}

}  // namespace framework
