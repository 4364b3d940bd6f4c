// Reading the installation text files (TABLE.KYS, SCREEN.KYS, FD01, FD01A):
// their lines and the delimited items on them, as the programs' BASIC file
// input reads them. Lines end at CR LF when the file's first line does, else
// at LF, so that a lone CR (the Return key's own character) stays part of a
// line; a 0x1A byte ends the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

std::vector<std::string> installation_lines(std::string_view bytes);

// The bytes of an installation file of the current directory. Raises
// RuntimeError at `location` with the BASIC error of the failure: 53 (file
// not found) when it is absent, 75 (path/file access error) when it is a
// folder or another entry that is not a file, 70 (permission denied) when
// it cannot be read for its permissions.
std::string read_installation_file(std::string_view name, double location);
// RuntimeError 62 (input past end of file) at `location`.
[[noreturn]] void input_past_end(double location);

// Parses a number item independently of the locale: leading blanks, an
// optional sign, digits with an optional point and exponent; whatever follows
// is ignored. Text that does not start with a number reads as 0.
double parse_number(std::string_view text);
// The number rounded to the nearest integer and held to 16 bits.
int parse_integer(std::string_view text);

// Reads a file's items in order: whole lines, delimited items (several per
// line), and items that own their line. Every reader returns nothing once the
// file is exhausted, which the callers turn into "Input past end of file".
class ItemReader {
 public:
  explicit ItemReader(std::string_view bytes) : lines_(installation_lines(bytes)) {}

  // The rest of the current line, exactly as stored.
  std::optional<std::string> line();
  // One delimited item. Blanks before it are skipped. A quoted item ends at
  // the first double quote that is followed (after blanks) by a comma or the
  // end of the line, and holds everything in between; an unquoted item ends
  // at a comma or the end of the line. The comma is consumed.
  std::optional<std::string> item();
  // A delimited item alone on its line: a line that begins and ends with a
  // double quote holds everything between them, commas and double quotes
  // included; any other line holds the text up to its first comma.
  std::optional<std::string> line_item();

 private:
  std::vector<std::string> lines_;
  std::size_t line_ = 0;  // current line
  std::size_t pos_ = 0;   // position inside it
};

}  // namespace framework
