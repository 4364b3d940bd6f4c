// Reading the configuration file FD01.
#include "framework/config.h"

#include <algorithm>

#include "framework/text_items.h"

namespace framework {

namespace {

// Turns the bytes of FD01 into a Config. The values carry no names in the file, so the order of
// the reads in parse_config is the file's layout and must not change. ConfigReader holds the
// reading position and turns a missing value into an error at this location.
constexpr double kConfigLocation = 1030;  // where a failure is reported
constexpr int kLowestColour = 0, kHighestColour = 15;

class ConfigReader {
 public:
  explicit ConfigReader(const std::string& bytes) : in_(bytes) {}
  std::string line() { return need(in_.line()); }
  std::string text() { return need(in_.item()); }
  double real() { return parse_number(need(in_.item())); }
  int integer() { return parse_integer(need(in_.item())); }
  // An out-of-range colour is adjusted, not refused: 20 becomes 15.
  int colour() { return std::clamp(integer(), kLowestColour, kHighestColour); }

 private:
  // Relies on input_past_end not returning, since the value is dereferenced next.
  static std::string need(std::optional<std::string> value) {
    if (!value) input_past_end(kConfigLocation);
    return std::move(*value);
  }
  ItemReader in_;
};

}  // namespace

Config parse_config(const std::string& bytes) {
  ConfigReader in(bytes);
  Config c;
  c.definition_directory = in.line();
  c.default_system = in.line();
  c.date_text = in.line();
  c.unused4 = in.real();
  c.installation_title = in.line();
  c.default_printer = in.line();
  c.print_width_inches = in.real();
  c.form_length = in.integer();
  c.print_lines = in.integer();
  // Read as an item, because line() would also take the width that shares the record.
  c.normal_setup = in.text();
  c.normal_width = in.integer();
  c.condensed_setup = in.text();
  c.condensed_width = in.integer();
  c.foreground = in.colour();
  c.background = in.colour();
  c.code_family = in.line();
  return c;
}

Config read_config() { return parse_config(read_installation_file("FD01", kConfigLocation)); }

}  // namespace framework
