// Menu programs: reading the "D", "E" and "F" entries of a menu, checking
// that their texts can stand in the source, the layout, and the lines of a
// menu procedure, which all go through one line emitter.
#include "generator/menu_program.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "definitions/bytes.h"
#include "definitions/keyed_channels.h"
#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/keyed_request.h"
#include "framework/program.h"
#include "generator/line_emitter.h"
#include "platform/dos_files.h"

namespace generator {

namespace {

using definitions::bytes::get_text;
using definitions::bytes::padded;
using framework::Program;

// Turns the menu definitions of a program into generated source, one procedure for each menu that
// passes its checks. write_menu_procedures runs the loop: read_menu fetches a menu's title, items
// and messages, menu_faults checks the texts and actions, and emit_procedure lays the menu out and
// emits its lines. All lines pass through one LineEmitter, so line numbers, code size and the
// abort state run on from menu to menu. The searches share the position and the key in p.keyed, so
// a key needed later has to be copied before the next search.
constexpr std::size_t kMenuNameWidth = 10;
constexpr int kRecord = 1;  // menu entries live in their keys

// Offsets (from 0) inside the menu entries.
constexpr std::size_t kTitleAt = 11, kTitleWidth = 50;  // "D"
// An entry's key is its letter, the menu name padded to 10 and one sequence character, so the
// group covers offsets 1 to 11 and the fields of "E" and "F" start at 12.
constexpr std::size_t kGroupWidth = 11;                 // name + sequence
constexpr std::size_t kActionAt = 12, kActionWidth = 10, kItemTextAt = 24,
                      kItemTextWidth = 50;                  // "E"
constexpr std::size_t kMessageAt = 12, kMessageWidth = 70;  // "F"

// Line numbers of the generated source.
constexpr int kSetUpLineC = 64, kSetUpLineF = 80;
constexpr int kFirstMenuLine = 2000, kMenuLineIncrement = 2;

constexpr std::string_view kVariableTitle = "*V ";
constexpr char kQuote = '"';
constexpr char kSingleQuote = '\'';
constexpr std::string_view kReturnAction = "RETURN";
const std::string kAsterisks(79, '*');

std::string menu_name(int m) { return "MENU" + std::to_string(m); }

// The search result on channel 1: a failed request is reported through the
// keyed-file error handler and then counts as not found.
bool found(Program& p, int result, bool& keyed_fault) {
  if (definitions::engine_failure(p, result)) {
    keyed_fault = true;
    return false;
  }
  return result == framework::kKeyedOk;
}

// Success may leave p.keyed.key on a later entry than the one asked for, so each caller compares
// the key before using it.
bool find_from(Program& p, const std::string& key, bool& keyed_fault) {
  return found(p, definitions::keyed_request(p, "SG", kMenuProgramChannel, key, kRecord), keyed_fault);
}

bool find_next(Program& p, bool& keyed_fault) {
  return found(p, definitions::keyed_request(p, "SN", kMenuProgramChannel, {}, kRecord), keyed_fault);
}

// The items of a menu from its "E" entries, each with the message of its
// "F" entry; at most 21 are read.
void read_items(Program& p, const std::string& name, MenuDefinition& menu, std::vector<MenuItem>& table,
                bool& keyed_fault) {
  const std::string group = "E" + name;
  bool more = find_from(p, group, keyed_fault) && p.keyed.key.starts_with(group);
  while (more) {
    // Tested only when a further matching entry has been found, so exactly 21 items leave
    // more_records false and a 22nd sets it without being read into the table.
    if (static_cast<int>(table.size()) == kMaxMenuItems) {
      menu.more_records = true;
      return;
    }
    const std::string item_key = p.keyed.key;
    MenuItem item{
        get_text(item_key, kActionAt, kActionWidth), get_text(item_key, kItemTextAt, kItemTextWidth), {}};
    table.push_back(item);
    // From the sixth item on the menu has two columns of 30 characters.
    if (table.size() == static_cast<std::size_t>(kTwoColumnItems))
      for (MenuItem& earlier : table) earlier.text = earlier.text.substr(0, kTwoColumnTextWidth);
    else if (table.size() > static_cast<std::size_t>(kTwoColumnItems))
      table.back().text = table.back().text.substr(0, kTwoColumnTextWidth);

    const std::string message_key = "F" + item_key.substr(1, kGroupWidth);
    if (find_from(p, message_key, keyed_fault) && p.keyed.key.starts_with(message_key))
      table.back().message = get_text(p.keyed.key, kMessageAt, kMessageWidth);

    // Back on the item entry; when it has gone meanwhile the entry after it
    // is already the next one.
    if (!find_from(p, item_key, keyed_fault)) return;
    if (p.keyed.key == item_key) {
      if (!find_next(p, keyed_fault)) return;
    }
    more = p.keyed.key.starts_with(group);
  }
}

// ---- what may stand in the source ---------------------------------------

// Why a text cannot stand in a generated line inside `quote` (0: not
// quoted), or nothing.
std::optional<std::string_view> text_fault(std::string_view text, char quote) {
  // The first offending character decides the answer; the word is looked for only when every
  // character has passed. Quote 0 is for an expression title, which stands unquoted and may hold
  // quotes of its own.
  for (char c : text) {
    if (quote != 0 && c == quote) return quote == kQuote ? "a double quote" : "a single quote";
    if (c == kCommentMarker) return "character 254";
    if (framework::is_control_char(c)) return "a control character";
  }
  if (text.find(kProcedureStatement) != std::string_view::npos) return "the word PROCEDURE";
  return std::nullopt;
}

// An action generated as it stands into next_prog = "...": RETURN, a menu
// MENU0-MENU9, or a name of the target language, whose names are significant
// to 10 characters.
bool valid_action(std::string_view action) {
  const auto name_char = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  return !action.empty() && action.size() <= kActionWidth &&
         std::all_of(action.begin(), action.end(), name_char);
}

// The expression of a "*V " title has at least one character other than a
// blank.
bool names_an_expression(std::string_view title) {
  // Call only for a title that starts with "*V ": substr throws when the title is shorter than
  // those three characters.
  return title.substr(kVariableTitle.size()).find_first_not_of(' ') != std::string_view::npos;
}

// An expression keeps its case, since upper-casing would change string literals in it. The check
// and the generated line both take the title from here, so what is checked is what is emitted.
std::string title_of(const MenuDefinition& menu) {
  return menu.title.starts_with(kVariableTitle) ? menu.title : framework::upper_case(menu.title);
}

// The faults that keep a menu from its procedure.
std::vector<std::string> menu_faults(const MenuDefinition& menu) {
  std::vector<std::string> faults;
  const std::string name = menu_name(menu.number);
  if (menu.items.empty()) faults.push_back(name + " has no items; no procedure is generated for it");
  const std::string title = title_of(menu);
  const bool variable = title.starts_with(kVariableTitle);
  if (auto why = text_fault(title, variable ? 0 : kQuote))
    faults.push_back(name + ": the title holds " + std::string(*why));
  if (variable && !names_an_expression(title))
    faults.push_back(name + ": the title \"*V \" names no expression");
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& item = menu.items[i];
    const std::string which = name + " item " + std::to_string(i + 1);
    if (!valid_action(item.action))
      faults.push_back(which + ": the action \"" + item.action + "\" is not a program, a menu or RETURN");
    if (auto why = text_fault(item.text, kQuote))
      faults.push_back(which + ": the item text holds " + std::string(*why));
    if (auto why = text_fault(item.message, kQuote))
      faults.push_back(which + ": the message holds " + std::string(*why));
  }
  return faults;
}

// ---- the procedure -------------------------------------------------------

std::string number(int n) { return std::to_string(n); }

// The indent stays set, so the plain emit calls that follow use it until the next emit_at.
void emit_at(LineEmitter& e, int indent, std::string_view text) {
  e.set_indent(indent);
  e.emit(text);
}

// Centres the title over 79 columns: 20 characters start at (79 - 20) / 2 = 29. The length of an
// expression is known only when the generated program runs, so there the same sum is emitted as
// code.
std::string title_line(const std::string& title) {
  if (title.starts_with(kVariableTitle)) {
    const std::string expression = title.substr(kVariableTitle.size());
    return "@ 2,INT((79-LEN(" + expression + "))/2) SAY " + expression;
  }
  return "@ 2," + number((79 - static_cast<int>(title.size())) / 2) + " SAY \"" + title + "\"";
}

// LEFT(text + SPACE(w), w) pads each prompt to the longest text, so all have the same width.
// menu_msg is one variable for all prompts, so its assignment has to come right before the prompt
// that uses it.
void emit_prompt(LineEmitter& e, const MenuLayout& layout, int i, const MenuItem& item) {
  const std::string w = number(layout.width);
  if (!item.message.empty()) e.emit("menu_msg = CENTRE(\"" + item.message + "\", 79)");
  std::string line = "@ " + number(layout.row_of(i)) + "," + number(layout.col_of(i)) + " PROMPT LEFT(\"" +
                     item.text + "\" + SPACE(" + w + "), " + w + ")";
  if (!item.message.empty()) line += " MESSAGE menu_msg";
  e.emit(line);
}

// The frame stands two columns left of the prompts, with one blank column between. Three items of
// width 20 have prompts at column 30 on rows 8 to 12 and get a box from 7,28 to 13,51.
void emit_boxes(LineEmitter& e, const MenuLayout& layout, const KeywordSet& kw) {
  const std::string colour = std::string(kw[static_cast<int>(Keyword::ColourWrapperOpen)]) + "c_screen" +
                             std::string(kw[static_cast<int>(Keyword::ColourWrapperClose)]);
  const int top = layout.first_row - 1, bottom = layout.last_left_row() + 1;
  const int right =
      layout.columns == 1 ? layout.prompt_col + layout.width + 1 : layout.prompt_col + 2 * layout.width + 5;
  e.emit("DO dbox WITH " + number(top) + "," + number(layout.prompt_col - 2) + "," + number(bottom) + "," +
         number(right) + ", double_box, " + colour);
  if (layout.columns == 2)
    e.emit("DO dbox WITH " + number(top) + "," + number(MenuLayout::kDividerCol) + "," + number(bottom) +
           "," + number(MenuLayout::kDividerCol) + ", double_box, " + colour);
}

void emit_case(LineEmitter& e, const std::string& digit, int i, const MenuItem& item) {
  emit_at(e, 4, "CASE menu_no_" + digit + " = " + number(i));
  emit_at(
      e, 6,
      item.action == kReturnAction ? std::string("next_prog = ''") : "next_prog = \"" + item.action + "\"");
}

// One procedure for a menu whose texts have been checked.
void emit_procedure(LineEmitter& e, const MenuDefinition& menu, const KeywordSet& kw,
                    const std::string& system_text) {
  const std::string N = number(menu.number);
  int width = 0;
  // read_menu keeps only items with a text and menu_faults refuses a menu without items, so width
  // and n are at least 1 here.
  for (const MenuItem& item : menu.items) width = std::max(width, static_cast<int>(item.text.size()));
  const int n = static_cast<int>(menu.items.size());
  const MenuLayout layout = layout_menu(n, width);

  emit_at(e, 0, "");
  e.emit(kAsterisks);
  e.emit("PROCEDURE menu_" + N);
  emit_at(e, 2, std::string(kw[static_cast<int>(Keyword::ParameterStatement)]) + " menu_no_" + N);
  e.emit("");
  e.emit("screen_no = " + N + kCommentMarker + "Set menu number");
  e.emit("CLEAR");
  e.emit("@ 0,2 SAY std_text[73]");
  e.emit("SET COLOR TO &c_inverse");
  e.emit("@ 0," + number((78 - static_cast<int>(system_text.size())) / 2 - 1) + " SAY ' " + system_text +
         " '");
  e.emit("SET COLOR TO &c_screen");
  e.emit("@ 1,0 SAY DATE()");
  e.emit("SET COLOR TO &c_uline");
  e.emit(title_line(title_of(menu)));
  e.emit("SET COLOR TO &c_inverse");
  e.emit("SET COLOR TO &c_screen");
  for (int i = 1; i <= n; ++i) emit_prompt(e, layout, i, menu.items[i - 1]);
  emit_boxes(e, layout, kw);
  e.emit("SET COLOR TO ,&c_inverse");
  e.emit("MENU to menu_no_" + N);
  e.emit("SET COLOR TO &c_screen");
  e.emit("");
  e.emit("DO CASE");
  // Two columns are answered row by row: 1, L + 1, 2, L + 2, ...
  for (int i = 1; i <= layout.left_items; ++i) {
    emit_case(e, N, i, menu.items[i - 1]);
    // With an odd count the last row has no right-hand item: for 7 items L is 4, and row 4 would
    // ask for item 8.
    const int right = layout.left_items + i;
    if (layout.columns == 2 && right <= n) emit_case(e, N, right, menu.items[right - 1]);
  }
  emit_at(e, 4, "OTHERWISE");
  emit_at(e, 6, menu.number == 0 ? "next_prog = ''" : "next_prog = 'MENU0'");
  emit_at(e, 2, "ENDCASE");
  e.emit("");
  e.emit("IF LEFT(next_prog, 4) = 'MENU' .AND. LEN(next_prog) = 5");
  emit_at(e, 4, "next_prog = RIGHT(next_prog, 1)");
  emit_at(e, 2, "ENDIF");
  e.emit("");
  e.emit("RETURN");
  emit_at(e, 0, kAsterisks);
}

void fault(MenuResult& result, const MenuGeneration& in, std::string text) {
  if (in.report_fault) in.report_fault(text);
  result.faults.push_back(std::move(text));
}

}  // namespace

