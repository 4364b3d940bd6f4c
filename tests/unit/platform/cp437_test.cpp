// The code page table: known points of the display character set, the
// glyphs of the control bytes, and the way back for typed characters.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

struct Point {
  std::uint8_t byte;
  char32_t unicode;
};

// The box characters of the screen toolkit, the shades and blocks, a few
// letters and symbols, and the arrows and house of the control range.
constexpr Point kKnownPoints[] = {
    {0xB3, U'│'},      {0xB4, U'┤'}, {0xB5, U'╡'}, {0xB6, U'╢'}, {0xB7, U'╖'}, {0xB8, U'╕'}, {0xB9, U'╣'},
    {0xBA, U'║'},      {0xBB, U'╗'}, {0xBC, U'╝'}, {0xBD, U'╜'}, {0xBE, U'╛'}, {0xBF, U'┐'}, {0xC0, U'└'},
    {0xC1, U'┴'},      {0xC2, U'┬'}, {0xC3, U'├'}, {0xC4, U'─'}, {0xC5, U'┼'}, {0xC6, U'╞'}, {0xC7, U'╟'},
    {0xC8, U'╚'},      {0xC9, U'╔'}, {0xCA, U'╩'}, {0xCB, U'╦'}, {0xCC, U'╠'}, {0xCD, U'═'}, {0xCE, U'╬'},
    {0xCF, U'╧'},      {0xD0, U'╨'}, {0xD1, U'╤'}, {0xD2, U'╥'}, {0xD3, U'╙'}, {0xD4, U'╘'}, {0xD5, U'╒'},
    {0xD6, U'╓'},      {0xD7, U'╫'}, {0xD8, U'╪'}, {0xD9, U'┘'}, {0xDA, U'┌'}, {0xB0, U'░'}, {0xB1, U'▒'},
    {0xB2, U'▓'},      {0xDB, U'█'}, {0xDC, U'▄'}, {0xDF, U'▀'}, {0xFA, U'·'}, {0xF9, U'∙'}, {0xFE, U'■'},
    {0xFF, U'\u00A0'}, {0x80, U'Ç'}, {0x81, U'ü'}, {0x9E, U'₧'}, {0xE1, U'ß'}, {0xE3, U'π'}, {0xF8, U'°'},
    {0x01, U'☺'},      {0x03, U'♥'}, {0x10, U'►'}, {0x11, U'◄'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'},
    {0x1B, U'←'},      {0x7F, U'⌂'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'},
};

TEST(Cp437, KnownPointsBothWays) {
  for (const auto& p : kKnownPoints) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(p.byte));
    EXPECT_EQ(platform::cp437_to_unicode(p.byte), p.unicode);
    EXPECT_EQ(platform::unicode_to_cp437(p.unicode), p.byte);
  }
}

TEST(Cp437, NulIsABlankAndNoByteIsAControlCharacter) {
  EXPECT_EQ(platform::cp437_to_unicode(0x00), U' ');
  for (int b = 0; b < 256; ++b) {
    char32_t u = platform::cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << b;
  }
}

TEST(Cp437, EveryByteRoundTrips) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    char32_t u = platform::cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares its character";
    EXPECT_EQ(platform::unicode_to_cp437(u), b) << "byte " << b;
  }
}

TEST(Cp437, TypedCharacters) {
  EXPECT_EQ(platform::typed_to_cp437(U'a'), 'a');
  EXPECT_EQ(platform::typed_to_cp437(U'é'), 0x82);
  EXPECT_EQ(platform::typed_to_cp437(U'£'), 0x9C);
  EXPECT_EQ(platform::typed_to_cp437(U'─'), 0xC4);
  // No code page form.
  EXPECT_FALSE(platform::typed_to_cp437(U'€'));
  EXPECT_FALSE(platform::typed_to_cp437(U'Ã'));
  EXPECT_FALSE(platform::typed_to_cp437(U'日'));
  // Glyphs of control bytes would arrive as control keys: not typable.
  EXPECT_FALSE(platform::typed_to_cp437(U'↑'));
  EXPECT_FALSE(platform::typed_to_cp437(U'⌂'));
  EXPECT_FALSE(platform::typed_to_cp437(U'☺'));
}

}  // namespace
