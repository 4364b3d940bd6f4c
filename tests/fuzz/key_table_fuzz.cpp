// Any bytes as TABLE.KYS: the reader either gives a whole table or raises
// "Input past end of file", never anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/key_table.h"
#include "framework/run_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    framework::KeyTable t = framework::parse_key_table(bytes);
    for (int n = 1; n <= framework::kKeyTableItems; ++n) (void)t.item(n).size();
  } catch (const framework::RuntimeError& e) {
    if (e.number != framework::kInputPastEndOfFile) __builtin_trap();
  }
  return 0;
}
