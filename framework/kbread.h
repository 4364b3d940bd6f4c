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
  // clock position; the clock runs once a second while waiting. A confirmed
  // interrupt ends the program (raises ProgramEnd to the system).
  void KBREAD(std::string& key, int clock_row, int clock_col,
              const std::string& interrupt_code, const std::string& execute_code);
  void KBFLUSH();
  // One key, waiting, with no clock and no dialogs.
  std::string read_raw();

 private:
  platform::Machine& machine_;
  Screen& screen_;
  std::function<void()> close_all_;
  int clock_row_ = 0, clock_col_ = 0;
};

}  // namespace framework
