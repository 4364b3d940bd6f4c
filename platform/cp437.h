// The display character set of the text screen (code page 437) and its
// Unicode forms: how each of the 256 cell characters is drawn on a UTF-8
// terminal, and which typed Unicode characters have a code page form.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The Unicode character that shows code page byte `ch`. 0x00 shows as a
// blank; 0x01-0x1F and 0x7F show their glyphs (smileys, arrows, the house),
// never as control characters.
char32_t cp437_to_unicode(std::uint8_t ch);

// The code page byte whose glyph is `u`, for every character of the table
// except the blank of 0x00 (U+0020 gives 0x20). Nothing when `u` has no form.
std::optional<std::uint8_t> unicode_to_cp437(char32_t u);

// The byte a typed character stands for: printable ASCII and 0x80-0xFF only.
// The glyphs of the control bytes are not typable (they would arrive as
// control keys), and neither is a character with no code page form.
std::optional<std::uint8_t> typed_to_cp437(char32_t u);

}  // namespace platform
