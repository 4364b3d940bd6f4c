// Change width: every layout line is cut or blank-padded to the new line
// width, unless narrowing would cut a field picture; the pane table follows
// the width and the cursor goes home.
#include <optional>

#include "framework/messages.h"
#include "painter/editor.h"
#include "painter/line_commands.h"

namespace painter {

namespace {

using namespace line_commands;

constexpr int kPromptRow = 23;

std::optional<int> ask_width(Editor& e) {
  while (true) {
    clear_prompt_rows(e, kPromptRow, kPromptRow);
    show_prompt(e, kPromptRow, 1, "COMMAND: Change line width, enter new width:");
    auto reply = ask_count(e, kPromptRow, 46, e.report.width, "Enter no. of columns required, 1 to 254");
    if (!reply || (*reply >= 1 && *reply <= kMaxWidth)) return reply;
    refuse(e, "ERROR - Must be in the range 1 to 254");
  }
}

// Does any stored line hold a field character right of column `width`?
bool field_beyond(const Editor& e, int width) {
  const Report& r = e.report;
  for (int i = 1; i <= r.last_line; ++i)
    for (int c = width + 1; c <= r.width; ++c)
      if (e.is_field_char(r.cell(i, c))) return true;
  return false;
}

}  // namespace

void change_width(Editor& e) {
  std::optional<int> width = ask_width(e);
  e.repaint_rows(kPromptRow, kPromptRow);
  Report& r = e.report;
  if (!width || *width == r.width) return;
  framework::show_message(e.p, "Changing line width - please wait", "", false, true);
  if (*width < r.width && field_beyond(e, *width)) {
    refuse(e, "A field definition will be corrupted. Command ignored");
    return;
  }
  for (std::string& line : r.lines) line.resize(*width, ' ');
  r.width = *width;
  e.rebuild_panes();
  e.home();
  e.repaint();
}

}  // namespace painter
