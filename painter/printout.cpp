// The report definition print-out: page headings, the layout with its field
// pictures turned into plain letters, and the table of placed fields with
// their definitions and positions, on the printer or on the screen. It reads
// the report and its field records and changes nothing; the caller puts its
// own screen back afterwards.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "framework/dates.h"
#include "framework/messages.h"
#include "framework/questions.h"
#include "framework/run_error.h"
#include "painter/editor.h"
#include "painter/report_files.h"
#include "platform/machine.h"

namespace painter {

namespace {

constexpr int kScreenWidth = 80;
constexpr int kScreenPageLines = 22;
constexpr int kLastPrintRow = 23;        // rows 24 and 25 stay free for the questions
constexpr int kWideLayout = 132;         // from this width on a layout needs the wide setting
constexpr double kSetupLocation = 2510;  // run-time error locations of the print-out
constexpr double kPrintLocation = 2520;
constexpr std::size_t kDateTextLength = 8;
constexpr std::size_t kTimeLength = 5;

// The BASIC device errors of a printer.
enum DeviceError : int {
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kDeviceIoError = 57,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
};
constexpr std::array<int, 6> kSetupRetryErrors = {kDeviceTimeout, kDeviceFault,  kOutOfPaper,
                                                  kDeviceIoError, kDiskNotReady, kDiskMediaError};

// The BASIC error a printer result stands for.
int device_error(platform::PrinterResult result) {
  using platform::PrinterResult;
  switch (result) {
    case PrinterResult::Ok:
      return 0;
    case PrinterResult::NotStarted:
      return kDeviceTimeout;  // nothing answers
    case PrinterResult::Stopped:
      return kDeviceFault;  // it stopped taking lines
    case PrinterResult::CommandFailed:
      return kDeviceIoError;  // it reported a failure
    case PrinterResult::FileNotOpened:
      return kDiskNotReady;
    case PrinterResult::WriteFailed:
      return kDiskMediaError;
    case PrinterResult::NotOpen:
      break;
  }
  return kDeviceIoError;
}

bool retry_offered(int error) {
  return std::find(kSetupRetryErrors.begin(), kSetupRetryErrors.end(), error) != kSetupRetryErrors.end();
}

// Blank counts never go below 0.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// BASIC INT of a / b (rounds towards minus infinity).
int int_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Cut or padded with blanks to exactly `width`.
std::string fixed(const std::string& text, int width) {
  std::string s = text.substr(0, static_cast<std::size_t>(width));
  return s + blanks(width - static_cast<int>(s.size()));
}

std::string right_aligned(int n, int width) {
  std::string digits = std::to_string(n);
  return blanks(width - static_cast<int>(digits.size())) + digits;
}

// Field Name, From File, Description, Type, Wid, Dcp, R.Just, Array, Total?, Line, Column.
const std::string kFieldTitles =
    std::string("Field Name  From File  Description               Type Wid Dcp ") +
    "R.Just  Array              Total?  Line Column";

// The 106-character line of one placed field.
std::string field_line(const FieldRecord& f, const Placement& at) {
  const bool numeric = f.type == "NU", memo = f.type == "MO";
  std::string s;
  s += fixed(f.name, 12);
  s += fixed(f.file, 11);
  s += fixed(f.description, 27);
  s += fixed(f.type, 4);
  s += right_aligned(f.width, 3);
  s += memo ? "/" : " ";
  s += numeric ? right_aligned(f.decimals, 3) + " " : memo ? fixed(std::to_string(f.decimals), 4) : blanks(4);
  s += blanks(2);
  const char justify = numeric ? 'Y' : f.right_justify;
  s += justify;
  s += justify == 'Y' ? fixed("/" + std::string(1, f.fill), 5) : blanks(5);
  s += f.array;
  if (f.array == 'Y') s += fixed(f.element > 0 ? " (" + std::to_string(f.element) + ")" : f.index_name, 18);
  else s += blanks(18);
  s += f.total;
  s += f.total_element > 0 ? fixed(" (" + std::to_string(f.total_element) + ")", 6) : blanks(6);
  s += right_aligned(at.line - 1, 4);
  s += right_aligned(at.column - 1, 6);
  return s;
}

class PrintOut {
 public:
  PrintOut(framework::Program& p, const Report& r, bool printer)
      : p_(p), r_(r), printer_(printer), device_(p.machine.printer) {
    if (!printer_) {
      width_ = kScreenWidth;
      page_lines_ = kScreenPageLines;
    }
  }
  // A print that a run-time error left open is ended on the way out.
  ~PrintOut() { end_print(); }
  PrintOut(const PrintOut&) = delete;
  PrintOut& operator=(const PrintOut&) = delete;

