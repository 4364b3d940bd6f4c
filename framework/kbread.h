// The key reader KBREAD: waits for a key with an optional running clock and
// intercepts the interrupt key and the execute-command-processor key with
// their confirmation dialogs. KBFLUSH empties the keyboard buffer.
#pragma once

#include <functional>
#include <string>

#include "framework/screen.h"
#include "platform/machine.h"

namespace framework {

class KeyReader {
 public:
  // `close_all` closes every file and keyed channel before the interrupt key
  // ends the program.
  KeyReader(platform::Machine& machine, Screen& screen, std::function<void()> close_all);

  // Returns the first key not consumed by a dialog. Clock row > 0 sets the
  // clock position and runs the clock once a second while waiting (not drawn
  // at once, stopped by a dialog); row 0 runs no clock. Only an extended key
  // whose scan code is the interrupt or execute code opens a dialog. A
  // confirmed interrupt closes everything and raises ProgramEnd to the system.
  void KBREAD(std::string& key, int clock_row, int clock_col, const std::string& interrupt_code,
              const std::string& execute_code);
  void KBFLUSH();
  // One key, waiting, with no clock and no dialogs.
  std::string read_raw();

 private:
  // Waits for a key, redrawing the clock at every whole second.
  std::string wait_with_clock();
  void draw_clock();
  // Saves the screen in slot 2, shows the first `lines` lines of `block`,
  // empties the keyboard and returns the one key that answers the dialog.
  std::string open_dialog(int block, int lines);
  void interrupt_dialog(const std::string& interrupt_code);
  void execute_dialog(const std::string& execute_code);

  platform::Machine& machine_;
  Screen& screen_;
  std::function<void()> close_all_;
  int clock_row_ = 0, clock_col_ = 0;
};

}  // namespace framework
