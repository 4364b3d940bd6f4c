// Turns what the terminal library delivers (typed characters, named function
// keys, escape prefixes) into DOS key values: one character, or character 0
// followed by the BIOS scan code. Pure: it knows key names, not key codes, so
// it runs without a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/machine.h"

namespace platform {

// One unit of keyboard input as the terminal reads it.
struct RawInput {
  enum class Kind { Character, FunctionKey };
  Kind kind = Kind::Character;
  char32_t character = 0;  // Character: the Unicode character, controls included
  std::string name;        // FunctionKey: its name ("KEY_UP", "KEY_F(1)", "kEND5")
};

// DOS scan codes the decoder produces, by key.
namespace scan {
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr std::uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr std::uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr std::uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117;
constexpr std::uint8_t kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132;
constexpr std::uint8_t kAlt1 = 120;  // Alt+1..Alt+9 are 120..128, Alt+0 129
constexpr std::uint8_t kF11 = 133, kF12 = 134;
constexpr std::uint8_t kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
}  // namespace scan

// The value of an extended key: character 0, then the scan code.
KeyValue extended_key(std::uint8_t scan_code);

// The scan code of Alt with a letter (either case) or a digit; nothing for
// any other character.
std::optional<std::uint8_t> alt_scan_code(char32_t ch);

// The key value of a named function key; nothing for a name that is not a
// key of the PC keyboard (such keys are dropped, never typed).
std::optional<KeyValue> named_key(const std::string& name);

// Feeds on raw input one unit at a time and queues complete key values.
// Escape starts a prefix: a letter or digit after it is Alt with that key;
// "ESC [ ... final" and "ESC O x" sequences the terminal library did not know
// are swallowed whole. When no more input is waiting, end_of_input() turns a
// lone Escape into the Esc key.
class KeyDecoder {
 public:
  void feed(const RawInput& input);
  // No further input is waiting right now: complete or drop a pending prefix.
  void end_of_input();
  // True while a prefix waits for its next unit; read on without waiting.
  bool pending() const { return state_ != State::Ground; }
  // The next complete key value, oldest first.
  std::optional<KeyValue> next();

 private:
  enum class State { Ground, Escape, Csi, Ss3 };
  void feed_ground(char32_t ch);
  void feed_character(char32_t ch);
  State state_ = State::Ground;
  std::deque<KeyValue> keys_;
};

}  // namespace platform
