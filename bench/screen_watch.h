// What a terminal shows of the bytes a program sends, for the benchmarks
// that wait for a program's screen on a pseudo-terminal: the visible
// characters, and the switches to and from the alternate screen. Escape
// sequences (CSI, OSC, DCS and the short ESC forms) and control characters
// are not cell text; every byte of a UTF-8 sequence is. Titles are looked
// for in the visible characters with the blanks left out (the terminal
// library may move over a blank instead of writing it).
#pragma once

#include <string>
#include <string_view>

namespace bench_support {

class ScreenWatch {
 public:
  void feed(std::string_view bytes) {
    for (char c : bytes) step(static_cast<unsigned char>(c));
  }
  // True once `title` was written since the last mark.
  bool shows(std::string_view title) const { return contains(text_, title); }
  // True once `title` was written on the alternate screen, before the
  // first switch back to the normal screen since the last mark.
  bool shows_on_alternate_screen(std::string_view title) const { return contains(alternate_text_, title); }
  // The terminal was switched to the alternate screen (at any time).
  bool alternate_screen() const { return alternate_; }
  // The switches back to the normal screen since the last mark.
  int left_alternate_screen() const { return left_; }
  void mark() {
    text_.clear();
    alternate_text_.clear();
    left_ = 0;
  }

 private:
  enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };

  static bool contains(const std::string& text, std::string_view title) {
    std::string t;
    for (char c : title)
      if (c != ' ') t += c;
    return !t.empty() && text.find(t) != std::string::npos;
  }

  void step(unsigned char b) {
    switch (state_) {
      case State::Ground:
        if (b == 0x1B) {
          state_ = State::Escape;
        } else if (b > 0x20 && b != 0x7F) {
          text_ += static_cast<char>(b);
          if (alternate_ && left_ == 0) alternate_text_ += static_cast<char>(b);
        }
        return;
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          csi_.clear();
        } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
          state_ = State::String;
        } else if (b >= 0x20 && b <= 0x2F) {
          state_ = State::EscapeIntermediate;
        } else {
          state_ = State::Ground;
        }
        return;
      case State::EscapeIntermediate:
        if (b >= 0x30 && b <= 0x7E) state_ = State::Ground;
        return;
      case State::Csi:
        if (b >= 0x40 && b <= 0x7E) {
          csi_ += static_cast<char>(b);
          end_csi();
          state_ = State::Ground;
        } else if (csi_.size() < 32) {
          csi_ += static_cast<char>(b);
        }
        return;
      case State::String:
        if (b == 0x07) state_ = State::Ground;
        if (b == 0x1B) state_ = State::StringEscape;
        return;
      case State::StringEscape:
        state_ = b == '\\' ? State::Ground : State::String;
        return;
    }
  }

  void end_csi() {
    if (csi_ == "?1049h" || csi_ == "?1047h" || csi_ == "?47h") alternate_ = true;
    if (alternate_ && (csi_ == "?1049l" || csi_ == "?1047l" || csi_ == "?47l")) ++left_;
  }

  State state_ = State::Ground;
  std::string csi_, text_, alternate_text_;
  bool alternate_ = false;
  int left_ = 0;
};

}  // namespace bench_support
