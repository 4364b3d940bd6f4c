// The statement editor of a report loop: statement validation, the window of
// eight lines over the 100 lines of a block, the block files ".$$$", and the
// editor screen on rows 13 to 25 that reads the list keys. The block is
// loaded and saved through program_definition.h; nothing is stored before
// the block is left with Return.
#include "progdef/statement_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "definitions/system_entries.h"
#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/keyed_lists.h"
#include "framework/listfile.h"
#include "framework/messages.h"
#include "framework/utilities.h"
#include "platform/dos_files.h"

namespace progdef {

namespace {

using framework::Program;

constexpr std::size_t kFieldNameWidth = 10;
constexpr std::size_t kFieldSearchTail = 45;  // NULs after the name: the first entry of the name

// ---- validation texts ----
constexpr const char* kUnmatchedQuotes = "Unmatched quotes \"\"";
constexpr const char* kUnmatchedBrackets = "Unmatched brackets ()";
constexpr const char* kNoSystem = "No system has been associated with this screen";

std::size_t count_of(std::string_view text, char c) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// The text without its quoted strings, cut before "&&", in capitals.
std::string code_part(std::string_view text) {
  std::string code;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted) code += c;
  }
  if (const std::size_t comment = code.find("&&"); comment != std::string::npos) code.resize(comment);
  return framework::upper_case(code);
}

// ---- the screen ----
constexpr int kTitleRow = 13;
constexpr int kFirstLineRow = 14;  // window row 1
constexpr int kLineColumn = 2, kLineWidth = 79;
constexpr int kCursorColumn = 1;
constexpr const char* kBlockTitles[] = {"", "STATEMENTS BEFORE LOOP STARTS",
                                        "STATEMENTS BEFORE A LOOP RECORD IS PRINTED"};
constexpr const char* kLineHelp = "Enter your DBASE/QUORVA DB statement";
constexpr const char* kCopyQuestion = "Name of file to copy block to :";
constexpr const char* kReadQuestion = "Name of file to block copy from :";
constexpr const char* kBlockExtension = ".$$$";
constexpr const char* kDefaultBlockName = "BLOCK";
constexpr int kBlockNameRow = 24, kBlockNameColumn = 37, kBlockNameWidth = 8;
constexpr const char* kBadBlockName =
    "Enter at least 1 character up to a maximum of 8, A to Z and 0 to 9 allowed";
constexpr const char* kReservedBlockName = "BMF is the name of the batch progress file and cannot be used";

// Key table items of the statement list.
enum ListKey : int {
  kReturnKey = framework::kReturn,  // 15
  kEscapeKey = framework::kEscape,  // 12
  kBlockKey = 46,                   // one-character key
  kReadBlockKey = 47,               // extended key
  kUpKey = framework::kUp,          // 18
  kDownKey = framework::kDown,      // 19
  kRightKey = 20,
  kHomeKey = framework::kHome,
  kHomeKey2 = framework::kHome2,  // 5, 23
  kEndKey = framework::kEnd,
  kEndKey2 = framework::kEnd2,          // 6, 24
  kPageUpKey = framework::kPageUp,      // 30
  kPageDownKey = framework::kPageDown,  // 35
  kInsertKey = 42,
  kInsertKey2 = 43,
  kDeleteKey = framework::kDeleteChar,
  kDeleteKey2 = framework::kDeleteChar2,  // 10, 28
};

std::string centred(const std::string& text) {
  std::string out;
  framework::STRCENTRE(text, out, 80);
  return out;
}

std::string list_help_line1() {
  return std::string("Move cursor by using ") + '\x18' + ' ' + '\x19' + " Home End Pgup Pgdn. Use " + '\x1a' +
         " to enter statement.";
}
std::string list_help_line2() {
  return std::string("ESC to quit   ") + "INSert a line   DELete a line   " + '\x1b' + '\xd9' + " to update";
}

