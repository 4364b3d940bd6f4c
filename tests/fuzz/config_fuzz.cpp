// Any bytes as FD01: a whole configuration with its colours in 0-15, or
// "Input past end of file", never anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/config.h"
#include "framework/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    framework::Config c = framework::parse_config(bytes);
    if (c.foreground < 0 || c.foreground > 15 || c.background < 0 || c.background > 15) __builtin_trap();
  } catch (const framework::RuntimeError& e) {
    if (e.number != framework::kInputPastEndOfFile) __builtin_trap();
  }
  return 0;
}
