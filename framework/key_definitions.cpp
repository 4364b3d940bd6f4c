// Reading the key-definition file SCREEN.KYS.
#include "framework/key_definitions.h"

#include "framework/text_items.h"

namespace framework {

namespace {

constexpr double kKeyDefinitionsLocation = 1020;  // where a failure is reported

// A text file cannot hold Ctrl+Z (it ends the file), so the item names it.
constexpr std::string_view kCtrlZName = "CTRL&Z";

}  // namespace

KeyDefinitions parse_key_definitions(const std::string& bytes, int count) {
  ItemReader in(bytes);
  KeyDefinitions definitions;
  definitions.items.reserve(count + 1);
  definitions.items.emplace_back();
  for (int n = 1; n <= count; ++n) {
    auto value = in.item();
    if (!value) input_past_end(kKeyDefinitionsLocation);
    definitions.items.push_back(*value == kCtrlZName ? std::string(1, '\x1a') : std::move(*value));
  }
  return definitions;
}

KeyDefinitions read_key_definitions(int count) {
  return parse_key_definitions(read_installation_file("SCREEN.KYS", kKeyDefinitionsLocation), count);
}

}  // namespace framework