void clear_rows(Program& p, int first, int last) {
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(first, 1, last, 80, 0, 1);
}

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The editor of one block on the screen.
class BlockEditor {
 public:
  BlockEditor(Program& p, int loop, int block, bool has_system)
      : p_(p), loop_(loop), block_(block), has_system_(has_system), lookup_(system_field_lookup(p)) {}

  BlockExit run();

 private:
  void draw_window();
  void show_help_lines();
  void show_list_cursor();
  // One key of the list; true when the block is left (with `exit` set).
  bool one_character_key(const std::string& key, BlockExit& exit);
  // Performs the role of the key table item `code` names; false when none.
  bool extended_key(char code);
  void edit_line();
  void copy_block();
  void read_block();
  std::optional<std::string> ask_block_name(const char* question);
  char marker() const;
  std::string item1() const;
  void beep() { p_.machine.sound.beep(); }

  Program& p_;
  int loop_, block_;
  bool has_system_;
  FieldLookup lookup_;
  StatementBlock b_;
  StatementWindow w_;
};

BlockExit BlockEditor::run() {
  clear_rows(p_, kTitleRow, 25);
  p_.screen.COLREVERSE();
  p_.screen.locate(kTitleRow, 1);
  p_.screen.PRT(centred(kBlockTitles[block_]));
  p_.screen.COLNORMAL();
  b_ = load_statement_block(p_, loop_, block_);
  w_ = StatementWindow{};
  for (;;) {
    draw_window();
    show_help_lines();
    show_list_cursor();
    std::string key;
    p_.reader.KBREAD(key, 2, 72, p_.keys.item(framework::kInterruptKey),
                     p_.keys.item(framework::kExecuteKey));
    p_.screen.show_cursor(false);
    clear_rows(p_, 24, 25);
    if (key.empty()) continue;
    const bool extended = key.size() == 2 && key[0] == '\0';
    BlockExit exit = BlockExit::Back;
    if (!extended) {
      if (one_character_key(key, exit)) return exit;
    } else {
      extended_key(key[1]);
    }
  }
}

void BlockEditor::draw_window() {
  for (int r = 1; r <= kWindowRows; ++r) {
    const int line = w_.top + r - 1;
    std::string text = b_.lines[line].substr(0, kLineWidth);
    text.resize(kLineWidth, ' ');
    const bool in_block = w_.marked && line >= w_.block_first() && line <= w_.block_last();
    if (in_block) p_.screen.COLREVERSE();
    else p_.screen.COLNORMAL();
    p_.screen.locate(kFirstLineRow + r - 1, kCursorColumn);
    p_.screen.PRT(" ");
    p_.screen.locate(kFirstLineRow + r - 1, kLineColumn);
    p_.screen.PRT(text);
  }
  p_.screen.COLNORMAL();
}

void BlockEditor::show_help_lines() {
  framework::wait_message_rule(p_, true, true);
  framework::free_message_rows(p_.messages);
  p_.screen.COLNORMAL();
  p_.screen.locate(24, 1);
  p_.screen.PRT(centred(list_help_line1()));
  p_.screen.locate(25, 1);
  p_.screen.PRT(centred(list_help_line2()));
}

// A blank at column 1 of the cursor row, the text cursor standing on it in
// its tall shape.
void BlockEditor::show_list_cursor() {
  const int row = kFirstLineRow + w_.row - 1;
  p_.screen.COLNORMAL();
  p_.screen.locate(row, kCursorColumn);
  p_.screen.PRT(" ");
  p_.screen.locate(row, kCursorColumn);
  const bool mono = p_.screen.ISCOLOUR() == 0;
  p_.screen.cursor_shape(0, mono ? 11 : 6);
  p_.screen.show_cursor(true);
}

