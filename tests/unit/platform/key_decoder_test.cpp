// Key decoding from terminal input to DOS key values, case by case from the
// keyboard table: extended keys by name, Alt and Ctrl combinations, control
// characters, typed characters through the code page, and escape sequences
// that must be swallowed rather than typed.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeyValue;
using platform::RawInput;

// One step of input: a character, a named key, or "nothing more is waiting".
struct Step {
  // decode() reads ch for Char steps and name for Key steps; an Idle step uses neither.
  enum { Char, Key, Idle } what;
  char32_t ch = 0;
  const char* name = "";
};
Step C(char32_t ch) { return {Step::Char, ch, ""}; }
Step K(const char* name) { return {Step::Key, 0, name}; }
const Step kIdle{Step::Idle};

// An extended key is two characters, a NUL and then the scan code: ext(72) prints as [ 00 48 ] in
// hex().
KeyValue ext(int scan) { return KeyValue{'\0', static_cast<char>(scan)}; }
// Parentheses select count and character, giving one character of value c. Braces, as in ext(),
// would list two characters, 1 and c.
KeyValue ch(int c) { return KeyValue(1, static_cast<char>(c)); }

struct Case {
  const char* label;
  std::vector<Step> input;
  // An empty list means the input must yield no key at all.
  std::vector<KeyValue> keys;
};

std::string hex(const std::vector<KeyValue>& keys) {
  std::string out;
  char buf[8];
  for (const auto& k : keys) {
    out += "[";
    for (unsigned char c : k) {
      // Reading each character as unsigned keeps values above 7F at two digits. A signed 0x84
      // would widen to FFFFFF84 and be cut off by the 8-byte buffer.
      std::snprintf(buf, sizeof buf, " %02X", c);
      out += buf;
    }
    out += " ]";
  }
  return out;
}

// Each call starts with a fresh decoder, so no prefix leaks from one case into the next. Keys are
// drained after every step, since one step can release several: Ctrl+C after Esc gives both.
// Nothing ends the input implicitly, so a case that leaves a prefix open must finish with kIdle to
// see its key.
std::vector<KeyValue> decode(const std::vector<Step>& steps) {
  platform::KeyDecoder d;
  std::vector<KeyValue> out;
  for (const auto& s : steps) {
    if (s.what == Step::Idle) d.end_of_input();
    else if (s.what == Step::Char) d.feed({RawInput::Kind::Character, s.ch, {}});
    else d.feed({RawInput::Kind::FunctionKey, 0, s.name});
    while (auto k = d.next()) out.push_back(*k);
  }
  return out;
}

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    auto got = decode(c.input);
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the label tells
    // which row failed.
    EXPECT_EQ(got, c.keys) << c.label << ": got " << hex(got) << ", want " << hex(c.keys);
  }
}

TEST(KeyDecoder, ExtendedKeysByName) {
  // Modified function keys are numbered in blocks of twelve: 13 is Shift+F1 (12 + 1), 34 is
  // Ctrl+F10 (24 + 10) and 49 is Alt+F1 (48 + 1).
  run({
      {"Up", {K("KEY_UP")}, {ext(72)}},           {"Down", {K("KEY_DOWN")}, {ext(80)}},
      {"Left", {K("KEY_LEFT")}, {ext(75)}},       {"Right", {K("KEY_RIGHT")}, {ext(77)}},
      {"Home", {K("KEY_HOME")}, {ext(71)}},       {"End", {K("KEY_END")}, {ext(79)}},
      {"PgUp", {K("KEY_PPAGE")}, {ext(73)}},      {"PgDn", {K("KEY_NPAGE")}, {ext(81)}},
      {"keypad Home", {K("KEY_A1")}, {ext(71)}},  {"keypad PgUp", {K("KEY_A3")}, {ext(73)}},
      {"keypad End", {K("KEY_C1")}, {ext(79)}},   {"keypad PgDn", {K("KEY_C3")}, {ext(81)}},
      {"Ins", {K("KEY_IC")}, {ext(82)}},          {"Del", {K("KEY_DC")}, {ext(83)}},
      {"Shift+Del", {K("KEY_SDC")}, {ext(83)}},   {"Shift+Tab", {K("KEY_BTAB")}, {ext(15)}},
      {"Ctrl+End", {K("kEND5")}, {ext(117)}},     {"Ctrl+Home", {K("kHOM5")}, {ext(119)}},
      {"Ctrl+Left", {K("kLFT5")}, {ext(115)}},    {"Ctrl+Right", {K("kRIT5")}, {ext(116)}},
      {"Ctrl+PgUp", {K("kPRV5")}, {ext(132)}},    {"Ctrl+PgDn", {K("kNXT5")}, {ext(118)}},
      {"F1", {K("KEY_F(1)")}, {ext(59)}},         {"F5", {K("KEY_F(5)")}, {ext(63)}},
      {"F10", {K("KEY_F(10)")}, {ext(68)}},       {"Shift+F1", {K("KEY_F(13)")}, {ext(84)}},
      {"Ctrl+F10", {K("KEY_F(34)")}, {ext(103)}}, {"Alt+F1", {K("KEY_F(49)")}, {ext(104)}},
  });
}

