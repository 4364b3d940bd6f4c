// The definition directory prefix, the name rule and the corruption stop.
#include "definitions/definition_file.h"

#include <algorithm>

#include "framework/messages.h"
#include "framework/questions.h"

namespace definitions {

// Builds the path by plain concatenation, so the directory text has to bring its own trailing
// separator and the extension its dot. The name is not checked here: callers run the name rules on
// names taken from files first. The two stops show their message before the fatal stop and never
// come back.
std::string definition_file(const framework::Program& p, const std::string& name, const std::string& ext) {
  return p.config.definition_directory + name + ext;
}

namespace {

// The empty test is needed because all_of is true for an empty range.
bool name_of_at_most(std::string_view name, std::size_t longest) {
  const auto name_char = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  return !name.empty() && name.size() <= longest && std::all_of(name.begin(), name.end(), name_char);
}

}  // namespace

bool valid_name(std::string_view name) { return name_of_at_most(name, 8); }

bool valid_database_name(std::string_view name) { return name_of_at_most(name, 10); }

void corruption_stop(framework::Program& p, const std::string& file) {
  framework::show_message(p, "CORRUPTION of header record on file " + file, "");
  framework::fatal_stop(p);
}

void report_corruption(framework::Program& p) { corruption_stop(p, kFieldFileName); }

}  // namespace definitions
