// Any run of terminal input through the key decoder. The input is a script
// of units: 0xFF and a byte is a named function key (of the names the
// terminal library and the terminal's own key table give), 0xFE is "no more
// input waiting", 0xFD and four bytes is a character of any 32-bit value,
// any other byte is that character. Every key value that comes out is one
// character other than NUL, or NUL and a scan code of the PC keyboard; a
// plain ASCII character typed with no prefix pending is that one key; a
// named key and "no more input" each end every pending prefix; a lone
// Escape at the end of the input is the Esc key.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using platform::KeyDecoder;
using platform::KeyValue;
using platform::RawInput;

std::vector<std::string> key_names() {
  std::vector<std::string> names = {
      "",           "KEY_UP",      "KEY_DOWN",  "KEY_LEFT",   "KEY_RIGHT",     "KEY_HOME",  "KEY_END",
      "KEY_PPAGE",  "KEY_NPAGE",   "KEY_IC",    "KEY_DC",     "KEY_A1",        "KEY_A3",    "KEY_B2",
      "KEY_C1",     "KEY_C3",      "KEY_SDC",   "KEY_SIC",    "KEY_SHOME",     "KEY_SEND",  "KEY_SLEFT",
      "KEY_SRIGHT", "KEY_SR",      "KEY_SF",    "KEY_SNEXT",  "KEY_SPREVIOUS", "KEY_BTAB",  "KEY_BACKSPACE",
      "KEY_ENTER",  "KEY_SUSPEND", "KEY_MOUSE", "KEY_RESIZE", "KEY_BEG",       "KEY_PRINT", "KEY_CANCEL",
      "KEY_EOL",    "kUP",         "kDN",       "kUP3",       "kDN3",          "kLFT3",     "kRIT3",
      "kEND5",      "kHOM5",       "kLFT5",     "kRIT5",      "kPRV5",         "kNXT5",     "kUP5",
      "kDN5",       "kIC5",        "kDC5",      "kxIN",       "kxOUT",
  };
  for (int n = 0; n <= 63; ++n) names.push_back("KEY_F(" + std::to_string(n) + ")");
  return names;
}

// The scan codes of the PC keyboard a DOS program can read after NUL.
std::set<int> pc_scan_codes() {
  std::set<int> codes = {15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 141, 145, 146, 147};
  for (int c = 16; c <= 25; ++c) codes.insert(c);    // Alt+Q..P
  for (int c = 30; c <= 38; ++c) codes.insert(c);    // Alt+A..L
  for (int c = 44; c <= 50; ++c) codes.insert(c);    // Alt+Z..M
  for (int c = 59; c <= 68; ++c) codes.insert(c);    // F1..F10
  for (int c = 84; c <= 113; ++c) codes.insert(c);   // Shift, Ctrl, Alt F1..F10
  for (int c = 115; c <= 134; ++c) codes.insert(c);  // Ctrl arrows, Alt digits, F11, F12
  return codes;
}

const std::vector<std::string> kNames = key_names();
const std::set<int> kScanCodes = pc_scan_codes();

void check(const KeyValue& k) {
  if (k.size() == 1 && k[0] != '\0') return;
  if (k.size() == 2 && k[0] == '\0' && kScanCodes.count(static_cast<unsigned char>(k[1]))) return;
  __builtin_trap();
}

// Takes every queued key, checks it, and returns how many there were and
// the last one.
std::size_t drain(KeyDecoder& d, KeyValue* last = nullptr) {
  std::size_t n = 0;
  while (auto k = d.next()) {
    check(*k);
    if (last) *last = *k;
    ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder d;
  bool last_was_lone_escape = false;
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t b = data[i++];
    last_was_lone_escape = false;
    if (b == 0xFF) {
      if (i >= size) break;
      RawInput in;
      in.kind = RawInput::Kind::FunctionKey;
      in.name = kNames[data[i++] % kNames.size()];
      d.feed(in);
      if (d.pending()) __builtin_trap();
      drain(d);
      continue;
    }
    if (b == 0xFE) {
      d.end_of_input();
      if (d.pending()) __builtin_trap();
      drain(d);
      continue;
    }
    char32_t ch = b;
    if (b == 0xFD) {
      if (size - i < 4) break;
      ch = static_cast<char32_t>(data[i]) | static_cast<char32_t>(data[i + 1]) << 8 |
           static_cast<char32_t>(data[i + 2]) << 16 | static_cast<char32_t>(data[i + 3]) << 24;
      i += 4;
    }
    const bool was_pending = d.pending();
    d.feed({RawInput::Kind::Character, ch, {}});
    KeyValue last;
    const std::size_t keys = drain(d, &last);
    if (!was_pending && ch >= 1 && ch <= 0x7E && ch != 27) {
      if (keys != 1 || last != KeyValue(1, static_cast<char>(ch))) __builtin_trap();
    }
    last_was_lone_escape = !was_pending && ch == 27;
  }
  d.end_of_input();
  if (d.pending()) __builtin_trap();
  KeyValue last;
  const std::size_t keys = drain(d, &last);
  if (last_was_lone_escape && (keys != 1 || last != KeyValue(1, '\x1b'))) __builtin_trap();
  return 0;
}
