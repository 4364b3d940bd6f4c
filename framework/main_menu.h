// The main menu of the family: the eleven options, the menu screen, the menu
// loop and what choosing an option does (start another program in place of
// the running one, restart the running one, or leave the family through the
// command file "QUORVA1.BAT"). It never returns: it ends the run by ProgramEnd.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace framework {

struct Program;

struct MenuOption {
  std::string_view text;     // the option letter is its first character
  std::string_view program;  // empty for End Session
  int row, col;
};

// The batch progress work file of the generator, deleted when the menu is
// prepared and when the generator ends.
inline constexpr std::string_view kBatchProgressFile = "bmf.$$$";

inline constexpr int kMenuOptionCount = 11;
inline constexpr int kEndSessionOption = 11;

// The options in menu order (option n is element n - 1).
const std::array<MenuOption, kMenuOptionCount>& menu_options();

// The line written on row 3: the product banner, "- ", the installation title
// and a blank.
std::string menu_title_line(std::string_view installation_title);

// Deletes "QUORVA1.BAT" and "bmf.$$$", sets the chain indicator to 1 and draws
// the menu screen.
void prepare_main_menu(Program& p);

// Shows option `option` (1-11) as the menu bar (reverse colours) or plain.
void show_menu_option(Program& p, int option, bool highlighted);

// Runs the menu loop from `current` until a key chooses an option; returns it
// (1-11) and leaves `current` on the last option shown.
int read_menu_choice(Program& p, int& current);

// Carries out a chosen option. Raises ProgramEnd (end, restart, replace) or,
// for an option whose program is not on the disk, shows "Selection not found
// on current QUORVA disk" and returns. A failed write of "QUORVA1.BAT" raises
// RuntimeError.
void choose_menu_option(Program& p, int option);

// The timed message for a program that was found but could not be started
// (`error` is the error number of the failure): "Selection cannot be
// started: " and the system's text for the error; for ENOENT (gone since it
// was found) the message of a program not on the disk.
std::string failed_start_message(int error);

// Writes "QUORVA1.BAT" with the line "QUORVA3": RuntimeError on failure.
void write_end_session_file();

// The main menu: prepare, then loop until an option ends the run. Entered at
// the end of the exit path of a program whose ProgramTraits::after_exit it
// is, after every file is closed.
// A message left waiting in the message area (the texts set, not shown) is
// shown once the menu is drawn. When Program::failed_start names a program,
// the bar starts on its option and the menu then shows failed_start_message.
[[noreturn]] void main_menu(Program& p);

}  // namespace framework