bool BlockEditor::one_character_key(const std::string& key, BlockExit& exit) {
  const framework::KeyTable& keys = p_.keys;
  if (keys.is_key(key, kReturnKey)) {
    save_statement_block(p_, loop_, block_, b_);
    exit = BlockExit::Forward;
    return true;
  }
  if (keys.is_key(key, kEscapeKey)) {
    w_.marked = false;
    exit = BlockExit::Back;
    return true;
  }
  if (keys.is_key(key, kBlockKey)) {
    if (!w_.marked) {
      w_.marked = true;
      w_.mark_start = w_.line();
    } else {
      copy_block();
    }
    return false;
  }
  // A control character may be the key of a role (Insert and Delete have one
  // each in the key table); a printable character never is.
  if (framework::is_control_char(key[0]) && extended_key(key[0])) return false;
  beep();
  return false;
}

bool BlockEditor::extended_key(char code) {
  const framework::KeyTable& keys = p_.keys;
  auto is = [&](int item) { return keys.is_code(code, item); };
  if (is(kUpKey)) window_up(w_);
  else if (is(kDownKey)) window_down(w_);
  else if (is(kReadBlockKey)) read_block();
  else if (is(kRightKey)) edit_line();
  else if (is(kHomeKey) || is(kHomeKey2)) window_home(w_);
  else if (is(kEndKey) || is(kEndKey2)) window_end(b_, w_);
  else if (is(kPageUpKey)) window_page_up(w_);
  else if (is(kPageDownKey)) window_page_down(w_);
  else if (is(kInsertKey) || is(kInsertKey2)) {
    if (!insert_line(b_, w_.line())) beep();
  } else if (is(kDeleteKey) || is(kDeleteKey2)) {
    delete_line(b_, w_.line());
  } else {
    return false;
  }
  return true;
}

char BlockEditor::marker() const {
  const std::string& item = p_.key_definitions.item(2);
  return item.empty() ? '\0' : item[0];
}

std::string BlockEditor::item1() const { return p_.key_definitions.item(1); }

// The current line in the field editor until it is accepted, left with Esc
// or emptied (then it is deleted). A line ending in ";" goes on in the next
// one and is accepted as it is; any other is validated together with the
// lines ending in ";" above it.
void BlockEditor::edit_line() {
  const int line = w_.line();
  const int row = kFirstLineRow + w_.row - 1;
  std::string text = b_.lines[line];
  for (;;) {
    p_.editor.help1.clear();
    p_.editor.help2 = kLineHelp;
    p_.editor.list_key = true;
    const framework::FieldResult r =
        framework::edit_field(p_, row, kLineColumn, framework::kFieldText, kLineWidth, text, kStatementWidth);
    p_.editor.list_key = false;
    if (r.escaped) return;
    text = clean_statement_text(r.text);
    if (r.list) {
      // For reference only: the chosen field is not put into the line.
      std::string name, file;
      framework::LISTAFD(p_, 2, 25, 23, 79, name, file, kSystemChannel);
      continue;
    }
    if (blank(text)) {
      delete_line(b_, line);
      return;
    }
    if (text.back() != ';') {
      const std::string message =
          validate_statement(joined_statement(b_, line, text), marker(), item1(), lookup_, has_system_);
      if (!message.empty()) {
        framework::show_message(p_, "", message, true);
        continue;
      }
    }
    b_.lines[line] = text;
    window_down(w_);
    return;
  }
}

// The name of a block file on row 24, with the list of the block files of
// the definition directory for an empty name or the list key. Nothing on
// Esc; a name that is not a block file name is refused and asked again.
std::optional<std::string> BlockEditor::ask_block_name(const char* question) {
  const std::string q = question;
  for (;;) {
    clear_rows(p_, 24, 25);
    p_.screen.locate(kBlockNameRow, kBlockNameColumn - 1 - static_cast<int>(q.size()));
    p_.screen.PRT(q);
    p_.editor.help1.clear();
    p_.editor.help2.clear();
    p_.editor.list_key = true;
    const framework::FieldResult r = framework::edit_field(
        p_, kBlockNameRow, kBlockNameColumn, framework::kFieldCaps, kBlockNameWidth, kDefaultBlockName);
    p_.editor.list_key = false;
    std::string name = framework::trim_blanks(r.text);
    if (!r.escaped && (r.list || name.empty())) {
      std::string chosen;
      framework::LISTDB(p_, 11, 62, 23, 75, p_.config.definition_directory,
                        std::string("*") + kBlockExtension, chosen);
      if (chosen.empty()) continue;
      name = chosen;
    }
    clear_rows(p_, 24, 25);
    if (r.escaped) return std::nullopt;
    // The question comes back on the message line: the refusal stands for
    // the message time first.
    if (name == "BMF") {
      framework::show_message(p_, kReservedBlockName, "", true);
      continue;
    }
    if (!valid_block_name(name)) {
      framework::show_message(p_, kBadBlockName, "", true);
      continue;
    }
    return name;
  }
}

