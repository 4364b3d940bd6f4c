// Any bytes as a layout file ".RL", read for a report whose width and last
// line are the first four bytes of the input (two 16-bit little-endian
// numbers; the rest is the file). A width outside 1-254 or a last line
// outside 0-100 ends in the corruption stop; otherwise reading gives 100
// lines of exactly the width, lowers the last line to at most what it was,
// and leaves every line after it blank.
#include <cstddef>
#include <cstdint>
#include <string>

#include "definitions/report.h"
#include "definitions/report_read.h"
#include "tests/fuzz/report_fuzz_support.h"

namespace {

namespace d = definitions;

int int16_at(const std::uint8_t* data) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[0] | data[1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int width = int16_at(data), last_line = int16_at(data + 2);
  const std::string layout(reinterpret_cast<const char*>(data) + 4, size - 4);
  testing_support::make_file(fuzz_support::definition_path("FUZZ.RL"), layout);

  d::Report r;
  r.name = "FUZZ";
  r.width = width;
  r.last_line = last_line;
  const bool fits = width >= 1 && width <= d::kMaxWidth && last_line >= 0 && last_line <= d::kLayoutLines;
  if (fits) r.clear_layout();

  fuzz_support::Started s;
  const bool read = fuzz_support::returns_or_stops(s, [&] { d::read_layout(s.p, r); });
  if (read != fits) __builtin_trap();
  if (!read) return 0;

  if (r.width != width || r.last_line < 0 || r.last_line > last_line) __builtin_trap();
  for (int n = 1; n <= d::kLayoutLines; ++n) {
    if (r.lines[n].size() != static_cast<std::size_t>(width)) __builtin_trap();
    if (n > r.last_line && r.lines[n] != std::string(width, ' ')) __builtin_trap();
  }
  return 0;
}
