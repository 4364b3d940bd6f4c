// Key decoding: names of function keys to scan codes, Alt prefixes, typed
// characters through the code page, and swallowing of unknown escape
// sequences. The terminal builds the RawInput units; nothing here touches it.
#include "platform/key_decoder.h"

#include <array>
#include <string_view>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr char32_t kEsc = 27;

struct NamedKey {
  std::string_view name;
  std::uint8_t scan;
};

// Function keys by the names the terminal library gives them. Keypad forms
// (A1 C1 ...) and shifted forms give the plain key, as the PC BIOS does.
constexpr NamedKey kNamedKeys[] = {
    {"KEY_UP", scan::kUp},          {"KEY_DOWN", scan::kDown},    {"KEY_LEFT", scan::kLeft},
    {"KEY_RIGHT", scan::kRight},    {"KEY_HOME", scan::kHome},    {"KEY_END", scan::kEnd},
    {"KEY_PPAGE", scan::kPgUp},     {"KEY_NPAGE", scan::kPgDn},   {"KEY_IC", scan::kIns},
    {"KEY_DC", scan::kDel},         {"KEY_A1", scan::kHome},      {"KEY_A3", scan::kPgUp},
    {"KEY_C1", scan::kEnd},         {"KEY_C3", scan::kPgDn},      {"KEY_SDC", scan::kDel},
    {"KEY_SIC", scan::kIns},        {"KEY_SHOME", scan::kHome},   {"KEY_SEND", scan::kEnd},
    {"KEY_SLEFT", scan::kLeft},     {"KEY_SRIGHT", scan::kRight}, {"KEY_SR", scan::kUp},
    {"KEY_SF", scan::kDown},        {"kUP", scan::kUp},           {"kDN", scan::kDown},
    {"KEY_SPREVIOUS", scan::kPgUp}, {"KEY_SNEXT", scan::kPgDn},   {"KEY_BTAB", scan::kShiftTab},
    {"kEND5", scan::kCtrlEnd},      {"kHOM5", scan::kCtrlHome},   {"kLFT5", scan::kCtrlLeft},
    {"kRIT5", scan::kCtrlRight},    {"kPRV5", scan::kCtrlPgUp},   {"kNXT5", scan::kCtrlPgDn},
    {"kUP5", scan::kCtrlUp},        {"kDN5", scan::kCtrlDown},    {"kIC5", scan::kCtrlIns},
    {"kDC5", scan::kCtrlDel},       {"KEY_F(1)", scan::kF1},      {"KEY_F(2)", scan::kF1 + 1},
    {"KEY_F(3)", scan::kF1 + 2},    {"KEY_F(4)", scan::kF1 + 3},  {"KEY_F(5)", scan::kF1 + 4},
    {"KEY_F(6)", scan::kF1 + 5},    {"KEY_F(7)", scan::kF1 + 6},  {"KEY_F(8)", scan::kF1 + 7},
    {"KEY_F(9)", scan::kF1 + 8},    {"KEY_F(10)", scan::kF1 + 9}, {"KEY_F(11)", scan::kF11},
};

// Keys that arrive as one character.
struct CharacterKey {
  std::string_view name;
  char ch;
};
constexpr CharacterKey kCharacterKeys[] = {
    {"KEY_BACKSPACE", 8},
    {"KEY_ENTER", 13},
    {"KEY_SUSPEND", 26},
};

// Shifted, Ctrl and Alt function keys: the terminal numbers them F13-F22,
// F25-F34 and F49-F58.
std::optional<std::uint8_t> modified_function_key(const std::string& name) {
  if (name.rfind("KEY_F(", 0) != 0 || name.back() != ')') return std::nullopt;
  int n = 0;
  for (std::size_t i = 6; i + 1 < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 99) return std::nullopt;  // no such key
    n = n * 10 + (name[i] - '0');
  }
  if (n == 12) return scan::kF12;
  if (n >= 13 && n <= 22) return static_cast<std::uint8_t>(scan::kShiftF1 + n - 13);
  if (n >= 25 && n <= 34) return static_cast<std::uint8_t>(scan::kCtrlF1 + n - 25);
  if (n >= 49 && n <= 58) return static_cast<std::uint8_t>(scan::kAltF1 + n - 49);
  return std::nullopt;
}