// The marked block from its start to the current line, top to bottom, into
// a block file; the marking is dropped whatever happens.
void BlockEditor::copy_block() {
  const int first = w_.block_first(), last = w_.block_last();
  draw_window();
  if (const std::optional<std::string> name = ask_block_name(kCopyQuestion)) {
    if (!write_block_file(p_, *name, b_, first, last))
      framework::show_message(p_, "Block Copy Failed", "", true);
  }
  w_.marked = false;
}

void BlockEditor::read_block() {
  if (const std::optional<std::string> name = ask_block_name(kReadQuestion)) {
    if (!read_block_file(p_, *name, b_, w_.line()))
      framework::show_message(p_, "Block Read Failed", "", true);
  }
}

}  // namespace

// ---- validation ---------------------------------------------------------------

std::string validate_statement(std::string_view text, char marker, std::string_view item1,
                               const FieldLookup& lookup, bool has_system) {
  if (count_of(text, '"') % 2 != 0) return kUnmatchedQuotes;
  const std::string code = code_part(text);
  if (code.empty()) return {};
  const std::string delimiter(1, marker);
  if (count_of(code, marker) % 2 != 0) return "Unmatched field delimiter '" + delimiter + "'";
  if (count_of(code, '(') != count_of(code, ')')) return kUnmatchedBrackets;
  if (code.find(delimiter + delimiter) != std::string::npos)
    return "'" + delimiter + delimiter + "' Syntax not valid in program statements";
  const bool sums = code.find("SUM(") != std::string::npos ||
                    (!item1.empty() && code.find(framework::upper_case(item1) + "S(") != std::string::npos);
  for (std::size_t from = 0;;) {
    const std::size_t open = code.find(marker, from);
    if (open == std::string::npos) break;
    const std::size_t close = code.find(marker, open + 1);
    const std::string name = code.substr(open + 1, close - open - 1);
    if (!has_system) return kNoSystem;
    const FieldKind kind = lookup(name);
    const bool element_follows = close + 1 < code.size() && code[close + 1] == '(';
    if (!kind.found) return "Field " + name + " not defined in the System";
    if (!kind.array && element_follows) return "Field " + name + " is not an array";
    if (kind.array && !element_follows && !sums) return "Field " + name + " is defined as an array";
    from = close + 1;
  }
  return {};
}

FieldLookup system_field_lookup(Program& p) {
  return [&p](const std::string& name) {
    FieldKind kind;
    // A name that does not fit the entry's name field names no field (a
    // longer one would otherwise match on its first ten characters).
    if (name.empty() || name.size() > kFieldNameWidth) return kind;
    const std::string wanted = "C" + definitions::bytes::padded(name, kFieldNameWidth);
    const int result =
        definitions::keyed_request(p, "SG", kSystemChannel, wanted + std::string(kFieldSearchTail, '\0'), 1);
    if (definitions::request_failed(p, result)) return kind;
    if (p.keyed.key.compare(0, wanted.size(), wanted) != 0) return kind;
    kind.found = true;
    kind.array = definitions::parse_system_field(p.keyed.key).array != 'N';
    return kind;
  };
}

std::string joined_statement(const StatementBlock& b, int line, const std::string& text) {
  int first = line;
  while (first > 1 && !b.lines[first - 1].empty() && b.lines[first - 1].back() == ';') --first;
  std::string joined;
  for (int l = first; l < line; ++l) joined += b.lines[l];
  return joined + text;
}

