// Delete lines and Insert lines: they close up or open space in the band of
// columns from the cursor column to the line end, from the cursor line to
// the last line, and move the placements in the band with their fields.
#include <algorithm>
#include <optional>
#include <string>

#include "painter/editor.h"
#include "painter/line_commands.h"

namespace painter {

namespace {

using namespace line_commands;

constexpr int kPromptRow = 23;

std::string band(const Report& r, int line, int column) { return r.lines[line].substr(column - 1); }

// Line `line` takes `text` as its band; a band that is already so stays.
void set_band(Editor& e, int line, int column, const std::string& text) {
  std::string& l = e.report.lines[line];
  if (l.compare(column - 1, std::string::npos, text) == 0) return;
  l.replace(column - 1, std::string::npos, text);
  e.repaint_line(line);
}

// Does the cursor column lie inside a field on any line from the cursor
// line to the last line?
bool band_cuts_field(const Editor& e) {
  for (int i = e.line; i <= e.report.last_line; ++i)
    if (e.is_inside_field(e.report.cell(i, e.column))) return true;
  return false;
}

// The number of lines, at least 1; nothing after Escape. The prompt row is
// repainted afterwards.
std::optional<int> ask_lines(Editor& e, const std::string& text, int column, const std::string& help) {
  std::optional<int> reply;
  while (true) {
    clear_prompt_rows(e, kPromptRow, kPromptRow);
    show_prompt(e, kPromptRow, 1, text);
    reply = ask_count(e, kPromptRow, column, 1, help);
    if (!reply || *reply >= 1) break;
    refuse(e, "ERROR - Must be at least 1");
  }
  e.repaint_rows(kPromptRow, kPromptRow);
  return reply;
}

}  // namespace

void delete_lines(Editor& e) {
  Report& r = e.report;
  if (e.line > r.last_line) {
    refuse(e, "DELETE command irrelevant here");
    return;
  }
  auto asked = ask_lines(e, "COMMAND: Delete Lines, how many?", 35,
                         "Press " + cancel_key(e) + " to cancel the command");
  if (!asked) return;
  int n = std::min(*asked, r.last_line - e.line + 1);
  if (band_cuts_field(e)) {
    refuse(e, "ERROR - Deletion will corrupt a field definition. Command ignored");
    return;
  }
  const std::string blank(r.width - e.column + 1, ' ');
  for (int i = e.line; i <= r.last_line; ++i)
    set_band(e, i, e.column, i + n <= r.last_line ? band(r, i + n, e.column) : blank);
  for (int k = 1; k <= kMaxFields; ++k) {
    Placement& at = r.placements[k];
    if (!at.used() || at.column < e.column || at.line < e.line) continue;
    at.line -= n;
    if (at.line < e.line) drop_placement(e, k);
  }
  if (e.column == 1) r.last_line -= n;
}

void insert_lines(Editor& e) {
  Report& r = e.report;
  if (e.line > r.last_line) {
    refuse(e, "INSERT command irrelevant here");
    return;
  }
  auto asked =
      ask_lines(e, "COMMAND: Insert Lines, how many?", 34, "Press " + cancel_key(e) + " to cancel command");
  if (!asked) return;
  if (band_cuts_field(e)) {
    refuse(e, "ERROR - Insertion will corrupt a field definition. Command ignored");
    return;
  }
  int n = std::min(*asked, kLayoutLines - r.last_line);
  const std::string blank(r.width - e.column + 1, ' ');
  for (int i = r.last_line + n; i >= e.line; --i)
    set_band(e, i, e.column, i >= e.line + n ? band(r, i - n, e.column) : blank);
  for (int k = 1; k <= kMaxFields; ++k) {
    Placement& at = r.placements[k];
    if (!at.used() || at.column < e.column || at.line < e.line) continue;
    at.line += n;
    if (at.line > kLayoutLines) drop_placement(e, k);
  }
  r.last_line += n;
  e.repaint();
}

}  // namespace painter
