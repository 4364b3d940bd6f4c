// The layout editor's view of the report: the pane table of each width, the
// character classes of the key-definition file, and the drawing of the
// viewport (rows 1-23) and of the two status rows. The key loop that moves
// the cursor and runs the commands is in layout_editor.cpp.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/messages.h"
#include "painter/editor.h"

namespace painter {

namespace {

constexpr int kViewRows = 23;  // layout rows on the screen
constexpr int kStatusRow = 24, kColumnRow = 25;
constexpr int kHintColumn = 24;
constexpr int kTagWidth = 10;  // leading characters of a section line shown in every pane
constexpr char kDoubleBar = '\xBA';

// The panes of each width class: first and last column; the last pane ends
// at the line width (0 below).
struct WidthClass {
  int widest;
  std::vector<std::pair<int, int>> panes;
};
const WidthClass kWidthClasses[] = {
    {80, {{1, 0}}},
    {132, {{1, 80}, {53, 0}}},
    {159, {{1, 80}, {41, 120}, {80, 0}}},
    {220, {{1, 80}, {51, 130}, {102, 181}, {141, 0}}},
    {254, {{1, 80}, {50, 129}, {90, 169}, {130, 209}, {175, 0}}},
};

// A number right-aligned in 3 places, as the status rows show it.
std::string right3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", n);
  std::string s = buf;
  return s.substr(s.size() - 3);
}

// Text for PRT, which stops at a NUL: a NUL cell shows as a blank.
std::string printable(std::string text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

}  // namespace

void Editor::rebuild_panes() {
  const int width = std::clamp(report.width, 1, kMaxWidth);
  for (const WidthClass& wc : kWidthClasses) {
    if (width > wc.widest) continue;
    panes = wc.panes;
    panes.back().second = width;
    // No pane reaches past the line end (at widths 160-180 the third
    // pane's 80 columns would), so the cursor never stands beyond it.
    for (auto& pane_columns : panes) pane_columns.second = std::min(pane_columns.second, width);
    break;
  }
  pane = std::clamp(pane, 1, static_cast<int>(panes.size()));
}

bool Editor::is_field_char(char c) const {
  return p.key_definitions.item(kFieldChars).find(c) != std::string::npos;
}

bool Editor::is_inside_field(char c) const {
  return p.key_definitions.item(kInsideFieldChars).find(c) != std::string::npos;
}

char Editor::field_start() const {
  const std::string& item = p.key_definitions.item(kFieldStart);
  return item.empty() ? '\0' : item[0];
}

namespace {

// Draws one screen row of the viewport from its layout line: the slice of the
// current pane unless it is all blank, and on a section line whose slice
// starts with 10 blanks the line's first 10 characters at column 1. The row
// must have been cleared.
void draw_view_row(Editor& e, int row) {
  const int line = e.top + row - 1;
  if (line < 1 || line > kLayoutLines) return;
  const auto [first, last] = e.panes[e.pane - 1];
  const std::string& text = e.report.lines[line];
  if (first > static_cast<int>(text.size())) return;
  const std::string slice = text.substr(first - 1, last - first + 1);
  framework::Screen& screen = e.p.screen;
  if (slice.find_first_not_of(' ') != std::string::npos) {
    screen.locate(row, 1);
    screen.PRT(printable(slice));
  }
  const std::string& tag = e.p.key_definitions.item(kSectionTag);
  const bool section = !tag.empty() && !text.empty() && text[0] == tag[0];
  if (section && slice.compare(0, kTagWidth, std::string(kTagWidth, ' ')) == 0) {
    screen.locate(row, 1);
    screen.PRT(printable(text.substr(0, kTagWidth)));
  }
}

}  // namespace

void Editor::repaint() {
  p.screen.COLNORMAL();
  // Rows 24-25 are the status rows' business (they wait for a message).
  p.screen.SCROLLWIN(1, 1, kViewRows, platform::kScreenCols, 0, 1);
  for (int row = 1; row <= kViewRows; ++row) draw_view_row(*this, row);
  show_status();
}

void Editor::repaint_line(int l) {
  if (l < top || l > bottom) return;
  repaint_rows(l - top + 1, l - top + 1);
}

void Editor::repaint_rows(int first_row, int last_row) {
  first_row = std::max(first_row, 1);
  last_row = std::min(last_row, kViewRows);
  if (first_row > last_row) return;
  const int row = p.screen.row(), col = p.screen.col();
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(first_row, 1, last_row, platform::kScreenCols, 0, 1);
  for (int r = first_row; r <= last_row; ++r) draw_view_row(*this, r);
  p.screen.locate(row, col);
}

void Editor::show_status() {
  // A message on rows 24-25 stands its 4 seconds before the status replaces it.
  framework::wait_message_rule(p, true, true);
  framework::free_message_rows(p.messages);
  const int row = p.screen.row(), col = p.screen.col();
  framework::Screen& screen = p.screen;
  screen.COLNORMAL();
  screen.SCROLLWIN(kStatusRow, 1, kColumnRow, platform::kScreenCols, 0, 1);
  screen.locate(kStatusRow, 1);
  screen.PRT("LINE: " + right3(line - 1) + " of 100");
  screen.locate(kStatusRow, kHintColumn);
  screen.PRT(std::string(1, kDoubleBar) + std::string(7, ' ') + "Press  Alt & H for a list of commands" +
             std::string(7, ' ') + kDoubleBar);
  screen.locate(kColumnRow, 1);
  screen.PRT("COL : " + right3(column - 1) + " of " + std::to_string(report.width - 1));
  screen.locate(row, col);
}

void Editor::home() {
  line = 2;
  column = 1;
  top = 1;
  bottom = top + kViewRows - 1;
  pane = 1;
}

}  // namespace painter
