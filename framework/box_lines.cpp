// The arms-and-weights table of the 40 box characters and the merge step.
// Each character is an arm set (up, down, left, right) plus one weight for
// the vertical arms and one for the horizontal arms; merging is a union of
// arms with the heavier weight per axis, looked up back into a character.
#include "framework/box_lines.h"

#include <array>
#include <cassert>

namespace framework {
namespace {

enum Arm : std::uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };
constexpr std::uint8_t kVerticalArms = kUp | kDown;
constexpr std::uint8_t kHorizontalArms = kLeft | kRight;

enum Weight : std::uint8_t { kSingle = 0, kDouble = 1 };

struct BoxShape {
  std::uint8_t arms;
  Weight vertical;    // weight of the up and down arms
  Weight horizontal;  // weight of the left and right arms
};

constexpr std::uint8_t kFirstBox = 0xB3, kLastBox = 0xDA;

// Indexed by character code - 0xB3. An axis without arms is listed as single.
constexpr std::array<BoxShape, kLastBox - kFirstBox + 1> kShapes = {{
    {kUp | kDown, kSingle, kSingle},                   // B3 │
    {kUp | kDown | kLeft, kSingle, kSingle},           // B4 ┤
    {kUp | kDown | kLeft, kSingle, kDouble},           // B5 ╡
    {kUp | kDown | kLeft, kDouble, kSingle},           // B6 ╢
    {kDown | kLeft, kDouble, kSingle},                 // B7 ╖
    {kDown | kLeft, kSingle, kDouble},                 // B8 ╕
    {kUp | kDown | kLeft, kDouble, kDouble},           // B9 ╣
    {kUp | kDown, kDouble, kSingle},                   // BA ║
    {kDown | kLeft, kDouble, kDouble},                 // BB ╗
    {kUp | kLeft, kDouble, kDouble},                   // BC ╝
    {kUp | kLeft, kDouble, kSingle},                   // BD ╜
    {kUp | kLeft, kSingle, kDouble},                   // BE ╛
    {kDown | kLeft, kSingle, kSingle},                 // BF ┐
    {kUp | kRight, kSingle, kSingle},                  // C0 └
    {kUp | kLeft | kRight, kSingle, kSingle},          // C1 ┴
    {kDown | kLeft | kRight, kSingle, kSingle},        // C2 ┬
    {kUp | kDown | kRight, kSingle, kSingle},          // C3 ├
    {kLeft | kRight, kSingle, kSingle},                // C4 ─
    {kUp | kDown | kLeft | kRight, kSingle, kSingle},  // C5 ┼
    {kUp | kDown | kRight, kSingle, kDouble},          // C6 ╞
    {kUp | kDown | kRight, kDouble, kSingle},          // C7 ╟
    {kUp | kRight, kDouble, kDouble},                  // C8 ╚
    {kDown | kRight, kDouble, kDouble},                // C9 ╔
    {kUp | kLeft | kRight, kDouble, kDouble},          // CA ╩
    {kDown | kLeft | kRight, kDouble, kDouble},        // CB ╦
    {kUp | kDown | kRight, kDouble, kDouble},          // CC ╠
    {kLeft | kRight, kSingle, kDouble},                // CD ═
    {kUp | kDown | kLeft | kRight, kDouble, kDouble},  // CE ╬
    {kUp | kLeft | kRight, kSingle, kDouble},          // CF ╧
    {kUp | kLeft | kRight, kDouble, kSingle},          // D0 ╨
    {kDown | kLeft | kRight, kSingle, kDouble},        // D1 ╤
    {kDown | kLeft | kRight, kDouble, kSingle},        // D2 ╥
    {kUp | kRight, kDouble, kSingle},                  // D3 ╙
    {kUp | kRight, kSingle, kDouble},                  // D4 ╘
    {kDown | kRight, kSingle, kDouble},                // D5 ╒
    {kDown | kRight, kDouble, kSingle},                // D6 ╓
    {kUp | kDown | kLeft | kRight, kDouble, kSingle},  // D7 ╫
    {kUp | kDown | kLeft | kRight, kSingle, kDouble},  // D8 ╪
    {kUp | kLeft, kSingle, kSingle},                   // D9 ┘
    {kDown | kRight, kSingle, kSingle},                // DA ┌
}};

constexpr int shape_index(std::uint8_t arms, Weight vertical, Weight horizontal) {
  return arms * 4 + vertical * 2 + horizontal;
}

// Reverse of kShapes: arm set and weights to character, 0 where none exists.
constexpr std::array<std::uint8_t, 64> build_lookup() {
  std::array<std::uint8_t, 64> lookup{};
  for (std::size_t i = 0; i < kShapes.size(); ++i) {
    const BoxShape& s = kShapes[i];
    lookup[shape_index(s.arms, s.vertical, s.horizontal)] = static_cast<std::uint8_t>(kFirstBox + i);
  }
  return lookup;
}
constexpr std::array<std::uint8_t, 64> kLookup = build_lookup();

BoxShape shape_of(std::uint8_t ch) { return kShapes[ch - kFirstBox]; }

// The arms of a drawn character that take part: a line's first cell counts
// its forward arm only, its last cell its backward arm only.
std::uint8_t counted_arms(std::uint8_t arms, DrawnPart part) {
  bool horizontal = (arms & kHorizontalArms) != 0;
  switch (part) {
    case DrawnPart::Whole:
      return arms;
    case DrawnPart::LineStart:
      return arms & (horizontal ? kRight : kDown);
    case DrawnPart::LineEnd:
      return arms & (horizontal ? kLeft : kUp);
  }
  return arms;
}

std::uint8_t char_for(std::uint8_t arms, Weight vertical, Weight horizontal) {
  // No box character has a single arm; a lone arm is shown as the full line
  // of its axis (only "up" becomes a vertical line). Merging with a character
  // already on the screen always brings at least two arms, so this only
  // guards the table lookup.
  if (arms == kUp || arms == kDown) arms = kVerticalArms;
  if (arms == kLeft || arms == kRight) arms = kHorizontalArms;
  // Weights of an axis without arms play no part.
  if ((arms & kVerticalArms) == 0) vertical = kSingle;
  if ((arms & kHorizontalArms) == 0) horizontal = kSingle;
  std::uint8_t ch = kLookup[shape_index(arms, vertical, horizontal)];
  assert(ch != 0);
  return ch;
}

}  // namespace

bool is_box_char(std::uint8_t ch) { return ch >= kFirstBox && ch <= kLastBox; }

std::uint8_t merge_box_char(std::uint8_t existing, std::uint8_t drawn, DrawnPart part) {
  assert(is_box_char(drawn));
  if (existing == ' ' || existing == 0) return drawn;
  if (!is_box_char(existing)) return existing;

  BoxShape old_shape = shape_of(existing);
  BoxShape new_shape = shape_of(drawn);
  std::uint8_t new_arms = counted_arms(new_shape.arms, part);

  auto heavier = [](bool old_has, Weight old_w, bool new_has, Weight new_w) {
    bool is_double = (old_has && old_w == kDouble) || (new_has && new_w == kDouble);
    return is_double ? kDouble : kSingle;
  };
  Weight vertical = heavier(old_shape.arms & kVerticalArms, old_shape.vertical, new_arms & kVerticalArms,
                            new_shape.vertical);
  Weight horizontal = heavier(old_shape.arms & kHorizontalArms, old_shape.horizontal,
                              new_arms & kHorizontalArms, new_shape.horizontal);
  return char_for(old_shape.arms | new_arms, vertical, horizontal);
}

}  // namespace framework
