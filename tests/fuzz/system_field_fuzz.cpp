// Any bytes as the key of a ".SY" field entry. Parsing never fails; an
// entry the check passes holds values in the ranges the field dialog and
// the painting rely on, and its entry written again reads back as the same
// field (when its right-justify flag is Y or N). An entry in the written
// form ("C", texts NUL-padded, flags Y/N, the fill NUL when the flag is N,
// NUL padding after byte 57) is written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "definitions/field_types.h"
#include "definitions/report.h"
#include "definitions/system_entries.h"

namespace {

using definitions::SystemField;
namespace entry {
constexpr std::size_t kName = 1, kFile = 11, kDescription = 21, kType = 46, kRightJustify = 50, kFill = 51,
                      kArray = 52;
}

bool same_field(const SystemField& a, const SystemField& b) {
  return a.name == b.name && a.file == b.file && a.description == b.description && a.type == b.type &&
         a.width == b.width && a.decimals == b.decimals && a.right_justify == b.right_justify &&
         a.fill == b.fill && a.array == b.array && a.elements == b.elements &&
         a.layout_width == b.layout_width && a.suffix == b.suffix;
}

// A text field holds its text, then NULs only.
bool padded_text(std::string_view key, std::size_t at, std::size_t width) {
  std::string_view field = key.substr(at, width);
  std::size_t nul = field.find('\0');
  return nul == std::string_view::npos || field.find_first_not_of('\0', nul) == std::string_view::npos;
}

bool yes_no(char c) { return c == 'Y' || c == 'N'; }

bool written_form(std::string_view key) {
  if (key.size() < definitions::kSystemFieldEntryLength || key[0] != 'C') return false;
  if (key.find_first_not_of('\0', definitions::kSystemFieldEntryLength) != std::string_view::npos)
    return false;
  if (!padded_text(key, entry::kName, 10) || !padded_text(key, entry::kFile, 10) ||
      !padded_text(key, entry::kDescription, 25) || !padded_text(key, entry::kType, 2))
    return false;
  if (!yes_no(key[entry::kRightJustify]) || !yes_no(key[entry::kArray])) return false;
  return key[entry::kRightJustify] == 'Y' || key[entry::kFill] == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string key(reinterpret_cast<const char*>(data), size);
  const SystemField f = definitions::parse_system_field(key);
  if (f.name.size() > 10 || f.file.size() > 10 || f.description.size() > 25 || f.type.size() > 2 ||
      f.fill.size() > 1)
    __builtin_trap();
  if (!definitions::system_field_valid(f)) return 0;

  if (!definitions::known_type(f.type) || f.width < 1 || f.width > definitions::kMaxWidth ||
      f.layout_width < 1 || f.layout_width > definitions::kMaxWidth || f.elements < 0 ||
      f.elements > definitions::kMaxFieldElements)
    __builtin_trap();
  if (f.type == "NU" && f.decimals > 0 && f.decimals > f.width - 2) __builtin_trap();

  const std::string written = definitions::system_field_key(f);
  if (written.size() != static_cast<std::size_t>(definitions::kSystemFieldEntryLength) || written[0] != 'C')
    __builtin_trap();
  // Only under a Y/N right-justify flag: the entry is read with its fill
  // under any flag but N and written with it under Y only.
  if (yes_no(f.right_justify) && !same_field(definitions::parse_system_field(written), f)) __builtin_trap();
  if (written_form(key) && written != key.substr(0, definitions::kSystemFieldEntryLength)) __builtin_trap();
  return 0;
}
