// The layout editor's key loop: brings the cursor into view (pane wrap and
// vertical scrolling), keeps the last-line count up, shows the status rows,
// reads one key and dispatches it to typing, cursor movement, the insert,
// delete and placeholder keys or the command table. Only one-byte printable
// keys type; an extended key, reduced to its scan code, only ever runs a role.
#include <algorithm>
#include <string>

#include "framework/key_table.h"
#include "painter/command_table.h"
#include "painter/editor.h"
#include "painter/report_files.h"

namespace painter {

namespace {

constexpr int kViewRows = 23;
constexpr int kHighestTop = 78;
constexpr int kScrollStep = 5;
constexpr int kPageStep = 5, kColumnStep = 10;
constexpr int kWidestPane = 80;

// Key table items of the painter's own keys.
enum PainterKey : int {
  kPainterRight = 20,
  kPainterLeft = 21,
  kNewline2 = 33,
  kFiveDown = 37,
  kTenRight = 38,
  kTenLeft = 39,
  kInsertBlank = 42,
  kInsertBlank2 = 43,
  kFiveUp = 50,
};

// Steps the pane until the cursor column lies in it, wrapping from the last
// pane to the first on the next line and back.
void bring_column_into_view(Editor& e) {
  const int panes = static_cast<int>(e.panes.size());
  for (;;) {
    const auto [first, last] = e.panes[e.pane - 1];
    if (e.column > last) {
      if (e.pane < panes) {
        ++e.pane;
      } else {
        e.column -= e.panes.back().second;
        ++e.line;
        e.pane = 1;
      }
    } else if (e.column < first) {
      if (e.pane > 1) {
        --e.pane;
      } else {
        e.column += e.panes.back().second;
        --e.line;
        e.pane = panes;
      }
    } else {
      return;
    }
  }
}

// Scrolls the viewport when the line lies outside it, keeping the line
// within 1-100. True when the viewport moved.
bool bring_line_into_view(Editor& e) {
  if (e.line > e.bottom) {
    e.line = std::min(e.line, kLayoutLines);
    if (e.line > e.bottom + kScrollStep) e.top = e.line - kScrollStep;
    e.top = std::min(e.top + kScrollStep, kHighestTop);
    e.bottom = e.top + kViewRows - 1;
    return true;
  }
  if (e.line < e.top) {
    e.line = std::max(e.line, 1);
    if (e.line < e.top - kScrollStep) e.bottom = e.line + kScrollStep;
    e.bottom = std::max(e.bottom - kScrollStep, kViewRows);
    e.top = e.bottom - kViewRows + 1;
    return true;
  }
  return false;
}

void keep_in_view(Editor& e) {
  if (e.panes.empty() || e.panes.back().second != e.report.width) e.rebuild_panes();
  const int pane = e.pane;
  bring_column_into_view(e);
  const bool scrolled = bring_line_into_view(e);
  if (scrolled || (e.pane != pane && e.report.width > kWidestPane)) e.repaint();
}

// The last-line count rises to the lowest line beyond it that holds text.
void raise_last_line(Report& r) {
  for (int l = kLayoutLines; l > r.last_line; --l) {
    if (!r.line_blank(l)) {
      r.last_line = l;
      return;
    }
  }
}

int cursor_row(const Editor& e) { return e.line - e.top + 1; }
int cursor_col(const Editor& e) { return e.column - e.panes[e.pane - 1].first + 1; }

void place_cursor(Editor& e) {
  framework::Screen& screen = e.p.screen;
  screen.locate(cursor_row(e), cursor_col(e));
  screen.cursor_shape(0, screen.ISCOLOUR() ? 6 : 11);  // a block
  screen.show_cursor(true);
}

void beep(Editor& e) { e.p.machine.sound.beep(); }

bool is_printable(char code) {
  const auto c = static_cast<unsigned char>(code);
  return c >= 32 && c <= 128 && c != 127;
}

// A printable one-byte key: typed onto a cell holding no field character,
// when it is one of the typable characters and no field character itself.
void type_character(Editor& e, char ch) {
  const bool typable =
      e.p.keys.item(framework::kType1Chars).find(ch) != std::string::npos && !e.is_field_char(ch);
  char& cell = e.report.cell(e.line, e.column);
  if (!typable || e.is_field_char(cell)) {
    beep(e);
    return;
  }
  cell = ch;
  e.repaint_line(e.line);
  ++e.column;
}

// One column back (with the pane wrap); the cell there becomes a blank
// unless it holds a field character.
void backspace(Editor& e) {
  --e.column;
  keep_in_view(e);
  char& cell = e.report.cell(e.line, e.column);
  if (e.is_field_char(cell)) {
    beep(e);
    return;
  }
  cell = ' ';
  e.repaint_line(e.line);
}

// Any other key: item 98 shows at the cursor (on the screen only) while the
// key is looked up in the command table; a key that is no command beeps.
void command_key(Editor& e, char code) {
  framework::Screen& screen = e.p.screen;
  const int row = cursor_row(e), col = cursor_col(e);
  const std::string mark = e.p.key_definitions.item(kCursorMark).substr(0, platform::kScreenCols - col + 1);
  if (!mark.empty()) {
    screen.COLNORMAL();
    screen.locate(row, col);
    screen.PRT(mark);
  }
  if (!run_command_key(e, code)) beep(e);
  // Unless the command drew over it, the mark goes again.
  if (!e.done && !mark.empty() && screen.video().at(row, col).ch == static_cast<unsigned char>(mark[0]))
    e.repaint_rows(row, row);
}

void home_key(Editor& e) {
  e.home();
  e.repaint();
}

// The roles of the key table items, in the order they are tried; 0 = no
// second key.
struct KeyRole {
  int item, second_item;
  void (*run)(Editor&);
};
const KeyRole kKeyRoles[] = {
    {framework::kUp, 0, [](Editor& e) { --e.line; }},
    {framework::kDown, 0, [](Editor& e) { ++e.line; }},
    {kPainterRight, 0, [](Editor& e) { ++e.column; }},
    {kPainterLeft, 0, [](Editor& e) { --e.column; }},
    {framework::kHome2, framework::kHome, home_key},
    {kNewline2, framework::kReturn, [](Editor& e) { e.column = e.report.width + 1; }},
    {kFiveDown, 0, [](Editor& e) { e.line += kPageStep; }},
    {kFiveUp, 0, [](Editor& e) { e.line -= kPageStep; }},
    {kTenRight, 0, [](Editor& e) { e.column += kColumnStep; }},
    {kTenLeft, 0, [](Editor& e) { e.column -= kColumnStep; }},
    {framework::kBackspace2, framework::kBackspace, backspace},
    {kInsertBlank2, kInsertBlank, [](Editor& e) { move_right(e, false); }},
    {framework::kDeleteChar2, framework::kDeleteChar, [](Editor& e) { move_left(e, false); }},
};

// A one-byte printable key types; any other key (an extended key reduced to
// its scan code, or a control character) is matched against the key roles,
// then the placeholder keys, then the command table.
void dispatch(Editor& e, const std::string& key) {
  const bool extended = key.size() == 2 && key[0] == '\0';
  const char code = extended ? key[1] : key[0];
  if (!extended && is_printable(code)) {
    type_character(e, code);
    return;
  }
  const framework::KeyTable& keys = e.p.keys;
  for (const KeyRole& role : kKeyRoles) {
    if (keys.is_code(code, role.item) || (role.second_item && keys.is_code(code, role.second_item))) {
      role.run(e);
      return;
    }
  }
  if (!put_placeholder(e, code)) command_key(e, code);
}

// The editor's start: the system file is opened when the report has a
// system, with its description read, then the report definition file (a
// new report's is created); a new report gets its header section line, the
// last-line count is at least 1, the cursor goes to line 2, column 1 of pane
// 1 with line 1 at the top, and the viewport is drawn. A system that cannot
// be opened ends the edit here, before anything is written or drawn: the
// report is put back as it was when its edit began, the message is left
// waiting for the entry screen, and the result is false.
bool start_editing(Editor& e) {
  Report& r = e.report;
  framework::Program& p = e.p;
  if (!r.system.empty()) {
    std::string description;
    if (const int status = definitions::try_open_system(p, r.system, description)) {
      definitions::leave_system_message(p, r.system, status);
      p.close_all_files();
      recover_edit(p, r.name);
      e.done = true;
      return false;
    }
    r.system_description = description;
  }
  if (!p.files.is_open(kReportDefinitionFile)) open_report_definition(p, r.name);
  const std::string& tag = e.p.key_definitions.item(kSectionTag);
  if (!e.existed && r.line_blank(1)) {
    r.lines[1].replace(0, std::string::npos, tag.substr(0, 1) + "HEADER");
    r.lines[1].resize(static_cast<std::size_t>(r.width), ' ');
  }
  r.last_line = std::max(r.last_line, 1);
  e.rebuild_panes();
  e.home();
  e.repaint();
  return true;
}

}  // namespace

void run_editor(Editor& e) {
  e.done = false;
  // The layout fills rows 1-23: no clock runs in the painter, neither in its
  // key waits nor in the prompts it asks.
  e.p.editor.clock_row = 0;
  e.p.editor.clock_col = 0;
  if (!start_editing(e)) return;
  while (!e.done) {
    keep_in_view(e);
    raise_last_line(e.report);
    e.show_status();
    place_cursor(e);
    std::string key;
    e.p.reader.KBREAD(key, 0, 0, e.p.keys.item(framework::kInterruptKey),
                      e.p.keys.item(framework::kExecuteKey));
    if (!key.empty()) dispatch(e, key);
  }
}

}  // namespace painter