  void run() {
    if (printer_ && !set_up()) return;
    if (layout_part() && field_part()) end_lines();
    finish();
  }

 private:
  // Printer set-up with the Retry/Abandon question; false ends the print.
  bool set_up() {
    for (;;) {
      const std::string setup = choose_setting();
      platform::PrinterResult result = device_.open();
      if (result == platform::PrinterResult::Ok) {
        printing_ = true;
        result = device_.write_line(setup);
      }
      if (result == platform::PrinterResult::Ok) break;
      end_print();
      const int error = device_error(result);
      if (!retry_offered(error)) throw framework::RuntimeError{error, kSetupLocation};
      framework::show_message(p_, "", "Printer error");
      std::optional<char> reply = framework::ask_choice(p_, "Retry or Abandon print", "RRA", true);
      if (!reply || *reply == 'A') return false;
    }
    // Lines are never wrapped by the printer: each print line goes out whole.
    if (!framework::ask_choice(p_, "Align stationery. Press 'return' to continue", "  ", true)) {
      end_print();
      return false;
    }
    framework::show_message(
        p_, "", "Print in progress. Press " + p_.keys.control_key_name + " & I to interrupt print", false,
        true);
    return true;
  }

  // The printer setting for this layout: sets the print width and page
  // length and returns the setup string.
  std::string choose_setting() {
    const framework::Config& c = p_.config;
    const bool condensed =
        c.condensed_width != 0 && (c.normal_width < kWideLayout || c.normal_width < r_.width);
    width_ = condensed ? c.condensed_width : c.normal_width;
    if (r_.width > kWideLayout - 1 && r_.width < width_) width_ = r_.width;
    if (width_ > kWideLayout && r_.width < kWideLayout) width_ = kWideLayout;
    width_ = std::max(width_, 1);
    page_lines_ = c.print_lines;
    return condensed ? c.condensed_setup : c.normal_setup;
  }

  bool layout_part() {
    heading();
    if (printer_) ruler();
    const int last = std::clamp(r_.last_line, 0, kLayoutLines);
    const int needs = (r_.width + width_ - 1) / width_;
    for (int n = 1; n <= last; ++n) {
      if (page_lines_ - needs < used_) {
        if (printer_) {
          if (interrupted()) return false;
          heading();
          ruler();
        } else {
          if (!next_page()) return false;
          heading();
        }
      }
      if (printer_ && interrupted()) return false;
      print_line(printable(r_.lines[n]));
    }
    return true;
  }

  bool field_part() {
    if (!printer_ && !next_page()) return false;
    heading();
    if (!printer_) emit("");
    field_heading();
    for (int k = 1; k <= kMaxFields; ++k) {
      const Placement& at = r_.placements[k];
      if (!at.used()) continue;
      const FieldRecord f = read_field_record(p_, at.record);
      if (page_lines_ - 2 < used_) {
        if (!printer_ && !next_page()) return false;
        heading();
        field_heading();
      }
      print_line(field_line(f, at));
      if (printer_ && interrupted()) return false;
    }
    return true;
  }

  void end_lines() {
    if (!printer_ && page_lines_ - 3 < used_) {
      if (!next_page()) return;
      heading();
      field_heading();
    }
    print_line("");
    print_line("**End of report " + r_.name);
  }

  // What every way through the print ends with.
  void finish() {
    if (printer_) {
      check(device_.form_feed());
      check(end_print());
      p_.screen.COLNORMAL();
      p_.screen.SCROLLWIN(24, 1, 24, platform::kScreenCols, 0, 1);
    } else {
      framework::ask_choice(p_, "Press 'return' to continue", "  ", true);
    }
  }