// For 7 items L is 4, first_row 6 and row_step 2, so item 6 is second in the right column and
// stands on row 6 + 2 * 1 = 8.
int MenuLayout::row_of(int i) const {
  const int place = i <= left_items ? i : i - left_items;
  return first_row + row_step * (place - 1);
}

int MenuLayout::col_of(int i) const { return i <= left_items ? prompt_col : kRightCol; }

// Up to 5 items stand on every second row around row 10: 3 items give rows 8, 10 and 12. With two
// columns the left one ends at column 36, so its start depends on the width; the cut to 30
// characters in read_items keeps that start at 7 or more.
MenuLayout layout_menu(int n, int width) {
  MenuLayout l;
  l.items = n;
  l.width = width;
  const int left = (n + 1) / 2;  // the left column gets the odd item
  if (n <= 5) {
    l.columns = 1;
    l.row_step = 2;
    l.first_row = 11 - n;
    l.prompt_col = (80 - width) / 2;
    l.left_items = n;
    return l;
  }
  l.columns = 2;
  l.left_items = left;
  l.prompt_col = 37 - width;
  // Rows stay two apart up to 10 items: 10 give L = 5 and rows 5 to 13. With 11 the rows close up,
  // 7 to 12, and 21 items fill rows 6 to 16.
  if (n <= 10) {
    l.row_step = 2;
    l.first_row = 10 - left;
  } else if (n <= 14) {
    l.row_step = 1;
    l.first_row = 10 - left / 2;
  } else {
    l.row_step = 1;
    l.first_row = 11 - left / 2;
  }
  return l;
}

