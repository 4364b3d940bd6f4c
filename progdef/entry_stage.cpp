// The entry stage of program definition: its screen, the program definition
// it creates or updates, the hand-over of report programs to VOLTRA3 and the
// stage codes VOLTRA3 hands back.
#include "progdef/entry_stage.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "framework/basic_str.h"
#include "framework/dates.h"
#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/keyed_lists.h"
#include "framework/keyed_request.h"
#include "framework/listfile.h"
#include "framework/main_menu.h"
#include "framework/messages.h"
#include "framework/questions.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"
#include "progdef/definition_lock.h"
#include "progdef/entry_group.h"
#include "progdef/stage.h"

namespace progdef {

namespace {

using definitions::bytes::get_text;
using definitions::bytes::padded;
using framework::FieldResult;
using framework::Program;

constexpr int kListChannel = 3;  // the file lists read descriptions through it
constexpr int kRecord = 1;       // entries live in their keys
// These widths fix the layout of the keys built below. A changed width would shift the fields
// after it, so entries already on file would no longer be read at the right offsets.
constexpr std::size_t kNameField = 10, kDescriptionField = 25, kPathField = 60;

// The entry screen.
constexpr int kLabelCol = 12, kValueCol = 35;
constexpr int kNameRow = 6, kDescriptionRow = 7, kTypeRow = 8, kSystemRow = 9, kSystemDescriptionRow = 10;
constexpr int kDatabasesRow = 12, kFirstDatabaseRow = 13, kDatabasesPerColumn = 5;
constexpr int kNoteRow = 19;
constexpr int kTypeTextCol = 38, kTypeTextWidth = 16;
constexpr int kNameWidth = 8, kDatabaseWidth = 10, kDescriptionWidth = 25;
// The key path page.
constexpr int kPathHeadingRow = 9, kFirstPathRow = 10, kPathCol = 7;

constexpr const char* kTitle = "PROGRAM DEFINITION";
constexpr const char* kNameHelp =
    "Enter at least 1 character up to a maximum of 8, A to Z and 0 to 9 allowed";
constexpr const char* kBadName = "The program name must be 1 to 8 characters, A to Z and 0 to 9";
constexpr const char* kTypeHelp1 = "Enter the program type, 1 to 6";
constexpr const char* kTypeHelp2 = "1 File Maintenance  2 Inquiry  3 Posting  4 Report  5 Menu  6 Batch";
constexpr const char* kOutsideNote = "The stages of this type are outside this system";

// ---- entries ---------------------------------------------------------------

std::string byte(int value) { return std::string(1, static_cast<char>(value)); }

// Gives two characters for 0 to 99: 7 becomes "07" and 14 becomes "14". The leading zero keeps the
// field at a fixed width and makes byte order agree with number order.
std::string two_digits(int n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// Returns the result of the request; a key that was found is read from p.keyed.key afterwards, so
// callers must use it before their next request.
int request(Program& p, const char* op, int channel, const std::string& key = {}) {
  return definitions::keyed_request(p, op, channel, key, kRecord);
}

// Every key of the program definition that starts with `letter`.
std::vector<std::string> keys_of(Program& p, char letter) {
  // The walk starts from the bare letter and ends at the first key that begins with another
  // letter, or when a request gives no key. The keys are copied out first, so the caller can
  // delete them without disturbing the position that "SN" continues from.
  std::vector<std::string> out;
  const std::string from(1, letter);
  int result = request(p, "SG", kProgramChannel, from);
  while (result == framework::kKeyedOk && !p.keyed.key.empty() && p.keyed.key[0] == letter) {
    out.push_back(p.keyed.key);
    result = request(p, "SN", kProgramChannel);
  }
  definitions::engine_failure(p, result);
  return out;
}

// Returns false in every case, so that a function with a bool result can show its message and fail
// in one statement. The questions of the entry screen ignore the value and return a step instead.
bool refuse(Program& p, const std::string& line1, const std::string& line2 = {}) {
  framework::show_message(p, line1, line2);
  return false;
}

// Opens the system definition of `e` on channel 2 and reads its description
// and the primary database's kind. False when there is no such system.
bool open_system(Program& p, ProgramEntry& e) {
  // Both derived fields are emptied first, so a system that cannot be opened does not keep the
  // description or kind of the one before. The name and file tests come before the channel is
  // touched: a mistyped system name leaves channel 2 as it was.
  e.system_description.clear();
  e.primary_kind = 0;
  if (!definitions::valid_name(e.system)) return false;
  const std::string file = definitions::definition_file(p, e.system, ".SY");
  if (!platform::file_exists(file)) return false;
  if (definitions::open_channel(p, kSystemChannel, file) != framework::kKeyedOk) return false;
  // A system without an "A" entry still counts as opened; its description just stays empty. The
  // text starts at byte 1, after the letter.
  if (request(p, "SG", kSystemChannel, "A") == framework::kKeyedOk && !p.keyed.key.empty() &&
      p.keyed.key[0] == 'A')
    e.system_description = get_text(p.keyed.key, 1, kDescriptionField);
  // The kind belongs to the pair of system and primary database, so it is looked up afresh on each
  // opening. It stays 0 when there is no primary or the system does not list it.
  SystemDatabase found;
  if (!e.databases[1].empty() && find_system_database(p, e.databases[1], found)) e.primary_kind = found.kind;
  return true;
}

// Asks for a close only when the channel is open, so callers need not know what an earlier step
// left behind.
void close_channel(Program& p, int channel) {
  if (definitions::channel_open(p, channel)) request(p, "CL", channel);
}

}  // namespace

// Layout by offset: "A" at 0, the type at 1, the name at 2 to 11, the description at 12 to 36, a
// zero byte at 37 and the system at 38 to 47, 48 bytes in all. The type is stored as a byte value,
// not a digit: type 4 is the byte 4, not the character "4".
std::string program_header_key(const ProgramEntry& e) {
  return "A" + byte(e.type) + padded(e.name, kNameField) + padded(e.description, kDescriptionField) +
         byte(0) + padded(e.system, kNameField);
}

// The access letter follows from the program type: R for type 2 and for reports, U for the others.
// Database 3 named STOCK in a type 2 program gives "B", the bytes 3 and 0, STOCK padded to 10,
// then "RNN", 16 bytes in all. A change of type therefore changes these keys too.
std::string program_database_key(int number, const std::string& name, int type) {
  const char access = type == 2 || type == kTypeReport ? 'R' : 'U';
  return "B" + byte(number) + byte(0) + padded(name, kNameField) + access + "NN";
}

// The database name is part of the key, so the descriptions belong to one primary database. Path 7
// is written as "07" at offsets 11 and 12, and the description fills the 60 bytes after it, 73
// bytes in all.
std::string key_path_key(const std::string& database, int path, const std::string& description) {
  return "G" + padded(database, kNameField) + two_digits(path) + padded(description, kPathField);
}

// Empty slots are written as blanks, so a name keeps its place by position. Ten slots of 10 bytes
// after the letter make 101 bytes, the key length that load and save insist on.
std::string database_list_key(const ProgramEntry& e) {
  std::string key = "C";
  for (int n = 1; n <= kEntryDatabases; ++n) key += padded(e.databases[n], kNameField);
  return key;
}

// Two kinds of false are told apart by `exists`: false means there is no such file and nothing was
// shown, true means the file is there but could not be used. `e` changes only when the result is
// true.
bool load_program_entry(Program& p, const std::string& name, ProgramEntry& e, bool& exists) {
  const std::string file = definitions::definition_file(p, name, ".PD");
  exists = platform::file_exists(file);
  if (!exists) return false;
  if (definitions::open_channel(p, kProgramChannel, file) != framework::kKeyedOk)
    return refuse(p, framework::keyed_error_text(p.keyed.status()),
                  "Program definition " + file + " cannot be read");
  // Closes channel 1 on every way out from here on, the refusals included. The system channel
  // opened further down is not closed, because the database questions read from it.
  struct Close {
    Program& p;
    ~Close() { close_channel(p, kProgramChannel); }
  } close{p};
  if (p.keyed.key_length < kEntryMinimumKeyLength)
    return refuse(p, "Program definition " + file + " has keys shorter than 101 bytes");
  ProgramEntry loaded;
  loaded.name = name;
  const int result = request(p, "SG", kProgramChannel, "A");
  if (definitions::engine_failure(p, result)) return false;
  // The key found may belong to a later letter when there is no "A" entry. The program then loads
  // with type 0 and no description or system, and the developer fills them in.
  if (result == framework::kKeyedOk && !p.keyed.key.empty() && p.keyed.key[0] == 'A') {
    const ProgramHeader header = parse_program_header(p.keyed.key);
    // A type outside 1 to 6 becomes 0, which the screen shows as an empty field and the type
    // question does not accept.
    loaded.type = header.type >= 1 && header.type <= 6 ? header.type : 0;
    loaded.description = header.description;
    if (definitions::valid_name(header.system)) loaded.system = header.system;
  }
  const ProgramDatabases databases = load_program_databases(p);
  // Closes gaps while copying: names in places 1, 3 and 4 land in slots 1, 2 and 3. The save loop
  // and database_count stop at the first empty slot, so a gap would hide the databases after it.
  int slot = 0;
  for (int n = 1; n <= kMaxDatabases && slot < kEntryDatabases; ++n)
    if (definitions::valid_database_name(databases[n])) loaded.databases[++slot] = databases[n];
  if (!loaded.databases[1].empty()) loaded.key_paths = load_key_paths(p, loaded.databases[1]);
  // The result is ignored on purpose of the flow: a program whose system is missing still loads,
  // with no system description and kind 0, and the system question asks for one that opens.
  if (!loaded.system.empty()) open_system(p, loaded);
  e = loaded;
  return true;
}

// Replaces the A, B, C and G entries as one group and leaves entries under other letters alone.
// False means the file could not be opened, used or created, with the reason shown. After a save
// channel 1 stays open, which the hand-over to VOLTRA3 needs.
bool save_program_entry(Program& p, const ProgramEntry& e) {
  const std::string file = definitions::definition_file(p, e.name, ".PD");
  close_channel(p, kProgramChannel);
  if (platform::file_exists(file)) {
    if (definitions::open_channel(p, kProgramChannel, file) != framework::kKeyedOk)
      return refuse(p, framework::keyed_error_text(p.keyed.status()),
                    "Program definition " + file + " cannot be read");
    if (p.keyed.key_length < kEntryMinimumKeyLength) {
      close_channel(p, kProgramChannel);
      return refuse(p, "Program definition " + file + " has keys shorter than 101 bytes");
    }
  } else {
    // The create request takes its file name, duplicate flag and key length from these fields, so
    // they must be set before it is sent.
    p.keyed.file_name = file;
    p.keyed.duplicate_flag = "U";
    p.keyed.key_length = kEntryKeyLength;
    if (request(p, "OC", kProgramChannel) != framework::kKeyedOk)
      return refuse(p, framework::keyed_error_text(p.keyed.status()),
                    "Program definition " + file + " cannot be created");
  }

  // An entry is wholly contained in its key, so a changed description makes a different key and
  // cannot be rewritten in place. Without deleting the old keys, a program would end up with two
  // "A" entries after such a change. They are gathered before the group begins, while the file is
  // still unchanged.
  std::vector<std::string> old;
  for (char letter : {'A', 'B', 'C', 'G'})
    for (std::string& key : keys_of(p, letter)) old.push_back(std::move(key));

  EntryGroup group(p);
  for (const std::string& key : old) group.remove(key);
  group.add(program_header_key(e));
  for (int n = 1; n <= kEntryDatabases && !e.databases[n].empty(); ++n)
    group.add(program_database_key(n, e.databases[n], e.type));
  // Only described paths get an entry, and each keeps its own number: descriptions for paths 1 and
  // 3 are saved as "01" and "03" with nothing for 2. For a primary of another kind the old "G"
  // entries are deleted and none are added.
  if (!e.databases[1].empty() && e.primary_kind == kKindKeyed)
    for (int path = 1; path <= kKeyPaths; ++path)
      if (!e.key_paths[path].empty()) group.add(key_path_key(e.databases[1], path, e.key_paths[path]));
  group.add(database_list_key(e));
  // The changes take effect together here; leaving the function earlier would roll them back
  // through the group's destructor.
  group.commit();
  return true;
}

namespace {

// ---- the screen --------------------------------------------------------------

FieldResult prompt(Program& p, int row, int col, int type, int width, const std::string& value,
                   const std::string& help1, const std::string& help2 = {}, bool list_key = false,
                   bool form_keys = false) {
  // The editor's settings are shared by every field of the program, so they are all set before
  // each edit. The two key switches are turned off again afterwards, so that a field edited
  // elsewhere does not inherit the list or form keys.
  p.editor.help1 = help1;
  p.editor.help2 = help2;
  p.editor.list_key = list_key;
  p.editor.form_keys = form_keys;
  p.editor.decimals = 0;
  FieldResult r = framework::edit_field(p, row, col, type, width, value);
  p.editor.list_key = false;
  p.editor.form_keys = false;
  return r;
}

// Type 0 stands for "not chosen yet" and is shown as an empty field rather than as a zero.
std::string type_value(int type) { return type == 0 ? std::string() : std::to_string(type); }

// Where database slot n (1-10) is shown: its number and its name.
int database_row(int n) { return kFirstDatabaseRow + (n - 1) % kDatabasesPerColumn; }
// Slots 1 to 5 fill the left column and 6 to 10 the right. Slot 7 is on row 13 + (7 - 1) % 5 = 14,
// column 46, with its number five columns to the left.
int database_col(int n) { return n <= kDatabasesPerColumn ? 18 : 46; }

void print_at(Program& p, int row, int col, const std::string& text) {
  p.screen.locate(row, col);
  p.screen.PRT(text);
}

// Both texts are padded to a fixed width so that a short or empty one wipes out what a former type
// left there. The note is 57 wide from column 12, which ends at column 68, inside the right edge
// of the box at 70.
void show_type(Program& p, const ProgramEntry& e) {
  framework::display_field(p, kTypeRow, kValueCol, framework::kFieldNumber, 1, type_value(e.type));
  std::string text = type_text(e.type);
  text.resize(kTypeTextWidth, ' ');
  print_at(p, kTypeRow, kTypeTextCol, text);
  std::string note = e.type != 0 && e.type != kTypeReport ? kOutsideNote : "";
  note.resize(57, ' ');
  print_at(p, kNoteRow, kLabelCol, note);
}

void show_database(Program& p, const ProgramEntry& e, int n) {
  framework::display_field(p, database_row(n), database_col(n), framework::kFieldCapsDigits, kDatabaseWidth,
                           e.databases[n]);
}

void show_values(Program& p, const ProgramEntry& e) {
  framework::display_field(p, kNameRow, kValueCol, framework::kFieldCapsDigits, kNameWidth, e.name);
  framework::display_field(p, kDescriptionRow, kValueCol, framework::kFieldText, kDescriptionWidth,
                           e.description);
  show_type(p, e);
  framework::display_field(p, kSystemRow, kValueCol, framework::kFieldCapsDigits, kNameWidth, e.system);
  framework::display_field(p, kSystemDescriptionRow, kValueCol, framework::kFieldText, kDescriptionWidth,
                           e.system_description);
  for (int n = 1; n <= kEntryDatabases; ++n) show_database(p, e, n);
}

void draw_entry_screen(Program& p, const ProgramEntry& e) {
  framework::page_heading(p, kTitle);
  p.screen.DRAWBOX(5, 10, 20, 70);
  p.screen.DRAWBOX(11, 10, 11, 70);
  p.screen.DRAWBOX(5, 31, 11, 31);
  print_at(p, kNameRow, kLabelCol, "Program Name");
  print_at(p, kDescriptionRow, kLabelCol, "Description");
  print_at(p, kTypeRow, kLabelCol, "Program Type");
  print_at(p, kSystemRow, kLabelCol, "System Name");
  print_at(p, kSystemDescriptionRow, kLabelCol, "Description");
  print_at(p, kDatabasesRow, kLabelCol, "DATABASES:");
  for (int n = 1; n <= kEntryDatabases; ++n) {
    std::string number = std::to_string(n) + ".";
    // One-digit numbers get a leading blank, so that " 9." and "10." line up at the full stop.
    if (number.size() < 3) number = " " + number;
    print_at(p, database_row(n), database_col(n) - 5, number);
  }
  show_values(p, e);
  // A message still waiting is shown last, after the page it has to stand on has been drawn.
  if (!p.messages.line1.empty() || !p.messages.line2.empty()) framework::show_message(p);
}

// The stage values VOLTRA3 starts with for the program of `e`.
StageValues report_stage_values(const ProgramEntry& e) {
  // Used for two purposes: the values handed to VOLTRA3, and the program lines at the head of the
  // key path page, which programs of other types can reach too.
  StageValues v;
  v.stage_code = kStartFormats;
  v.program = e.name;
  v.program_description = e.description;
  v.type_code = e.type;
  v.type_text = type_text(e.type);
  v.system = e.system;
  v.system_description = e.system_description;
  v.escape = 0;
  v.back_out = 0;
  return v;
}

// The key path page: the program lines and the fourteen descriptions.
void draw_key_paths(Program& p, const ProgramEntry& e) {
  p.screen.SCROLLWIN(4, 1, 23, 80, 0, 1);
  show_program_lines(p, report_stage_values(e), 2, 13);
  std::string heading = " NO.  KEY PATHS OF " + e.databases[1];
  heading.resize(80, ' ');
  p.screen.COLREVERSE();
  print_at(p, kPathHeadingRow, 1, heading);
  p.screen.COLNORMAL();
  // Fourteen paths from row 10 end on row 23. The key path question works out its row in the same
  // way, so the two must change together.
  for (int path = 1; path <= kKeyPaths; ++path) {
    std::string number = std::to_string(path) + ".";
    if (number.size() < 3) number = " " + number;
    print_at(p, kFirstPathRow + path - 1, 2, number);
    framework::display_field(p, kFirstPathRow + path - 1, kPathCol, framework::kFieldText, kPathField,
                             e.key_paths[path]);
  }
}

// Decides whether the key path page is asked at all. The save uses the same condition for the "G"
// entries, so descriptions are saved exactly when they could be entered.
bool has_key_paths(const ProgramEntry& e) { return !e.databases[1].empty() && e.primary_kind == kKindKeyed; }

// Counts up to the first empty slot, which is the full count because the slots are kept without
// gaps. The limit is tested before the slot is read, so a full list does not read past the last
// one.
int database_count(const ProgramEntry& e) {
  int n = 0;
  while (n < kEntryDatabases && !e.databases[n + 1].empty()) ++n;
  return n;
}

// Each question returns the step to ask next, which may be itself after a refusal;
// EntryScreen::ask does nothing but follow these values.
enum class Step { Name, Description, Type, System, Database, KeyPath, Confirm };

// The questions of the entry screen, one program after another. The screen
// has two pages, the entry page and the key path page: each question first
// puts up the page it is asked on, so that no question stands on what the
// other page left, and every program begins on a fresh entry page.
class EntryScreen {
 public:
  EntryScreen(Program& p, ProgramEntry& e) : p_(p), e_(e) {}
  // A fresh entry page with the values of the program now held.
  void begin();
  // Asks from `first` until the entries are confirmed (true: the entry page
  // is up, for what the save shows) or the developer leaves from the
  // program name (false).
  bool ask(Step first);

