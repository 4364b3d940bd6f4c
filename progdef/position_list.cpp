// The shared parts of VOLTRA3's position lists: the list editor of a
// sequence and the walk through the sequences, heading, help lines, the list
// cursor and its keys, the field name display and question, the system field
// look-up on the system channel and the element question.
#include "progdef/position_list.h"

#include <algorithm>
#include <cmath>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "framework/basic_str.h"
#include "framework/dates.h"
#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/keyed_lists.h"
#include "framework/messages.h"
#include "framework/questions.h"
#include "framework/utilities.h"

namespace progdef::position_list {

namespace {

using framework::Program;

constexpr int kSequenceRow = 9, kLabelCol = 2, kValueCol = 13, kColumnsRow = 11;
constexpr int kFirstHelpRow = 24, kSecondHelpRow = 25;
constexpr int kClockRow = 2, kClockCol = 72;
constexpr int kListLeft = 7, kListBottom = 21;
constexpr int kNameWidth = 10, kElementNameWidth = 15;
constexpr int kFieldListTop = 12, kFieldListBottom = 23, kFieldListRight = 60;
// The search key built from these is 1 + 10 + 46 = 57 bytes long.
constexpr std::size_t kFieldNameWidth = 10, kFieldSearchTail = 46;  // "C" + name + the rest of a field key
// Key table items of the list that have no field editor role of their own.
constexpr int kListRight = 20, kListInsert = 42, kListInsert2 = 43;

// Code page 437 characters of the help lines.
constexpr char kUpArrow = 24, kDownArrow = 25, kRightArrow = 26, kLeftArrow = 27;
// 217 lies above 127, the top of a signed char, so the conversion is written out.
constexpr char kCorner = static_cast<char>(217);

struct KeyRole {
  int item, second_item;  // 0: no second item
  ListKey role;
};
// Searched from the top, and the first matching row wins, so an item added here must not share a
// key code with an earlier row. Return and Escape are absent because read_list_key answers them
// itself.
constexpr KeyRole kRoles[] = {
    {framework::kUp, 0, ListKey::Up},
    {framework::kDown, 0, ListKey::Down},
    {framework::kHome, framework::kHome2, ListKey::Home},
    {framework::kEnd, framework::kEnd2, ListKey::End},
    {kListInsert, kListInsert2, ListKey::Insert},
    {framework::kDeleteChar, framework::kDeleteChar2, ListKey::Delete},
    {kListRight, 0, ListKey::Enter},
};

// Takes either the second byte of an extended key or a single control character; both are looked
// up in the same table.
ListKey role_of_code(const framework::KeyTable& keys, char code) {
  for (const KeyRole& r : kRoles)
    if (keys.is_code(code, r.item) || (r.second_item && keys.is_code(code, r.second_item))) return r.role;
  return ListKey::None;
}

std::string centred(const std::string& text) {
  std::string out;
  framework::STRCENTRE(text, out, platform::kScreenCols);
  return out;
}

// A line count of 0 makes SCROLLWIN blank the window instead of moving it; run() clears the
// position rows the same way.
void clear_help_rows(Program& p) {
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(kFirstHelpRow, 1, kSecondHelpRow, platform::kScreenCols, 0, 1);
}

}  // namespace

// Edits stay in the derived object until Save calls save(); Quit returns without storing them. The
// cursor is not reset here, so a second run on the same object starts at the position where the
// first one stopped.
bool PositionList::run(const std::string& sequence_name) {
  draw_heading(s_, layout_.title, sequence_name, layout_.sequence_width, layout_.columns);
  load();
  p_.screen.COLNORMAL();
  p_.screen.SCROLLWIN(kFirstRow, 1, kLastRow, platform::kScreenCols, 0, 1);
  for (int position = 1; position <= layout_.positions; ++position) show(position);
  for (;;) {
    // Drawn again on every pass, because read_list_key wipes both help rows after each key.
    show_help_lines(p_, layout_.what);
    switch (read_list_key(p_, row(cursor_), layout_.cursor_col)) {
      case ListKey::Save:
        save();
        return true;
      case ListKey::Quit:
        return false;
      case ListKey::Up:
        cursor_ = std::max(1, cursor_ - 1);
        break;
      case ListKey::Down:
        cursor_ = std::min(layout_.positions, cursor_ + 1);
        break;
      case ListKey::Home:
        cursor_ = 1;
        break;
      case ListKey::End:
        cursor_ = layout_.positions;
        break;
      case ListKey::Insert:
        insert();
        break;
      case ListKey::Delete:
        remove();
        break;
      case ListKey::Enter:
        // The dialog runs first, whatever the position. When it was left unfinished, or the
        // position is the last one, the cursor stays where it is.
        if (enter(cursor_) && cursor_ < layout_.positions) ++cursor_;
        break;
      case ListKey::None:
        break;
    }
  }
}

// Does nothing while the last position holds a field, since moving down would push that field off
// the list. The screen is scrolled rather than redrawn, so values and rows must move by the same
// amount: with two lines a position, position 3 starts at row 12 + 2 * 2 = 16, and rows 16 to 21
// move by two.
void PositionList::insert() {
  if (holds_field(layout_.positions)) return;
  move_down(cursor_);
  scroll_positions(p_, row(cursor_), layout_.lines, true);
}

void PositionList::remove() {
  scroll_positions(p_, row(cursor_), layout_.lines, false);
  move_up(cursor_);
}

// With sequences 2 and 5, Return on 2 opens 5, Esc on 5 opens 2 again, and Esc on 2 gives false.
// The index is unsigned, so the test for 0 has to come before the decrement.
bool edit_sequences(const std::vector<int>& sequences, const std::function<bool(int sequence)>& edit) {
  std::size_t i = 0;
  while (i < sequences.size()) {
    if (edit(sequences[i])) {
      ++i;
    } else {
      if (i == 0) return false;
      --i;
    }
  }
  return true;
}

void draw_heading(Stage& s, const std::string& title, const std::string& sequence, int width,
                  const std::string& columns) {
  Program& p = s.p;
  framework::page_heading(p, title);
  show_program_lines(s, kLabelCol, kValueCol);
  p.screen.locate(kSequenceRow, kLabelCol);
  p.screen.PRT("Sequence:");
  framework::display_field(p, kSequenceRow, kValueCol, framework::kFieldText, width, sequence);
  std::string line = columns;
  // Fills the reverse bar to the full screen width; headings longer than that are cut.
  line.resize(platform::kScreenCols, ' ');
  p.screen.COLREVERSE();
  p.screen.locate(kColumnsRow, 1);
  p.screen.PRT(line);
  p.screen.COLNORMAL();
}

void show_help_lines(Program& p, const std::string& what) {
  // The first literal is made a std::string so that adding kUpArrow appends a character; a bare
  // literal plus a char would only shift the pointer.
  const std::string first = std::string("Move cursor by using ") + kUpArrow + " " + kDownArrow +
                            " Home End. Use " + kRightArrow + " to enter a " + what + ".";
  const std::string second = "INSert a " + what + "   DELete a " + what + "   " + "ESC to quit   " +
                             kLeftArrow + kCorner + " to update";
  // The wait comes before the busy flags are dropped and the rows overwritten, otherwise a message
  // just shown could vanish unread.
  framework::wait_message_rule(p, true, true);
  p.messages.row24_busy = p.messages.row25_busy = false;
  p.screen.COLNORMAL();
  p.screen.locate(kFirstHelpRow, 1);
  p.screen.PRT(centred(first));
  p.screen.locate(kSecondHelpRow, 1);
  p.screen.PRT(centred(second));
}

ListKey read_list_key(Program& p, int row, int col) {
  framework::Screen& screen = p.screen;
  screen.COLNORMAL();
  screen.locate(row, col);
  screen.PRT(" ");
  // Printing the blank moved the cursor on, so it is put back on the cell.
  screen.locate(row, col);
  screen.cursor_shape(0, screen.ISCOLOUR() ? 6 : 11);
  screen.show_cursor(true);
  std::string key;
  p.reader.KBREAD(key, kClockRow, kClockCol, p.keys.item(framework::kInterruptKey),
                  p.keys.item(framework::kExecuteKey));
  clear_help_rows(p);
  screen.show_cursor(false);

  const framework::KeyTable& keys = p.keys;
  // An extended key arrives as a NUL followed by its code.
  if (key.size() == 2 && key[0] == '\0') return role_of_code(keys, key[1]);
  if (key.size() != 1) return ListKey::None;
  // Return and Escape are control characters too, so they are answered before the role look-up
  // below, which has no row for Save or Quit.
  if (keys.is_key(key, framework::kReturn)) return ListKey::Save;
  if (keys.is_key(key, framework::kEscape)) return ListKey::Quit;
  // A control character may be the key of a role (Insert and Delete have
  // one each); any other single character only beeps.
  if (framework::is_control_char(key[0]))
    if (ListKey role = role_of_code(keys, key[0]); role != ListKey::None) return role;
  p.machine.sound.beep();
  return ListKey::None;
}

void scroll_positions(Program& p, int top, int lines, bool down) {
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(top, kListLeft, kListBottom, platform::kScreenCols, lines, down ? 0 : 1);
}

// Blanks 17 cells, from the column before the field to the one after its 15. A ten-character name
// with a two-digit element, such as "ABCDEFGHIJ (12)", fills those 15 exactly.
void show_field_name(Program& p, int row, int col, const std::string& name, int element) {
  p.screen.COLNORMAL();
  p.screen.locate(row, col - 1);
  p.screen.PRT(std::string(kElementNameWidth + 2, ' '));
  if (element > 0)
    framework::display_field(p, row, col, framework::kFieldCapsDigits, kElementNameWidth,
                             name + " (" + std::to_string(element) + ")");
  else framework::display_field(p, row, col, framework::kFieldCapsDigits, kNameWidth, name);
}

FieldNameAnswer ask_field_name(Program& p, int row, int col, const std::string& current,
                               const std::string& original, const char* help) {
  // Element 0 leaves only the name on screen, so "AMOUNT (3)" becomes "AMOUNT" while it is edited.
  show_field_name(p, row, col, current, 0);
  p.editor.help1 = help;
  p.editor.list_key = true;
  const framework::FieldResult res =
      framework::edit_field(p, row, col, framework::kFieldCapsDigits, kNameWidth, current);
  // Switched off at once, before the escape test, so that no later field inherits the list key.
  p.editor.list_key = false;
  if (res.escaped) return {NameReply::Escaped, ""};
  std::string name = res.text;
  if (res.list) {
    std::string file;
    // The typed text goes in as the name and the choice comes back in it, empty when there was
    // none. The file is received but not used.
    framework::LISTAFD(p, kFieldListTop, col - 1, kFieldListBottom, kFieldListRight, name, file,
                       kSystemChannel);
    if (name.empty()) {
      show_field_name(p, row, col, original, 0);
      return {NameReply::ListLeft, ""};
    }
    show_field_name(p, row, col, name, 0);
  }
  return {NameReply::Given, name};
}

// Writes to the result only when a valid entry was found. NUL is the lowest byte, so the search
// key sorts ahead of the entries sharing its stem. Comparing the whole padded stem keeps "AMT"
// from matching "AMTX".
bool find_field(Program& p, const std::string& name, definitions::SystemField& out) {
  if (name.empty()) return false;
  const std::string stem = "C" + definitions::bytes::padded(name, kFieldNameWidth);
  const int result =
      definitions::keyed_request(p, "SG", kSystemChannel, stem + std::string(kFieldSearchTail, '\0'), 1);
  // The key is looked at only after the request succeeded; an entry of another name counts as not
  // found.
  if (definitions::request_failed(p, result) || p.keyed.key.compare(0, stem.size(), stem) != 0) return false;
  definitions::SystemField f = definitions::parse_system_field(p.keyed.key);
  if (!definitions::system_field_valid(f))
    definitions::corruption_stop(p, channel_file_name(p, kSystemChannel, "SYSTEM DEFINITION"));
  out = f;
  return true;
}

// The array flag decides first, so the element count of a plain field is ignored. An array of 12
// elements gives nothing, and the caller has to ask.
std::optional<int> fixed_element(const definitions::SystemField& f) {
  if (f.array == 'N') return 0;
  if (f.elements <= 1) return 1;
  return std::nullopt;
}

std::optional<int> ask_element(Program& p, int elements) {
  const std::string question =
      "The field is defined as an array. Enter a number 1 to" + framework::basic_str(elements);
  for (;;) {
    p.editor.decimals = 0;
    std::optional<double> reply = framework::ask_number(p, question);
    if (!reply) return std::nullopt;
    const double v = *reply;
    // For 12 elements, 0, 13 and 2.5 are refused and asked again, while 12 is taken. The range
    // test also ensures that the value fits an int before the cast.
    if (v >= 1 && v <= elements && std::floor(v) == v) return static_cast<int>(v);
    framework::show_message(p, "Invalid array number", "");
  }
}

}  // namespace progdef::position_list
