// The link command file of a batch ({dir}{batch}.LNK) as kestrun reads it:
// the root module and the extra objects of its "file" line, the "output"
// executable, the "search" libraries and the modules of the overlay area's
// "section" lines, which become ordinary modules of one executable here.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace backend {

struct LinkCommands {
  std::vector<std::string> modules;  // DOS names without extension, the root module first
  std::vector<std::string> objects;  // further names of the "file" line (the Objects option)
  std::string output;                // DOS name of the executable
  std::vector<std::string> libraries;
};

// Reads the text of a link command file. Nothing, with the reason in
// `problem`, for an unknown directive, a second "file" or "output", a
// section outside the area, or a file with no "file" or "output" line.
std::optional<LinkCommands> read_link_commands(const std::string& text, std::string& problem);

}  // namespace backend
