// The box characters of code page 437 (B3-DA hexadecimal) described by their
// arms and line weights, and the merge step that joins a box character being
// drawn with the one already in a screen cell. Pure functions on character
// codes; the screen toolkit's BOXLINE drives them cell by cell.
#pragma once

#include <cstdint>

namespace framework {

// The characters BOXLINE draws.
namespace box {
constexpr std::uint8_t kSingleTopLeft = 0xDA, kSingleTopRight = 0xBF;
constexpr std::uint8_t kSingleBottomLeft = 0xC0, kSingleBottomRight = 0xD9;
constexpr std::uint8_t kSingleHorizontal = 0xC4, kSingleVertical = 0xB3;
constexpr std::uint8_t kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB;
constexpr std::uint8_t kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC;
constexpr std::uint8_t kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;
}  // namespace box

// Which arms of the character being drawn take part in the merge: all of them
// (corners and the inner cells of a line), only the forward arm (the first
// cell of a line: right, or down for a vertical line) or only the backward arm
// (the last cell of a line: left, or up).
enum class DrawnPart { Whole, LineStart, LineEnd };

// True for the 40 box characters B3-DA.
bool is_box_char(std::uint8_t ch);

// The character a cell holding `existing` shows after `drawn` is put on it:
// `drawn` on a space or NUL; `existing` when it is any other non-box
// character (text is never overwritten); otherwise the box character with the
// union of both arms, each axis taking the heavier weight found on it.
// `drawn` must be a box character.
std::uint8_t merge_box_char(std::uint8_t existing, std::uint8_t drawn, DrawnPart part);

}  // namespace framework
