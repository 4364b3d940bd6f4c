// Any bytes as SCREEN.KYS, read as the painter reads it (110 items): a whole
// set of items or "Input past end of file", never anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/key_definitions.h"
#include "framework/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    framework::KeyDefinitions d = framework::parse_key_definitions(bytes, 110);
    if (d.items.size() != 111) __builtin_trap();
  } catch (const framework::RuntimeError& e) {
    if (e.number != framework::kInputPastEndOfFile) __builtin_trap();
  }
  return 0;
}
