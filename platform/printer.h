// The real standard printer of the family, behind the Printer of the
// machine. The QUORVA_PRINTER setting names a command (for example "lp") that
// receives the print lines on its standard input; it is split on blanks and
// run without a shell. Without the setting the lines are appended to the file
// PRINTER.PRN in the current directory. Nothing here throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace platform {

constexpr const char* kPrinterVariable = "QUORVA_PRINTER";
constexpr const char* kPrinterFileName = "PRINTER.PRN";

// The value of QUORVA_PRINTER, or "" when it is not set.
std::string printer_setting();
// The words of a setting: split on blanks, empty words dropped. No words
// means the printer file.
std::vector<std::string> printer_command_words(std::string_view setting);

class RealPrinter : public Printer {
 public:
  RealPrinter() = default;
  ~RealPrinter() override;  // an open printer is closed, its result dropped
  RealPrinter(const RealPrinter&) = delete;
  RealPrinter& operator=(const RealPrinter&) = delete;

  // Opens the printer `setting` names (see printer_command_words). A command
  // is started at once with its standard output and error sent to the null
  // device; one that cannot be run gives NotStarted. An open printer is
  // closed first.
  PrinterResult open(std::string_view setting);
  // open(printer_setting()).
  PrinterResult open() override { return open(printer_setting()); }

  // One print line: CR LF after it in the file, LF after it to a command.
  // Bytes go out as they are (the PC character set, control codes of a setup
  // string included). After a failure every later write returns it again.
  PrinterResult write_line(std::string_view text) override;
  // A form feed: the single byte 0x0C, no line end.
  PrinterResult form_feed() override;
  // Ends the print: closes the file, or ends the command's input and waits
  // for the command to finish. The first failure of this print is returned.
  PrinterResult close() override;

  bool is_open() const { return fd_ >= 0; }
  bool to_command() const { return pid_ > 0; }

 private:
  PrinterResult start_command(const std::vector<std::string>& words);
  PrinterResult write_bytes(std::string_view bytes);

  int fd_ = -1;
  int pid_ = -1;  // the command's process, when printing to a command
  PrinterResult failure_ = PrinterResult::Ok;
};

}  // namespace platform
