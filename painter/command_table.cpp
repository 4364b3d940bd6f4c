// The layout editor's command table and help list. Each command has two
// keys in the key-definition file, items n and n + 49; the help list shows
// the commands by name and runs the chosen one as its key would. The line
// and field commands themselves live with their own modules.
#include "painter/command_table.h"

#include <algorithm>

#include "framework/listfile.h"
#include "framework/messages.h"

namespace painter {

namespace {

constexpr int kSecondKeyOffset = 49;  // the second key of command item n is item n + 49

// Keys of the page-number, date and time placeholders and the items holding
// their texts.
enum PlaceholderKey : int { kPageKey = 40, kDateKey = 9, kTimeKey = 10 };
struct Placeholder {
  int key_item;
  int text_item;
};
constexpr Placeholder kPlaceholders[] = {
    {kPageKey, kPagePlaceholder}, {kDateKey, kDatePlaceholder}, {kTimeKey, kTimePlaceholder}};

void beep(Editor& e) { e.p.machine.sound.beep(); }

bool place_text(Editor& e, int text_item) {
  const std::string& text = e.p.key_definitions.item(text_item);
  const int length = static_cast<int>(text.size());
  if (length == 0 || e.column + length - 1 > e.report.width) return false;
  for (int c = e.column; c < e.column + length; ++c)
    if (e.is_field_char(e.report.cell(e.line, c))) return false;
  e.report.lines[e.line].replace(e.column - 1, length, text);
  e.repaint_line(e.line);
  e.column += length;
  return true;
}

// A placeholder chosen from the help list: placed, or a beep when it does
// not fit (its key would find no command either).
void placeholder_or_beep(Editor& e, int key_item) {
  for (const Placeholder& ph : kPlaceholders)
    if (ph.key_item == key_item && place_text(e, ph.text_item)) return;
  beep(e);
}

void print_command(Editor& e) {
  print_definition(e.p, e.report);
  e.p.screen.COLNORMAL();
  e.p.screen.SCROLLWIN(24, 1, 25, platform::kScreenCols, 0, 1);
  framework::free_message_rows(e.p.messages);  // the rows were cleared with the print's messages
  e.home();
  e.repaint();
}

struct Command {
  const char* help;  // nullptr: not in the help list
  int key_item;      // the first key; the second is key_item + 49
  bool placeholder;  // handled by the key dispatch before the lookup
  void (*run)(Editor&);
};

const Command kCommands[] = {
    {"C. Cancel a field              [CTRL + C]", 22, false, cancel_field},
    {"D. Delete line(s)              [CTRL + D]", 23, false, delete_lines},
    {"E. Save Report, Exit           [CTRL + E]", 24, false, [](Editor& e) { save_command(e, true); }},
    {"F. Define a field              [CTRL + F]", 25, false, define_field},
    {nullptr, 27, false, help_list},
    {"I. Insert line(s)              [CTRL + I]", 29, false, insert_lines},
    {"J. Repeat a field              [CTRL + J]", 30, false, repeat_field},
    {"L. Move line left              [CTRL + L]", 31, false, [](Editor& e) { move_left(e, true); }},
    {"P. Print Report                [CTRL + P]", 33, false, print_command},
    {"Q. Quit Report                 [CTRL + Q]", 34, false, quit_command},
    {"R. Move line right             [CTRL + R]", 35, false, [](Editor& e) { move_right(e, true); }},
    {"S. Save Report, Continue       [CTRL + S]", 36, false, [](Editor& e) { save_command(e, false); }},
    {"T. Tab to next field           [CTRL + T]", 37, false, tab_to_next_field},
    {"W. Change Report Width         [CTRL + W]", 39, false, change_width},
    {"Z. Re-display report           [CTRL + Z]", 38, false, [](Editor& e) { e.repaint(); }},
    {"1. Define PAGE NUMBER          [F1]", kPageKey, true,
     [](Editor& e) { placeholder_or_beep(e, kPageKey); }},
    {"3. Define DATE                 [F3]", kDateKey, true,
     [](Editor& e) { placeholder_or_beep(e, kDateKey); }},
    {"4. Define TIME                 [F4]", kTimeKey, true,
     [](Editor& e) { placeholder_or_beep(e, kTimeKey); }},
    {"5. Center justify text         [F5]", 41, false, centre_text},
    {"6. Right justify text          [F6]", 42, false, right_justify_text},
    {"7. Repeat a character          [F7]", 43, false, repeat_character},
};

// Whether `code` is key definition item `item` (a one-character item).
bool is_key_item(const Editor& e, char code, int item) {
  const std::string& value = e.p.key_definitions.item(item);
  return value.size() == 1 && value[0] == code;
}

bool is_command_key(const Editor& e, char code, int key_item) {
  return is_key_item(e, code, key_item) || is_key_item(e, code, key_item + kSecondKeyOffset);
}

}  // namespace

bool run_command_key(Editor& e, char code) {
  for (const Command& c : kCommands) {
    if (c.placeholder || !is_command_key(e, code, c.key_item)) continue;
    c.run(e);
    return true;
  }
  return false;
}

bool put_placeholder(Editor& e, char code) {
  for (const Placeholder& ph : kPlaceholders)
    if (is_command_key(e, code, ph.key_item)) return place_text(e, ph.text_item);
  return false;
}

std::vector<std::string> help_lines() {
  std::vector<std::string> lines;
  for (const Command& c : kCommands)
    if (c.help) lines.emplace_back(c.help);
  return lines;
}

void run_help_line(Editor& e, int n) {
  int line = 0;
  for (const Command& c : kCommands) {
    if (!c.help || ++line != n) continue;
    c.run(e);
    return;
  }
}

void help_list(Editor& e) {
  framework::Screen& screen = e.p.screen;
  screen.SCRSAVE(1);
  framework::wait_message_rule(e.p, true, true);
  screen.COLNORMAL();
  screen.SCROLLWIN(1, 19, 25, 63, 0, 1);
  screen.SCROLLWIN(24, 1, 25, platform::kScreenCols, 0, 1);
  std::vector<std::string> entries = help_lines();
  int chosen = static_cast<int>(entries.size());
  std::string result;
  framework::LISTFILE(e.p, 1, 19, 23, 63, result, entries, chosen, "", 0, framework::kListMenu);
  screen.SCRREST(1);
  if (!result.empty()) run_help_line(e, chosen);
}

void tab_to_next_field(Editor& e) {
  const std::string& start = e.p.key_definitions.item(kFieldStart);
  if (start.empty()) return;
  const std::string& current = e.report.lines[e.line];
  if (auto at = current.find(start[0], e.column); at != std::string::npos) {
    e.column = static_cast<int>(at) + 1;
    return;
  }
  const int last = std::min(e.report.last_line, kLayoutLines);
  for (int l = e.line + 1; l <= last; ++l) {
    if (auto at = e.report.lines[l].find(start[0]); at != std::string::npos) {
      e.line = l;
      e.column = static_cast<int>(at) + 1;
      return;
    }
  }
}

}  // namespace painter
