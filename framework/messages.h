// The message area on rows 24 and 25: the two waiting texts, the timed and
// silent switches, which rows show a message and since when.
#pragma once

#include <string>

namespace framework {

struct Program;

struct MessageArea {
  std::string line1, line2;  // texts waiting to be shown
  bool timed = false;
  bool silent = false;
  bool row24_busy = false, row25_busy = false;
  double shown_at = 0;      // monotonic time of the last message
  double shown_at_tod = 0;  // time of day of the last message (midnight rule)
};

// The message routine: shows line1 and line2 with the 4-second rule, beeps
// and flushes unless silent, clears after the key-table delay when timed,
// then empties the texts and switches (and the field editor's form keys).
void show_message(Program& p);
// Convenience: sets the texts and switches, then shows them.
void show_message(Program& p, const std::string& line1, const std::string& line2, bool timed = false,
                  bool silent = false);
// The 4-second rule: when row 24 (if `row24`) or row 25 (if `row25`) shows a
// message, waits until that message has stood 4 seconds on the monotonic
// clock; no wait when the time of day has passed midnight since it was
// shown. Does not change the row marks.
void wait_message_rule(Program& p, bool row24, bool row25);
// Marks both message rows free and forgets the time of the last message.
void free_message_rows(MessageArea& area);

}  // namespace framework
