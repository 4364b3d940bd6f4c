// The printer file FD01A of the current directory: the number of printers,
// then 17 delimited items for each, of which the first is the printer name.
// VOLTRA3 uses only the names and holds at most 100 printers.
#pragma once

#include <string>
#include <vector>

#include "framework/program.h"

namespace progdef {

constexpr int kMaxPrinters = 100;
constexpr int kPrinterItems = 17;

// The printer names in the file's order (each cut to 10). Raises
// framework::RuntimeError: 53 when the file is missing, 62 (input past end
// of file) when it is short, 9 (subscript out of range) when it names more
// than 100 printers. A count below 1 names no printer.
std::vector<std::string> parse_printer_names(const std::string& bytes);
// Reads FD01A; more than 100 printers first shows the message "The printer
// file FD01A holds more than 100 printers" (row 24, timed), then raises 9.
std::vector<std::string> read_printer_names(framework::Program& p);

}  // namespace progdef
