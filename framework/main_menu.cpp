// The main menu: its screen, the menu bar loop over the key table's roles,
// and the three ways out (another program in place of this one, this program
// from its start-up again, or the end of the session). Starting a program is
// left to the frame's run loop: the menu only says which by ProgramEnd.
#include "framework/main_menu.h"
#include "framework/frame.h"

#include <cerrno>
#include <system_error>

#include "framework/dates.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"
#include "platform/program_replacement.h"

namespace framework {
namespace {

constexpr std::string_view kEndSessionFile = "QUORVA1.BAT";
constexpr std::string_view kEndSessionLine = "QUORVA3\r\n";
constexpr std::string_view kProductBanner =
    " QUORVA\xFA"
    "DB ";
constexpr std::string_view kProgramLoading = "Program loading";
constexpr std::string_view kNotOnDisk = "Selection not found on current QUORVA disk";
constexpr std::string_view kCannotStart = "Selection cannot be started: ";

constexpr double kEndSessionLocation = 1710;  // where a failed write is reported
constexpr int kClockRow = 2, kClockCol = 72;
constexpr int kBarWidth = 34;  // the menu bar: a blank and the option text

// The double box around the options and its divider.
constexpr int kBoxTop = 6, kBoxLeft = 5, kBoxBottom = 16, kBoxRight = 75, kDividerCol = 40;
constexpr char kDividerTop = '\xCB', kDividerMiddle = '\xBA', kDividerBottom = '\xCA';

constexpr std::array<MenuOption, kMenuOptionCount> kOptions = {{
    {"A. System Configuration", "VELDA", 7, 7},
    {"B. System-Database-Field Def.", "VORSTA", 9, 7},
    {"C. Screen Definition", "VANTEL", 11, 7},
    {"D. Screen Processing", "VIRMOS", 12, 7},
    {"E. Report Definition", "VESKAR", 14, 7},
    {"F. Report Processing", "VULDEN", 15, 7},
    {"G. Program Definition", "VOLTRA", 7, 42},
    {"H. Generate/Compile a Program", "VANDOR", 8, 42},
    {"I. Create Database Structure", "VISTEM", 10, 42},
    {"J. Statement Library", "VOKRANE", 12, 42},
    {"X. End Session", "", 14, 42},
}};

// An extended key reduced to its second character, compared with an item.
void print_at(Screen& s, int row, int col, std::string_view text) {
  s.locate(row, col);
  s.PRT(text);
}

[[noreturn]] void end_session(Program& p) {
  Screen& s = p.screen;
  s.foreground = 7;
  s.background = 0;
  s.COLNORMAL();
  s.clear_screen();
  s.locate(1, 1);
  s.show_cursor(true);
  write_end_session_file();
  p.close_all_files();
  throw ProgramEnd{ProgramEnd::Kind::ToSystem, {}};
}

}  // namespace

const std::array<MenuOption, kMenuOptionCount>& menu_options() { return kOptions; }

std::string menu_title_line(std::string_view installation_title) {
  std::string line(kProductBanner);
  line += "- ";
  line += installation_title;
  line += ' ';
  return line;
}

void write_end_session_file() {
  int error = 0;
  if (!platform::write_whole_file(kEndSessionFile, kEndSessionLine, &error))
    raise_file_error(error, kEndSessionFile, kEndSessionLocation);
}

void prepare_main_menu(Program& p) {
  platform::delete_file(kEndSessionFile);
  platform::delete_file(kBatchProgressFile);
  p.chain.chain_indicator = 1;

  Screen& s = p.screen;
  s.COLNORMAL();
  s.clear_screen();
  print_at(s, 1, 1, "   Date" + std::string(66, ' ') + "Time");
  print_at(s, 2, 2, p.config.date_text);
  print_at(s, kClockRow, kClockCol, time_text(p.machine.clock.time_of_day()));

  std::string title = menu_title_line(p.config.installation_title);
  if (title.size() > 80) title.resize(80);
  int col = (80 - static_cast<int>(title.size())) / 2;
  s.COLBRIGHT();
  print_at(s, 3, col < 1 ? 1 : col, title);
  s.COLNORMAL();

  for (const MenuOption& o : kOptions) print_at(s, o.row, o.col, o.text);

  s.BOXLINE(kBoxTop, kBoxLeft, kBoxBottom, kBoxRight, s.attribute, 1);
  print_at(s, kBoxTop, kDividerCol, std::string(1, kDividerTop));
  for (int row = kBoxTop + 1; row < kBoxBottom; ++row)
    print_at(s, row, kDividerCol, std::string(1, kDividerMiddle));
  print_at(s, kBoxBottom, kDividerCol, std::string(1, kDividerBottom));
}

void show_menu_option(Program& p, int option, bool highlighted) {
  const MenuOption& o = kOptions.at(option - 1);
  std::string bar(1, ' ');
  bar += o.text;
  bar.resize(kBarWidth, ' ');
  Screen& s = p.screen;
  if (highlighted) s.COLREVERSE();
  else s.COLNORMAL();
  print_at(s, o.row, o.col - 1, bar);
  s.COLNORMAL();
}

int read_menu_choice(Program& p, int& current) {
  const KeyTable& keys = p.keys;
  for (;;) {
    if (current < 1) current = kMenuOptionCount;
    if (current > kMenuOptionCount) current = 1;
    show_menu_option(p, current, true);
    p.screen.show_cursor(false);

    std::string key;
    p.reader.KBREAD(key, kClockRow, kClockCol, keys.item(kInterruptKey), keys.item(kExecuteKey));
    show_menu_option(p, current, false);

    if (key.size() == 1) {
      const char letter = upper_case(key[0]);
      for (int i = 0; i < kMenuOptionCount; ++i) {
        if (kOptions[i].text.front() == letter) return current = i + 1;
      }
      if (key == keys.item(kReturn)) return current;
      if (key == keys.item(kEscape)) return current = kEndSessionOption;
    } else if (key.size() == 2 && key[0] == '\0') {
      // Extended keys only ever move the bar; they are never letters.
      const char reduced = key[1];
      if (keys.is_code(reduced, kDown)) ++current;
      else if (keys.is_code(reduced, kUp)) --current;
      else if (keys.is_code(reduced, kHome) || keys.is_code(reduced, kHome2)) current = 1;
      else if (keys.is_code(reduced, kEnd) || keys.is_code(reduced, kEnd2)) current = kEndSessionOption;
    }
  }
}

void choose_menu_option(Program& p, int option) {
  const MenuOption& o = kOptions.at(option - 1);
  if (option == kEndSessionOption) end_session(p);
  if (o.program == p.identity) throw ProgramEnd{ProgramEnd::Kind::Restart, {}};
  if (platform::find_program(o.program)) {
    show_menu_option(p, option, true);
    show_message(p, "", std::string(kProgramLoading), false, true);
    throw ProgramEnd{ProgramEnd::Kind::Replace, std::string(o.program)};
  }
  show_message(p, "", std::string(kNotOnDisk), true, false);
}

std::string failed_start_message(int error) {
  if (error == ENOENT) return std::string(kNotOnDisk);
  return std::string(kCannotStart) + std::generic_category().message(error);
}

void main_menu(Program& p) {
  prepare_main_menu(p);
  // Why the program could not go on, left waiting when it ended: the menu
  // screen has just replaced its screen.
  if (!p.messages.line1.empty() || !p.messages.line2.empty()) show_message(p);
  int current = 1;
  if (p.failed_start.error != 0) {
    for (int i = 0; i < kMenuOptionCount; ++i)
      if (kOptions[i].program == p.failed_start.program) current = i + 1;
    show_message(p, "", failed_start_message(p.failed_start.error), true, false);
    p.failed_start = {};
  }
  for (;;) choose_menu_option(p, read_menu_choice(p, current));
}

}  // namespace framework