TEST(KeyDecoder, KeysThatAreOneCharacter) {
  run({
      {"Backspace key", {K("KEY_BACKSPACE")}, {ch(8)}},
      {"Backspace as DEL", {C(127)}, {ch(8)}},
      {"Backspace as Ctrl+H", {C(8)}, {ch(8)}},
      {"Enter", {C(13)}, {ch(13)}},
      {"keypad Enter", {K("KEY_ENTER")}, {ch(13)}},
      {"Tab", {C(9)}, {ch(9)}},
      {"suspend key", {K("KEY_SUSPEND")}, {ch(26)}},
      {"Esc alone", {C(27), kIdle}, {ch(27)}},
      {"two Escs", {C(27), C(27), kIdle}, {ch(27), ch(27)}},
  });
}

TEST(KeyDecoder, CtrlWithEveryLetter) {
  for (char32_t c = 1; c <= 26; ++c) {
    if (c == 8) continue;  // Ctrl+H is Backspace, covered above
    auto got = decode({C(c)});
    // The label turns the control code back into its letter: 3 gives 'A' + 3 - 1, which is C.
    EXPECT_EQ(got, std::vector<KeyValue>{ch(static_cast<int>(c))}) << "Ctrl+" << char('A' + c - 1);
  }
}

TEST(KeyDecoder, AltWithEveryLetterAndDigit) {
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // Scan code of the first letter in each row; codes rise by one along the row. H is at index 5 of
  // the second row, so it expects 30 + 5 = 35.
  const int first[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i] != '\0'; ++i) {
      const char upper = rows[r][i];
      const char lower = static_cast<char>(upper - 'A' + 'a');
      // Both cases of a letter must give the same scan code.
      for (char letter : {upper, lower}) {
        // Nothing follows, as when the key is pressed alone ("ESC O" would
        // otherwise open a sequence).
        auto got = decode({C(27), C(static_cast<unsigned char>(letter)), kIdle});
        EXPECT_EQ(got, std::vector<KeyValue>{ext(first[r] + i)}) << "Alt+" << letter;
      }
    }
  }
  for (int d = 1; d <= 9; ++d) {
    // No kIdle here: a digit after Esc must complete the key at once. Digit 1 expects 120 and
    // digit 9 expects 128.
    auto got = decode({C(27), C(U'0' + d)});
    EXPECT_EQ(got, std::vector<KeyValue>{ext(119 + d)}) << "Alt+" << d;
  }
  // Zero comes after nine in this numbering, so it takes 129 and stays outside the loop.
  EXPECT_EQ(decode({C(27), C(U'0')}), std::vector<KeyValue>{ext(129)});
  // The two keys the painter and the generator use by default.
  EXPECT_EQ(decode({C(27), C(U'h')}), std::vector<KeyValue>{ext(35)});
  EXPECT_EQ(decode({C(27), C(U'j')}), std::vector<KeyValue>{ext(36)});
}

TEST(KeyDecoder, TypedCharactersGoThroughTheCodePage) {
  // The x after the euro sign shows that a character without a code page form is dropped without
  // disturbing the next one.
  run({
      {"ASCII", {C(U'a'), C(U'Z'), C(U' '), C(U'"')}, {ch('a'), ch('Z'), ch(' '), ch('"')}},
      {"accented", {C(U'é'), C(U'Ñ')}, {ch(0x82), ch(0xA5)}},
      {"box drawing", {C(U'═')}, {ch(0xCD)}},
      {"no code page form", {C(U'€'), C(U'x')}, {ch('x')}},
      {"glyph of a control byte", {C(U'↑')}, {}},
      {"Ctrl+Space gives no key", {C(0)}, {}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowed) {
  // The trailing letters prove where a sequence ends: X closes the first one, so the a after it is
  // typed. The number 4294967309 is 2^32 + 13, which would pass for Shift+F1 if it were cut to 32
  // bits.
  run({
      {"CSI with parameters", {C(27), C(U'['), C(U'1'), C(U';'), C(U'9'), C(U'X'), C(U'a')}, {ch('a')}},
      {"CSI tilde form", {C(27), C(U'['), C(U'2'), C(U'9'), C(U'~')}, {}},
      {"SS3", {C(27), C(U'O'), C(U'x'), C(U'b')}, {ch('b')}},
      {"CSI cut short", {C(27), C(U'['), C(U'1'), kIdle, C(U'c')}, {ch('c')}},
      {"ESC O alone is Alt+O", {C(27), C(U'O'), kIdle}, {ext(24)}},
      {"Esc then punctuation", {C(27), C(U','), kIdle}, {ch(27), ch(',')}},
      {"Esc then Ctrl+C", {C(27), C(3)}, {ch(27), ch(3)}},
      {"prefix before a named key", {C(27), K("KEY_UP")}, {ext(72)}},
      {"unknown name", {K("KEY_MOUSE"), K("KEY_RESIZE"), K("kxIN")}, {}},
      {"function key past every key", {K("KEY_F(59)"), K("KEY_F(4294967309)"), K("KEY_F(99999999999)")}, {}},
  });
}

TEST(KeyDecoder, PendingOnlyInsideAPrefix) {
  platform::KeyDecoder d;
  EXPECT_FALSE(d.pending());
  d.feed({RawInput::Kind::Character, 27, {}});
  EXPECT_TRUE(d.pending());
  // A lone Esc is withheld while it could still begin a sequence; asking for a key must not force
  // it out.
  EXPECT_FALSE(d.next());
  d.end_of_input();
  // Ending the input settles the prefix by itself, before the Esc is fetched with next().
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.next(), ch(27));
}

}  // namespace