// Scan codes of the letter keys, a..z.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a-m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n-z
};

}  // namespace

KeyValue extended_key(std::uint8_t scan_code) { return KeyValue{'\0', static_cast<char>(scan_code)}; }

std::optional<std::uint8_t> alt_scan_code(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return kLetterScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetterScan[ch - 'A'];
  if (ch == '0') return static_cast<std::uint8_t>(scan::kAlt1 + 9);
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(scan::kAlt1 + (ch - '1'));
  return std::nullopt;
}

std::optional<KeyValue> named_key(const std::string& name) {
  for (const auto& k : kNamedKeys)
    if (k.name == name) return extended_key(k.scan);
  for (const auto& k : kCharacterKeys)
    if (k.name == name) return KeyValue(1, k.ch);
  if (auto s = modified_function_key(name)) return extended_key(*s);
  return std::nullopt;
}

void KeyDecoder::feed(const RawInput& input) {
  if (input.kind == RawInput::Kind::FunctionKey) {
    // A named key right after Escape is that key with Alt held (the terminal
    // sent the prefix); Alt adds nothing we use. Unfinished sequences end.
    state_ = State::Ground;
    if (auto key = named_key(input.name)) keys_.push_back(*key);
    return;
  }
  feed_character(input.character);
}

void KeyDecoder::feed_character(char32_t ch) {
  switch (state_) {
    case State::Ground:
      feed_ground(ch);
      return;
    case State::Escape:
      // "ESC O" opens a sequence before it can be Alt with a capital O.
      if (ch == '[') {
        state_ = State::Csi;
      } else if (ch == 'O') {
        state_ = State::Ss3;
      } else if (auto s = alt_scan_code(ch)) {
        keys_.push_back(extended_key(*s));
        state_ = State::Ground;
      } else {
        // Escape followed by something that is no prefix: both are keys.
        keys_.push_back(KeyValue(1, static_cast<char>(kEsc)));
        state_ = State::Ground;
        feed_ground(ch);
      }
      return;
    case State::Csi:
      // Parameters and intermediates (0x20-0x3F) go on; a final byte ends the
      // sequence. Anything else breaks it off and counts on its own.
      if (ch >= 0x20 && ch <= 0x3F) return;
      state_ = State::Ground;
      if (ch >= 0x40 && ch <= 0x7E) return;
      feed_ground(ch);
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (ch >= 0x20 && ch <= 0x7E) return;
      feed_ground(ch);
      return;
  }
}

void KeyDecoder::feed_ground(char32_t ch) {
  if (ch == kEsc) {
    state_ = State::Escape;
    return;
  }
  if (ch == 0) return;  // Ctrl+Space: character 0 alone is no key value
  if (ch == 127) {
    keys_.push_back(KeyValue(1, '\b'));
    return;
  }
  if (ch < 0x20) {
    keys_.push_back(KeyValue(1, static_cast<char>(ch)));
    return;
  }
  if (auto b = typed_to_cp437(ch)) keys_.push_back(KeyValue(1, static_cast<char>(*b)));
}

void KeyDecoder::end_of_input() {
  switch (state_) {
    case State::Ground:
      break;
    case State::Escape:
      keys_.push_back(KeyValue(1, static_cast<char>(kEsc)));
      break;
    case State::Ss3:
      // "ESC O" with nothing after it is Alt with a capital O.
      keys_.push_back(extended_key(*alt_scan_code('O')));
      break;
    case State::Csi:
      break;  // an unfinished sequence is dropped
  }
  state_ = State::Ground;
}

std::optional<KeyValue> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  KeyValue k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

}  // namespace platform
