// Fuzzes the keyed-file dump line parser: any input must be either refused
// with a reason or parsed into a key that writes back as a line which parses
// to the same key and record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/key_dump.h"

namespace {

std::string_view without_padding(std::string_view key) {
  std::size_t n = key.find_last_not_of('\0');
  return key.substr(0, n == std::string_view::npos ? 0 : n + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<tools::DumpEntry> entry = tools::parse_dump_line(line, error);
  if (!entry) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (entry->record < -32768 || entry->record > 32767) std::abort();
  std::string written = tools::format_dump_line(entry->key, entry->record);
  if (written.find('\n') != std::string::npos) std::abort();
  std::string again_error;
  std::optional<tools::DumpEntry> again = tools::parse_dump_line(written, again_error);
  if (!again || again->record != entry->record ||
      without_padding(again->key) != without_padding(entry->key)) {
    std::abort();
  }
  return 0;
}