// ---- the window -------------------------------------------------------------------

int StatementWindow::block_first() const { return marked ? std::min(mark_start, line()) : 0; }
int StatementWindow::block_last() const { return marked ? std::max(mark_start, line()) : 0; }

void window_up(StatementWindow& w) {
  if (w.row > 1) --w.row;
  else if (w.top > 1) --w.top;
}

void window_down(StatementWindow& w) {
  if (w.line() >= kStatementLines) return;
  if (w.row < kWindowRows) ++w.row;
  else ++w.top;
}

void window_home(StatementWindow& w) {
  w.top = 1;
  w.row = 1;
  w.marked = false;
}

void window_end(const StatementBlock& b, StatementWindow& w) {
  int line = w.line();
  while (line < kStatementLines && !b.lines[line].empty()) ++line;
  w.top = std::clamp(line - kWindowRows + 1, 1, kLastWindowTop);
  w.row = line - w.top + 1;
}

void window_page_up(StatementWindow& w) { w.top = std::max(1, w.top - 6); }

void window_page_down(StatementWindow& w) {
  if (w.top + kWindowRows <= kStatementLines) w.top = std::min(kLastWindowTop, w.top + 5);
}

bool insert_line(StatementBlock& b, int line) {
  if (line >= kStatementLines || !b.lines[kStatementLines].empty()) return false;
  for (int l = kStatementLines; l > line; --l) b.lines[l] = std::move(b.lines[l - 1]);
  b.lines[line].clear();
  return true;
}

void delete_line(StatementBlock& b, int line) {
  for (int l = line; l < kStatementLines; ++l) b.lines[l] = std::move(b.lines[l + 1]);
  b.lines[kStatementLines].clear();
}

// ---- block files --------------------------------------------------------------------

bool valid_block_name(std::string_view name) { return definitions::valid_name(name) && name != "BMF"; }

bool write_block_file(Program& p, const std::string& name, const StatementBlock& b, int first, int last) {
  if (first > last) std::swap(first, last);
  std::string bytes;
  for (int l = std::max(first, 1); l <= std::min(last, kStatementLines); ++l) {
    if (b.lines[l].empty()) continue;
    bytes += clean_statement_text(b.lines[l]);
    bytes += "\r\n";
  }
  return platform::write_whole_file(definitions::definition_file(p, name, kBlockExtension), bytes);
}

void insert_block_text(StatementBlock& b, int at, std::string_view bytes) {
  if (at < 1 || at > kStatementLines) return;
  int room = 0;
  for (int l = kStatementLines; l >= at && b.lines[l].empty(); --l) ++room;
  std::vector<std::string> read;
  for (const std::string& raw : platform::split_text_lines(bytes)) {
    if (static_cast<int>(read.size()) == room) break;
    std::string line = clean_statement_text(raw);
    if (!line.empty()) read.push_back(std::move(line));
  }
  const int moved_last = kStatementLines - room;  // the last line that holds a statement, or at - 1
  std::vector<std::string> moved;
  for (int l = at; l <= moved_last; ++l) moved.push_back(std::move(b.lines[l]));
  int l = at;
  for (std::string& line : read) b.lines[l++] = std::move(line);
  for (std::string& line : moved) b.lines[l++] = std::move(line);
  for (; l <= kStatementLines; ++l) b.lines[l].clear();
}

bool read_block_file(Program& p, const std::string& name, StatementBlock& b, int at) {
  const std::optional<std::string> bytes =
      platform::read_whole_file(definitions::definition_file(p, name, kBlockExtension));
  if (!bytes) return false;
  insert_block_text(b, at, *bytes);
  return true;
}

// ---- the editor screen ------------------------------------------------------------------

BlockExit edit_statement_block(Program& p, int loop, int block, bool has_system) {
  BlockEditor editor(p, loop, block, has_system);
  return editor.run();
}

}  // namespace progdef
