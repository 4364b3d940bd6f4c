// The configuration file FD01: fourteen records of lines and numbers.
#pragma once

#include <string>

namespace framework {

struct Config {
  std::string definition_directory;  // 1
  std::string default_system;        // 2
  std::string date_text;             // 3
  double unused4 = 0;                // 4
  std::string installation_title;    // 5
  std::string default_printer;       // 6
  double print_width_inches = 0;     // 7
  int form_length = 0;               // 8
  int print_lines = 0;               // 9
  std::string normal_setup;          // 10
  int normal_width = 0;
  std::string condensed_setup;  // 11
  int condensed_width = 0;      // 0 = no condensed print
  int foreground = 7;           // 12, clamped to 0-15
  int background = 0;           // 13, clamped to 0-15
  std::string code_family;      // 14: "C" or "F"
};

// Parses FD01: line records are whole lines, number records one numeric item
// (locale-independent; integers rounded), records 10 and 11 a delimited text
// item and a number item. Colours are held to 0-15. RuntimeError 62 when
// short.
Config parse_config(const std::string& bytes);
// Reads FD01 from the current directory: RuntimeError 53 when absent, 70
// when it cannot be read.
Config read_config();

}  // namespace framework
