// The pieces the line and column commands are built from: command prompts
// and count replies, refusals, the line-by-line sideways shift of text with
// its placements and the report of the lines it refused, and the dropping
// of placements whose field left the layout.
#include "painter/line_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/basic_str.h"
#include "framework/field_editor.h"
#include "framework/messages.h"
#include "painter/report_files.h"

namespace painter::line_commands {

namespace {

constexpr int kScreenColumns = 80;

// Is `text` from `column` on made of blanks only?
bool blank_from(const std::string& text, int column) {
  return text.find_first_not_of(' ', column - 1) == std::string::npos;
}

// Would shifting line `line` by `shift` at `column` cut or lose a field?
bool shift_corrupts(const Editor& e, int line, int column, int shift) {
  const Report& r = e.report;
  if (e.is_inside_field(r.cell(line, column))) return true;
  int n = std::abs(shift);
  // Right: the last n cells fall off the line end. Left: the n cells at the
  // column are removed.
  int first_lost = shift > 0 ? r.width - n + 1 : column;
  for (int c = first_lost; c < first_lost + n; ++c)
    if (e.is_field_char(r.cell(line, c))) return true;
  return false;
}

}  // namespace

void clear_prompt_rows(Editor& e, int first, int last) {
  e.p.screen.COLNORMAL();
  e.p.screen.SCROLLWIN(first, 1, last, kScreenColumns, 0, 1);
}

void show_prompt(Editor& e, int row, int column, const std::string& text) {
  e.p.screen.COLNORMAL();
  e.p.screen.locate(row, column);
  e.p.screen.PRT(text);
}

std::optional<int> ask_count(Editor& e, int row, int column, int value, const std::string& help) {
  framework::Program& p = e.p;
  p.editor.help1 = help;
  p.editor.help2.clear();
  p.editor.decimals = 0;
  framework::FieldResult reply =
      framework::edit_field(p, row, column, framework::kFieldNumber, kCountWidth, std::to_string(value));
  if (reply.escaped) return std::nullopt;
  return static_cast<int>(std::lround(reply.number));
}

void refuse(Editor& e, const std::string& text) { framework::show_message(e.p, text, ""); }

std::string cancel_key(const Editor& e) { return e.p.keys.cancel_key_name; }

std::vector<int> shift_lines(Editor& e, int column, int shift, int first, int last) {
  Report& r = e.report;
  last = std::min({last, r.last_line, kLayoutLines});
  int n = std::abs(shift);
  std::vector<int> refused;
  std::vector<bool> moved(kLayoutLines + 1, false);
  for (int i = first; i <= last; ++i) {
    if (shift_corrupts(e, i, column, shift)) {
      refused.push_back(i);
      continue;
    }
    moved[i] = true;
    std::string& text = r.lines[i];
    if (blank_from(text, column)) continue;
    if (shift > 0) {
      text.insert(column - 1, n, ' ');
      text.resize(r.width);
    } else {
      text.erase(column - 1, n);
      text.append(n, ' ');
    }
    e.repaint_line(i);
  }
  for (int k = 1; k <= kMaxFields; ++k) {
    Placement& at = r.placements[k];
    if (at.used() && at.line <= kLayoutLines && moved[at.line] && at.column >= column) at.column += shift;
  }
  return refused;
}

void report_refused(Editor& e, const std::vector<int>& refused) {
  if (refused.empty()) return;
  std::string rows = "ROWS:";
  for (int line : refused) rows += framework::basic_str(line);
  framework::show_message(e.p, rows,
                          "These lines were not moved as a field definition would have been corrupted");
}

void drop_placement(Editor& e, int k) {
  Placement& at = e.report.placements[k];
  free_field_record(e.p, at.record);
  at = Placement{};
  --e.report.field_count;
}

}  // namespace painter::line_commands
