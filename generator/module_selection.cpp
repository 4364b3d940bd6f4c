// The manual module selection window over a batch mode file.
#include "generator/module_selection.h"

#include <vector>

#include "framework/field_editor.h"
#include "framework/messages.h"
#include "framework/program.h"
#include "generator/batch_file.h"
#include "generator/list_cursor.h"
#include "generator/list_screen.h"
#include "platform/dos_files.h"

namespace generator {

namespace {

using framework::Program;

// Shows the modules of a batch mode file in a window over the saved screen and lets the user
// switch the process flag of each. read fills modules_ once; the loop in run then redraws, reads a
// key and changes only modules_ and cursor_. Enter writes the list back through rewrite and Esc
// drops the changes; both restore the screen and return the first module's flag. The last two
// functions mark and recognise an unfinished source file by its time stamp.
constexpr int kSlot = 1;
constexpr int kTop = 12, kLeft = 41, kBottom = 23, kRight = 64;
constexpr int kHeadingRow = 13, kHeadingCol = 42;
constexpr const char* kHeading = " MODULE      PROCESS? ";
constexpr int kFirstRow = 14, kWindowRows = 9;
// PgDn from top 1 goes to 7 and keeps entries 7 to 9 in view; PgUp from 8 goes to 1 and keeps 8
// and 9.
constexpr int kPageBack = 7, kPageForward = 6;
constexpr int kCursorCol = 42, kNameCol = 43, kNameWidth = 8, kFlagCol = 58;

class Selection {
 public:
  Selection(Program& p, const std::string& batch) : p_(p), batch_(batch) {}
  std::string run();

 private:
  void read();
  void draw_line(int line);
  void draw_window();
  void prompt();
  std::string read_key();
  std::string rewrite();
  std::string restore_and_return(const std::string& flag) {
    p_.screen.SCRREST(kSlot);
    return flag;
  }

  Program& p_;
  const std::string& batch_;
  std::string file_name_;
  std::vector<BatchModule> modules_;
  std::string fault_;             // why the file was not read to its end; empty when it was
  std::string first_flag_ = "Y";  // the first module's flag as the file holds it
  ListCursor cursor_{kWindowRows, kPageBack, kPageForward};
};

void Selection::read() {
  file_name_ = batch_file_name(p_.config.definition_directory, batch_);
  // The module count limit of a dialect is the driver's concern: read them all.
  BatchFile f = read_batch_file(file_name_, Dialect::F);
  modules_ = f.modules;
  if (f.fault == BatchFault::Unreadable || f.fault == BatchFault::BadLine || f.fault == BatchFault::BadName)
    fault_ = batch_fault_message(f);
  // A fault found by the reader keeps its own message; either one makes rewrite refuse.
  if (static_cast<int>(modules_.size()) > kMaxSelectedModules) {
    modules_.resize(kMaxSelectedModules);
    if (fault_.empty())
      fault_ = "Batch mode file holds more than " + std::to_string(kMaxSelectedModules) + " modules";
  }
  // Taken before any key can switch a flag, so Esc and a refused rewrite return the value as read;
  // an empty list leaves the "Y".
  if (!modules_.empty()) first_flag_ = modules_.front().process;
}

void Selection::draw_line(int line) {
  const int row = kFirstRow + line - 1;
  p_.screen.COLNORMAL();
  // Blanked before the test for the list's end, so a line past the last module shows nothing old.
  p_.screen.SCROLLWIN(row, kLeft + 1, row, kRight - 1, 0, 1);
  const int entry = cursor_.top + line - 1;
  if (entry > static_cast<int>(modules_.size())) return;
  const BatchModule& m = modules_[entry - 1];
  framework::display_field(p_, row, kNameCol, framework::kFieldCapsDigits, kNameWidth, m.name);
  framework::display_field(p_, row, kFlagCol, framework::kFieldCapsDigits, 1, m.process);
}

void Selection::draw_window() {
  for (int line = 1; line <= kWindowRows; ++line) draw_line(line);
}

void Selection::prompt() {
  write_list_prompts(p_, kMoveCursorPrompt,
                     "Use " + kRightSymbol + " to alter process flag setting,   " + kReturnSymbol +
                         " or ESC to end manual selection");
}

std::string Selection::read_key() { return read_list_key(p_, kFirstRow + cursor_.line - 1, kCursorCol); }

// The file in version 2.0 form, only when every line of it is in the window:
// a rewrite of part of the file would lose the modules after it.
std::string Selection::rewrite() {
  if (!fault_.empty()) {
    // The window is taken away first, so that the message appears over the restored screen.
    p_.screen.SCRREST(kSlot);
    framework::show_message(p_, "Batch mode file not changed", fault_);
    return first_flag_;
  }
  int error = 0;
  if (!platform::write_whole_file(file_name_, encode_batch_file(modules_), &error)) {
    p_.screen.SCRREST(kSlot);
    framework::show_message(p_, "Batch mode file not changed", "Batch mode file cannot be written");
    return first_flag_;
  }
  return restore_and_return(modules_.empty() ? std::string("Y") : modules_.front().process);
}

std::string Selection::run() {
  p_.screen.SCRSAVE(kSlot);
  p_.screen.COLNORMAL();
  p_.screen.SCROLLWIN(kTop, kLeft, kBottom, kRight, 0, 1);
  p_.screen.DRAWBOX(kTop, kLeft, kBottom, kRight);
  p_.screen.COLREVERSE();
  p_.screen.locate(kHeadingRow, kHeadingCol);
  p_.screen.PRT(kHeading);
  p_.screen.COLNORMAL();
  read();
  for (;;) {
    const int count = static_cast<int>(modules_.size());
    draw_window();
    prompt();
    const ListKey k = list_key(p_.keys, read_key());
    switch (k) {
      case ListKey::Enter:
        return rewrite();
      case ListKey::Leave:
        return restore_and_return(first_flag_);
      case ListKey::Refused:
        p_.machine.sound.beep();
        break;
      case ListKey::Right:
        if (count > 0) {
          std::string& flag = modules_[cursor_.current() - 1].process;
          flag = flag == "N" ? "Y" : "N";
          draw_line(cursor_.line);
          cursor_.down(count);
        }
        break;
      default:
        // Delete and None pass through move without effect; the next pass only redraws the window
        // and the prompts that the key read cleared.
        cursor_.move(k, count);
        break;
    }
  }
}

}  // namespace

std::string select_modules(Program& p, const std::string& batch) { return Selection(p, batch).run(); }

bool write_unfinished_source(const std::string& file, std::string_view bytes, int* error) {
  return platform::write_whole_file_dated(file, bytes, platform::earliest_stamp_seconds(), error);
}

// False when there is no time at all; a stamp below the earliest one counts as unfinished too.
bool unfinished_source(const std::optional<std::int64_t>& seconds) {
  return seconds && *seconds <= platform::earliest_stamp_seconds();
}

}  // namespace generator