 private:
  enum class Page { Entries, KeyPaths };
  void show(Page page);
  std::optional<Step> name();  // nothing: the developer leaves
  Step description();
  Step type();
  Step system();
  Step database();
  Step key_path();
  std::optional<Step> confirm();  // nothing: the entries are confirmed
  void show_name() {
    framework::display_field(p_, kNameRow, kValueCol, framework::kFieldCapsDigits, kNameWidth, e_.name);
  }
  void show_system() {
    framework::display_field(p_, kSystemRow, kValueCol, framework::kFieldCapsDigits, kNameWidth, e_.system);
  }

  Program& p_;
  ProgramEntry& e_;
  Page page_ = Page::Entries;  // the page the screen holds
  // Whoever returns Step::Database from another question sets this first, since the question asks
  // for whatever slot it finds here. It stays within 1 to kEntryDatabases.
  int slot_ = 1;               // the database asked for
  int path_ = 1;               // the key path asked for
};

// Draws even when the entry page is already up, unlike show(), because the values on it may be
// those of the program before. The slot and path go back to 1 for the same reason.
void EntryScreen::begin() {
  draw_entry_screen(p_, e_);
  page_ = Page::Entries;
  slot_ = path_ = 1;
}

void EntryScreen::show(Page page) {
  if (page == page_) return;
  if (page == Page::Entries) draw_entry_screen(p_, e_);
  else draw_key_paths(p_, e_);
  page_ = page;
}

// An empty step has two meanings, told apart by the question that gave it: from the name it ends
// with false, from the confirmation with true. Both are caught at once, so the switch does not
// read an empty value.
bool EntryScreen::ask(Step first) {
  std::optional<Step> step = first;
  for (;;) {
    switch (*step) {
      case Step::Name:
        step = name();
        if (!step) return false;
        break;
      case Step::Description:
        step = description();
        break;
      case Step::Type:
        step = type();
        break;
      case Step::System:
        step = system();
        break;
      case Step::Database:
        step = database();
        break;
      case Step::KeyPath:
        step = key_path();
        break;
      case Step::Confirm:
        step = confirm();
        if (!step) return true;
        break;
    }
  }
}

std::optional<Step> EntryScreen::name() {
  show(Page::Entries);
  // Being back at the name means being done with the former program, so its lock is given up
  // before the wait for a key. This also covers a retry after a definition that was locked but
  // could not be read.
  unlock_program_definition(p_);
  FieldResult r =
      prompt(p_, kNameRow, kValueCol, framework::kFieldCapsDigits, kNameWidth, e_.name, kNameHelp, "", true);
  if (r.escaped) return std::nullopt;
  std::string name = framework::trim_blanks(r.text);
  if (name.empty() || r.list) {
    std::string chosen;
    framework::LISTPD(p_, 5, 34, 23, 73, p_.config.definition_directory, "*.PD", chosen, kListChannel);
    // Nothing was chosen from the list, so the name held before is put back over what was typed.
    if (chosen.empty()) {
      show_name();
      return Step::Name;
    }
    name = chosen;
  }
  if (!definitions::valid_name(name)) {
    refuse(p_, kBadName);
    return Step::Name;
  }
  // The lock is taken before the file is read. In the other order another program could save
  // between the read and the lock, and this program would later write over that save with old
  // values.
  if (!lock_program_definition(p_, name)) {
    refuse(p_, kProgramLocked);
    return Step::Name;
  }
  ProgramEntry loaded;
  bool exists = false;
  // When the file exists, the load has already shown why it failed and the name is asked again.
  // Otherwise a new program begins with the configured default system, or with none if that system
  // does not open.
  if (!load_program_entry(p_, name, loaded, exists)) {
    if (exists) return Step::Name;
    loaded = ProgramEntry{};
    loaded.name = name;
    loaded.system = p_.config.default_system;
    if (!open_system(p_, loaded)) loaded.system.clear();
    framework::show_message(p_, "Program does not exist", "", false, true);
  }
  // The held entries are replaced only now, so the refusals above leave the former values in
  // place. Entering the same name again reloads it from the file and drops changes that were not
  // saved.
  e_ = loaded;
  show_values(p_, e_);
  return Step::Description;
}

Step EntryScreen::description() {
  show(Page::Entries);
  FieldResult r = prompt(p_, kDescriptionRow, kValueCol, framework::kFieldText, kDescriptionWidth,
                         e_.description, "Enter a description of the program");
  if (r.escaped) return Step::Name;
  e_.description = framework::trim_blanks(r.text);
  framework::display_field(p_, kDescriptionRow, kValueCol, framework::kFieldText, kDescriptionWidth,
                           e_.description);
  return Step::Type;
}

Step EntryScreen::type() {
  show(Page::Entries);
  FieldResult r = prompt(p_, kTypeRow, kValueCol, framework::kFieldNumber, 1, type_value(e_.type), kTypeHelp1,
                         kTypeHelp2);
  if (r.escaped) return Step::Description;
  const int type = static_cast<int>(r.number);
  // The text is tested as well as the number, so that a field left blank is refused whatever
  // number comes with it.
  if (type < 1 || type > 6 || framework::trim_blanks(r.text).empty()) {
    refuse(p_, "The program type must be 1 to 6");
    show_type(p_, e_);
    return Step::Type;
  }
  e_.type = type;
  show_type(p_, e_);
  return Step::System;
}

Step EntryScreen::system() {
  show(Page::Entries);
  FieldResult r = prompt(p_, kSystemRow, kValueCol, framework::kFieldCapsDigits, kNameWidth, e_.system,
                         "Enter a previously defined System name", "", true);
  if (r.escaped) return Step::Type;
  // The change is tried on a copy, so a system that is not found leaves the held entries and their
  // derived fields untouched. Opening it also works out the kind of the present primary database
  // under the new system.
  ProgramEntry changed = e_;
  changed.system = framework::trim_blanks(r.text);
  if (changed.system.empty() || r.list) {
    std::string chosen;
    framework::LISTSY(p_, 9, 34, 23, 73, p_.config.definition_directory, "*.SY", chosen, kListChannel);
    if (chosen.empty()) {
      show_system();
      return Step::System;
    }
    changed.system = chosen;
  }
  if (!open_system(p_, changed)) {
    show_system();
    refuse(p_, "System definition not found");
    return Step::System;
  }
  // Databases of another system are looked up again as they are confirmed.
  e_ = changed;
  show_values(p_, e_);
  // The questions start again at the primary, so each database held has to be found on the new
  // system before the developer gets past it.
  slot_ = 1;
  return Step::Database;
}

Step EntryScreen::database() {
  show(Page::Entries);
  // A copy is needed because slot_ moves on below, while the checks and displays must keep to the
  // slot that was asked.
  const int slot = slot_;
  FieldResult r =
      prompt(p_, database_row(slot), database_col(slot), framework::kFieldCapsDigits, kDatabaseWidth,
             e_.databases[slot],
             slot == 1 ? "Enter the primary database of the program"
                       : "Enter a further database of the program, or leave it empty to end the list",
             "", true);
  if (r.escaped) {
    if (slot == 1) return Step::System;
    --slot_;
    return Step::Database;
  }
  std::string name = framework::trim_blanks(r.text);
  // An empty answer normally ends the list. A report must have a primary, so an empty first slot
  // brings up the list there instead.
  if (r.list || (name.empty() && slot == 1 && e_.type == kTypeReport)) {
    std::string chosen;
    framework::LISTFF(p_, 9, 40, 23, 78, chosen, kSystemChannel);
    if (chosen.empty()) {
      show_database(p_, e_, slot);
      return Step::Database;
    }
    name = chosen;
  }
  if (name.empty()) {
    // Ending the list at a slot also drops the slots after it: an empty answer at slot 3 of five
    // databases clears 3, 4 and 5. This keeps the slots without gaps. Without a primary, its kind
    // and key path descriptions go too.
    for (int n = slot; n <= kEntryDatabases; ++n) e_.databases[n].clear();
    for (int n = slot; n <= kEntryDatabases; ++n) show_database(p_, e_, n);
    if (slot == 1) {
      e_.primary_kind = 0;
      e_.key_paths = {};
    }
    path_ = 1;
    return Step::KeyPath;
  }
  // Puts the held name back over the refused one and leaves slot_ alone, so the same slot is asked
  // again.
  auto refuse_name = [&](const std::string& message) {
    show_database(p_, e_, slot);
    refuse(p_, message);
    return Step::Database;
  };
  // Only a damaged system definition lists a name the field could not take.
  if (!definitions::valid_database_name(name))
    return refuse_name("Database name " + name + " is not 1 to 10 of A to Z and 0 to 9");
  SystemDatabase found;
  if (!find_system_database(p_, name, found)) return refuse_name("Database not on system definition");
  // Later slots are compared too, so a name cannot be moved into slot 1 while slot 3 still holds
  // it.
  for (int n = 1; n <= kEntryDatabases; ++n)
    if (n != slot && e_.databases[n] == name) return refuse_name("The same database cannot be used twice");
  if (slot == 1 && found.kind == kKindExtension)
    return refuse_name("An extension file cannot be the primary database");
  // Key path descriptions belong to the primary, so another primary starts with none, while
  // confirming the same one keeps them. The comparison has to come before the new name is stored
  // in the next line.
  if (slot == 1 && name != e_.databases[1]) e_.key_paths = {};
  e_.databases[slot] = name;
  if (slot == 1) e_.primary_kind = found.kind;
  show_database(p_, e_, slot);
  // The last slot leads straight to the key paths, with no empty answer needed to end the list.
  if (slot < kEntryDatabases) {
    ++slot_;
    return Step::Database;
  }
  path_ = 1;
  return Step::KeyPath;
}

Step EntryScreen::key_path() {
  if (!has_key_paths(e_)) return Step::Confirm;
  show(Page::KeyPaths);
  const int row = kFirstPathRow + path_ - 1;
  FieldResult r = prompt(p_, row, kPathCol, framework::kFieldText, kPathField, e_.key_paths[path_],
                         "Enter a description of key path " + std::to_string(path_) + ", or leave it empty",
                         "", false, true);
  if (r.escaped) {
    if (path_ > 1) {
      --path_;
      return Step::KeyPath;
    }
    // Going back from the first path lands on the last filled slot: with three databases, slot 3.
    slot_ = std::max(1, database_count(e_));
    return Step::Database;
  }
  e_.key_paths[path_] = framework::trim_blanks(r.text);
  framework::display_field(p_, row, kPathCol, framework::kFieldText, kPathField, e_.key_paths[path_]);
  // The form exit key ends the page early, and descriptions of later paths stay as they were.
  // path_ is left where it stands, so an escape at the confirmation returns to the same path.
  if (r.form_exit || path_ == kKeyPaths) return Step::Confirm;
  ++path_;
  return Step::KeyPath;
}

std::optional<Step> EntryScreen::confirm() {
  if (e_.type == kTypeReport && e_.databases[1].empty()) {
    show(Page::Entries);
    refuse(p_, "A report program needs a primary database");
    slot_ = 1;
    return Step::Database;
  }
  std::optional<char> reply = framework::ask_choice(p_, "Are your entries correct", "YYN", true);
  if (!reply) {
    // Back to the last question.
    if (has_key_paths(e_)) return Step::KeyPath;
    // Returns to the slot where the list was ended: slot 3 with two databases, slot 1 with none.
    // With all ten filled, 11 is cut back to 10.
    slot_ = std::min(kEntryDatabases, database_count(e_) + 1);
    return Step::Database;
  }
  // Goes to the description rather than the name, since a return to the name would give up the
  // lock.
  if (*reply == 'N') return Step::Description;
  show(Page::Entries);
  return std::nullopt;
}

// A report program goes on to VOLTRA3 with the program definition on
// channel 1 and its system on channel 2.
[[noreturn]] void start_report_stage(Program& p, const ProgramEntry& e) {
  // The list channel is closed before the open channels are collected, so that VOLTRA3 receives
  // just the ones it expects. The lock is passed on last before the hand-over, so the definition
  // stays covered while this program still works with it.
  close_channel(p, kListChannel);
  p.files.close_all();
  p.chain.channels = p.machine.engine.open_channels();
  pass_program_definition_lock(p);
  hand_over(p, report_stage_values(e), kReportStage);
}

// Leaves for the main menu with `message` waiting for it (timed).
[[noreturn]] void to_main_menu(Program& p, const std::string& message) {
  // Stale stage values would otherwise be read as an answer from VOLTRA3 the next time the entry
  // stage runs.
  p.chain.stage_values.clear();
  p.messages.line1.clear();
  p.messages.line2 = message;
  p.messages.timed = !message.empty();
  framework::exit_path(p);
}

}  // namespace

void run_entry_stage(Program& p) {
  // The values are parsed before they are cleared. Clearing them makes the hand-back count once,
  // whichever way this stage is left.
  const StageValues handed = parse_stage_values(p.chain.stage_values);
  const bool has_values = !p.chain.stage_values.empty();
  p.chain.stage_values.clear();
  // Channels handed back by VOLTRA3 are read again from the files.
  p.close_all_files();

  if (has_values && handed.stage_code == kLeaveComplete)
    to_main_menu(p, "Program definition " + handed.program + " complete");

  // The program definition is this program's from its name until the flow
  // is back at the name or hands it on to VOLTRA3, which takes it again.
  DefinitionHold hold{p};
  ProgramEntry e;
  Step step = Step::Name;
  bool locked = false;
  // The handed name is checked before it becomes part of a file name. The definition is then read
  // afresh under the lock, and the questions resume at the description. If the lock or the load
  // fails, the flow falls back to an empty page at the name.
  if (has_values && handed.stage_code == kLeaveBack && definitions::valid_name(handed.program)) {
    bool exists = false;
    locked = !lock_program_definition(p, handed.program);
    if (!locked && load_program_entry(p, handed.program, e, exists)) step = Step::Description;
    else e = ProgramEntry{};
  }
  EntryScreen screen(p, e);
  screen.begin();
  // Shown after begin(), so that drawing the page does not cover the refusal.
  if (locked) refuse(p, kProgramLocked);
  for (;;) {
    if (!screen.ask(step)) {
      p.chain.stage_values.clear();
      framework::exit_path(p);
    }
    // A refusal of the save stands on the entry page while the name is asked again.
    step = Step::Name;
    // After a failed save the entries stay held and the page is not redrawn, so the name question
    // offers the same program again.
    if (!save_program_entry(p, e)) continue;
    // The system is opened again, so that channel 2 is on it when the open channels are collected
    // for VOLTRA3.
    if (e.type == kTypeReport && open_system(p, e)) start_report_stage(p, e);
    p.close_all_files();
    framework::show_message(p, "Program definition " + e.name + " saved",
                            "The stages of a " + type_text(e.type) + " program are outside this system",
                            true);
    e = ProgramEntry{};
    screen.begin();
  }
}

void entry_stage_after_exit(Program& p) {
  p.chain.stage_values.clear();
  // Speaks up only when VOLTRA3 was the program that failed to start. The save comes before that
  // hand-over, so the second line holds. The failure is reset once reported, so it is not
  // announced a second time.
  if (p.failed_start.error != 0 && p.failed_start.program == kReportStage) {
    p.messages.line1 = p.failed_start.program +
                       " cannot be started: " + std::generic_category().message(p.failed_start.error);
    p.messages.line2 = "The program definition has been saved";
    p.messages.timed = true;
    p.failed_start = {};
  }
  framework::main_menu(p);
}

}  // namespace progdef
