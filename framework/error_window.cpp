// The run-time error window: its layout, the error texts and the toggle loop.
#include "framework/error_window.h"

#include <utility>

#include "framework/basic_str.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"

namespace framework {
namespace {

// Filled once per call and then only read, so the original screen can be restored on every toggle.
constexpr int kErrorScreenSlot = 1;  // the screen as the error found it
constexpr int kWindowSlot = 2;       // the window while the other is shown
constexpr int kTop = 6, kLeft = 2, kBottom = 20, kRight = 79;
constexpr int kFrameAttribute = 7;
constexpr int kDoubleLines = 1;

// The search runs from the top and takes the first match, so the order does not affect the result.
// Numbers left out, such as 8 or 12, get the fallback text.
constexpr std::pair<int, const char*> kDescriptions[] = {
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {39, "CASE ELSE expected"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement sctive"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

void print_at(Screen& screen, int row, int col, const std::string& text) {
  screen.locate(row, col);
  screen.PRT(text);
}

// Draws straight over the current screen, so the caller must have saved it first. The frame takes
// rows 6 and 20 and columns 2 and 79, which leaves rows 7-19 and columns 3-78 for text.
void draw_window(Screen& screen, double location, int error_number, const std::string& program) {
  screen.SCROLLWIN(kTop, kLeft, kBottom, kRight, 0, 1);
  screen.BOXLINE(kTop, kLeft, kBottom, kRight, kFrameAttribute, kDoubleLines);
  screen.COLREVERSE();
  print_at(screen, 7, 3, " A Run-Time Error Has Occurred in QUORVA ");
  screen.COLNORMAL();
  print_at(screen, 9, 3, " The error is in line" + basic_str(location) + " of program " + program);
  print_at(screen, 10, 3, " Error Description:");
  print_at(screen, 11, 6, error_description(error_number));
  print_at(screen, 17, 3, " Press SPACE BAR to toggle between this screen and the original screen");
  print_at(screen, 18, 3, " Press any other key to terminate QUORVA");
}

bool ends_the_program(int error_number) {
  return error_number == kOutOfMemory || error_number == kOutOfStringSpace;
}

}  // namespace

const char* error_description(int error_number) {
  // The result points to a string literal, so it stays valid and the caller must not free it.
  for (const auto& [number, text] : kDescriptions)
    if (number == error_number) return text;
  return "Unprintable error";
}

void ERROR(Screen& screen, KeyReader& reader, platform::Machine& machine, double location, int error_number,
           const std::string& program, const std::function<void()>& close_all) {
  // Must come before draw_window, or the toggle would show the window instead of the screen it
  // covers.
  screen.SCRSAVE(kErrorScreenSlot);
  draw_window(screen, location, error_number, program);
  // Runs before the wait for a key, so files do not stay open while the window is up. The test is
  // needed because calling an empty std::function throws.
  if (close_all) close_all();
  // Without this, a key typed before the error could dismiss the window unread.
  reader.KBFLUSH();

  for (;;) {
    const std::string key = reader.read_raw();  // a whole key: no scan code left behind
    if (key != " ") break;
    // Each round saves the window again before the original screen replaces it.
    screen.SCRSAVE(kWindowSlot);
    screen.SCRREST(kErrorScreenSlot);
    // The key's value is dropped: here even a key other than space only brings the window back.
    reader.read_raw();
    screen.SCRREST(kWindowSlot);
  }

  // The loop ends with the window still displayed, so a caller that gets control back finds it on
  // the screen.
  if (!ends_the_program(error_number)) return;
  // Out of memory: the launcher ends the session on this line. The program
  // ends whether or not the file could be written.
  platform::write_whole_file("QUORVA1.BAT", "QUORVA3\r\n");
  screen.locate(24, 1);
  throw ProgramEnd{ProgramEnd::Kind::ToSystem, {}, kFailureStatus};
}

}  // namespace framework