// False covers both a missing "D" entry and a failed request; only keyed_fault tells them apart.
// It is set but not cleared here, so the caller has to start it at false. `menu` is reset in
// either case.
bool read_menu(Program& p, int m, MenuDefinition& menu, bool& keyed_fault) {
  menu = MenuDefinition{};
  menu.number = m;
  const std::string name = padded(menu_name(m), kMenuNameWidth);
  const std::string head = "D" + name;
  if (!find_from(p, head, keyed_fault) || !p.keyed.key.starts_with(head)) return false;
  menu.title = get_text(p.keyed.key, kTitleAt, kTitleWidth);

  std::vector<MenuItem> table;
  read_items(p, name, menu, table, keyed_fault);
  menu.records = static_cast<int>(table.size());
  // The first item without a text ends the menu, even when later ones have texts: A, B, blank, D
  // gives 2 items, while records says 4.
  const auto first_empty =
      std::find_if(table.begin(), table.end(), [](const MenuItem& item) { return item.text.empty(); });
  menu.items.assign(table.begin(), first_empty);
  return true;
}

MenuResult write_menu_procedures(Program& p, const MenuGeneration& in) {
  MenuResult result;
  EmitterHooks hooks;
  // The look for the abort key leaves the terminal alone; the screen is
  // shown when the code size changes.
  hooks.show_code_size = [&p](long thousands) {
    framework::display_field(p, kCodeSizeRow, kGenerationFieldCol, framework::kFieldText, kCodeSizeWidth,
                             std::to_string(thousands));
    p.machine.clock.wait(0);
  };
  hooks.poll_key = [&p]() { return p.machine.keyboard.typed_key(); };
  LineEmitter e(result.text, in.dialect, in.prefix, hooks);
  const KeywordSet& kw = keyword_set(in.dialect);

  e.set_line_number(in.dialect == Dialect::C ? kSetUpLineC : kSetUpLineF);
  emit_at(e, 0, "@ 0,0 CLEAR");
  // Comes after the set-up line so that this line is not counted in code_size.
  e.reset_code_size();
  framework::display_field(p, kPhaseRow, kGenerationFieldCol, framework::kFieldText, kPhaseWidth,
                           std::string(kMenuPhase));
  e.set_line_number(kFirstMenuLine);
  e.set_increment(kMenuLineIncrement);

  const std::string system_text =
      framework::upper_case(std::string_view(in.system_description).substr(0, kSystemTextWidth));
  // Checked against the single quote because the heading puts it in single quotes. Every procedure
  // carries it, so a fault here rules out all menus before any is read.
  if (auto why = text_fault(system_text, kSingleQuote)) {
    fault(result, in,
          "The system description holds " + std::string(*why) + "; no menu procedure is generated");
  } else {
    for (int m = 0; m < kMenuCount && !e.aborted(); ++m) {
      MenuDefinition menu;
      if (!read_menu(p, m, menu, result.keyed_fault)) continue;
      // Reported apart from menu_faults, because extra items do not keep the menu from being
      // generated with its first 21.
      if (menu.more_records)
        fault(result, in,
              menu_name(m) + " has more than " + std::to_string(kMaxMenuItems) + " items; only the first " +
                  std::to_string(kMaxMenuItems) + " are generated");
      const std::vector<std::string> faults = menu_faults(menu);
      for (const std::string& f : faults) fault(result, in, f);
      if (!faults.empty()) continue;
      emit_procedure(e, menu, kw, system_text);
      if (!e.aborted()) ++result.procedures;
    }
  }

  result.code_size = e.code_size();
  result.aborted = e.aborted();
  // Faults do not stop the write; they only make complete() false. write_failed is set only when a
  // write was tried and failed, not when source_file is empty.
  if (!result.aborted && !in.source_file.empty() &&
      !platform::write_whole_file(in.source_file, result.text, &result.write_error))
    result.write_failed = true;
  return result;
}

}  // namespace generator
