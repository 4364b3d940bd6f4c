// The choice question, the numeric question and the fatal stop.
#include "framework/questions.h"

#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/program.h"

namespace framework {

namespace {

constexpr double kMessageRuleSeconds = 4.0;

// Text already as wide as the field or wider comes back unchanged, never cut.
std::string right_justified(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Whether a message line still shows a message younger than 4 seconds.
bool young_message(Program& p, bool busy) {
  // Both rows share one start time, so the busy mark decides whether it applies to a row; at 3.9
  // seconds a message is young, at exactly 4 it no longer is.
  return busy && p.machine.clock.monotonic() - p.messages.shown_at < kMessageRuleSeconds;
}

// Blanks both rows in normal colours, then puts the caller's attribute back.
void clear_message_rows(Program& p) {
  int attribute = p.screen.attribute;
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(24, 1, 25, 80, 0, 1);
  p.screen.attribute = attribute;
}

void print_prompt(Program& p, const std::string& prompt) {
  int attribute = p.screen.attribute;
  p.screen.COLNORMAL();
  p.screen.locate(24, 1);
  p.screen.PRT(prompt);
  p.screen.attribute = attribute;
}

}  // namespace

std::optional<char> ask_choice(Program& p, const std::string& question, const std::string& choices,
                               bool escape_allowed) {
  if (young_message(p, p.messages.row24_busy)) {
    // The wait must come before the clearing, or the message would vanish before its 4 seconds
    // were up.
    wait_message_rule(p, true, false);
    clear_message_rows(p);
    p.messages.row24_busy = false;
  }
  std::string all = upper_case(choices);
  // With choices " E" the default is a blank, the only valid reply is E and the prompt lists
  // "(E)".
  std::string fallback = all.substr(0, 1);
  std::string replies = all.size() > 1 ? all.substr(1) : "";
  std::string listed;
  for (char c : replies) listed += (listed.empty() ? "" : "/") + std::string(1, c);
  const std::string prompt = right_justified(question + " (" + listed + ") :", 75);
  for (;;) {
    p.editor.help1.clear();
    print_prompt(p, prompt);
    FieldResult r = edit_field(p, 24, 75, kFieldCaps, 1, fallback);
    if (r.escaped) {
      if (!escape_allowed) continue;
      p.editor.escape_allowed = false;
      return std::nullopt;
    }
    std::string reply = upper_case(r.text);
    // The default gets no special treatment: a blank from " E" is refused and asked again, so a
    // default counts only if it is repeated among the replies.
    if (reply.size() == 1 && replies.find(reply[0]) != std::string::npos) {
      p.editor.escape_allowed = false;
      return reply[0];
    }
  }
}

std::optional<double> ask_number(Program& p, const std::string& question) {
  if (young_message(p, p.messages.row24_busy) || young_message(p, p.messages.row25_busy)) {
    wait_message_rule(p, p.messages.row24_busy, p.messages.row25_busy);
    clear_message_rows(p);
  }
  p.messages.row24_busy = p.messages.row25_busy = false;
  const std::string prompt = right_justified(question + " :", 73);
  for (;;) {
    p.editor.help1.clear();
    print_prompt(p, prompt);
    FieldResult r = edit_field(p, 24, 73, kFieldNumber, 4, "");
    if (r.escaped) return std::nullopt;
    // Zero passes; -5 brings the message and another round of the loop.
    if (r.number < 0) {
      show_message(p, "", "Positive values only");
      continue;
    }
    p.editor.escape_allowed = false;
    return r.number;
  }
}

void fatal_stop(Program& p) {
  p.exit_status = kFailureStatus;
  p.editor.help1.clear();
  p.editor.help2.clear();
  ask_choice(p, "Press E to end program", " E", false);
  if (auto undo = std::move(p.abnormal_end)) {
    // A moved-from std::function has no guaranteed state, so it is emptied explicitly, before the
    // call, to keep a fatal stop inside the undo from running it again.
    p.abnormal_end = nullptr;
    undo(p);
  }
  exit_path(p);
}

}  // namespace framework