  void heading() {
    if (printer_) {
      if (page_ > 0)
        for (int n = used_ + 1; n <= p_.config.form_length; ++n) emit("");
    } else {
      p_.screen.COLNORMAL();
      p_.screen.clear_screen();
      framework::free_message_rows(p_.messages);
      p_.screen.locate(1, 1);
    }
    ++page_;
    used_ = 0;
    const std::string& title = p_.config.installation_title;
    const int title_length = static_cast<int>(title.size());
    const int left = int_div(width_ - title_length, 2);
    const std::string time = framework::time_text(p_.machine.clock.time_of_day()).substr(0, kTimeLength);
    print_line("Date:" + fixed(p_.config.date_text, kDateTextLength) + blanks(left - 13) + title +
               blanks(width_ - title_length - left - 5) + "Page");
    print_line("Time:" + time + blanks(width_ - 14) + right_aligned(page_, 3));
    print_line(blanks(int_div(width_ - 22, 2)) + "REPORT DEFINITION PRINT");
    print_line("");
    print_line("System: " + r_.system + " " + r_.system_description);
    print_line("Report: " + r_.name + " " + r_.description);
    print_line("");
  }

  void ruler() {
    std::string digits;
    while (static_cast<int>(digits.size()) < width_) digits += "1234567890";
    print_line(std::string(width_, '-'));
    print_line(digits.substr(0, width_));
    print_line(std::string(width_, '-'));
  }

  void field_heading() {
    print_line(blanks(int_div(width_ - 16, 2)) + "FIELD DEFINITIONS");
    print_line(std::string(width_, '-'));
    print_line(kFieldTitles);
    print_line(std::string(width_, '-'));
  }

  // A layout line with the field-picture characters as letters.
  std::string printable(std::string line) const {
    const std::pair<int, char> letters[] = {
        {kFieldContinue, '+'}, {kFieldStart, 'F'}, {kPrintDash, '-'}, {kDecimalPoint, '.'}};
    for (char& c : line) {
      for (auto [item, letter] : letters) {
        const std::string& marker = p_.key_definitions.item(item);
        if (!marker.empty() && c == marker[0]) {
          c = letter;
          break;
        }
      }
    }
    return line;
  }

  // One print line: pieces of the print width, each counting one line.
  void print_line(const std::string& text) {
    const std::size_t w = static_cast<std::size_t>(width_);
    if (text.size() <= w) {
      emit(text);
      ++used_;
      return;
    }
    for (std::size_t at = 0; at < text.size(); at += w) {
      emit(text.substr(at, w));
      ++used_;
    }
  }

  // One piece to the device, not counted.
  void emit(std::string piece) {
    std::replace(piece.begin(), piece.end(), '\0', ' ');
    if (printer_) {
      check(device_.write_line(piece));
      return;
    }
    // Written at the cursor; a piece that did not end on the last column is
    // followed by a line feed. Below the last print row the rows scroll up.
    framework::Screen& s = p_.screen;
    if (s.row() > kLastPrintRow) {
      s.SCROLLWIN(1, 1, kLastPrintRow, platform::kScreenCols, 1, 1);
      s.locate(kLastPrintRow, 1);
    }
    s.PRT(piece);
    if (piece.empty() || s.col() != 1) s.locate(std::min(s.row() + 1, platform::kScreenRows), 1);
  }

  // Closes the print when one is open; its result (Ok when none was open).
  platform::PrinterResult end_print() {
    if (!printing_) return platform::PrinterResult::Ok;
    printing_ = false;
    return device_.close();
  }

  // A printer failure after the set-up goes to the run-time error trap.
  void check(platform::PrinterResult result) {
    if (result != platform::PrinterResult::Ok)
      throw framework::RuntimeError{device_error(result), kPrintLocation};
  }

  // Reads every key waiting; Tab (Ctrl+I) ends the print, others are dropped.
  bool interrupted() {
    bool tab = false;
    while (std::optional<platform::KeyValue> key = p_.machine.keyboard.wait_key(0))
      if (*key == "\t") tab = true;
    return tab;
  }

  // "Next page or End print" on the screen; false for E.
  bool next_page() { return framework::ask_choice(p_, "Next page or End print", "NNE", false) != 'E'; }

  framework::Program& p_;
  const Report& r_;
  const bool printer_;
  platform::Printer& device_;
  bool printing_ = false;  // a print is open on the device
  int width_ = 1;          // print width W
  int page_lines_ = 0;     // page length P
  int page_ = 0;           // page number of the last heading
  int used_ = 0;           // lines used on the current page
};

}  // namespace

void print_definition(framework::Program& p, const Report& r) {
  // The page headings write the time themselves; no clock runs over them.
  p.editor.clock_row = 0;
  p.editor.clock_col = 0;
  std::optional<char> reply = framework::ask_choice(p, "Print on Printer or Screen or Return", " PSR", true);
  if (!reply || *reply == 'R') return;
  PrintOut(p, r, *reply == 'P').run();
}

}  // namespace painter
