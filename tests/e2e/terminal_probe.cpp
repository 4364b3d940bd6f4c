// A small program for the terminal's end-to-end test: draws a double box
// round the whole screen with code page characters, then shows each key it
// reads as hexadecimal on row 5 until Esc; F2 opens the command processor
// as the execute key does; F3 suspends the terminal, records the terminal
// modes in "probe_suspended.txt" as another program started in its place
// would find them, and resumes. On a termination signal its cleanup leaves a file
// "probe_cleanup.txt" in the current directory.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/terminal.h"

namespace {

void put(platform::Video& v, int row, int col, const std::string& text, int attr = 0x07) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= platform::kScreenCols; ++i)
    v.at(row, col + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]),
                                            static_cast<std::uint8_t>(attr)};
}

void draw_frame(platform::Video& v) {
  const int r = platform::kScreenRows, c = platform::kScreenCols;
  for (int col = 2; col < c; ++col) v.at(1, col).ch = v.at(r, col).ch = 0xCD;
  for (int row = 2; row < r; ++row) v.at(row, 1).ch = v.at(row, c).ch = 0xBA;
  v.at(1, 1).ch = 0xC9;
  v.at(1, c).ch = 0xBB;
  v.at(r, 1).ch = 0xC8;
  v.at(r, c).ch = 0xBC;  // the bottom-right cell: drawing it must not scroll
}

std::string hex(const platform::KeyValue& key) {
  std::string out;
  char buf[4];
  for (unsigned char ch : key) {
    std::snprintf(buf, sizeof buf, "%02X", ch);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

}  // namespace

int main() {
  platform::Video video;
  std::string error;
  auto terminal = platform::Terminal::open(video, error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  terminal->set_cleanup([] { std::ofstream("probe_cleanup.txt") << "cleanup ran\n"; });
  draw_frame(video);
  put(video, 2, 3, "QUORVA terminal probe", 0x1E);
  put(video, 3, 3, "glyphs: \xFA\x18\x19\x1A\x1B\xB0\xFE\x7F");
  put(video, 5, 3, "ready");
  video.cursor_row = 5;
  video.cursor_col = 3;
  int count = 0;
  for (;;) {
    auto key = terminal->wait_key(1.0);
    if (!key) continue;
    if (*key == "\x1b") break;
    if (*key == std::string("\0\x3C", 2)) {
      const platform::Video saved = video;
      video.cells.fill(platform::Cell{});
      put(video, 1, 1, "TO RETURN TO THE PROBE ENTER 'EXIT'");
      terminal->run_shell();
      video = saved;
    }
    if (*key == std::string("\0\x3D", 2)) {
      terminal->suspend();
      std::system("stty -a | tr ' ;' '\\n\\n' | grep -E -x -e '-?(icanon|echo)' | tr '\\n' ' '"
                  " > probe_suspended.txt");
      terminal->resume();
    }
    put(video, 5, 3, std::string(70, ' '));
    put(video, 5, 3, "key " + std::to_string(++count) + ": " + hex(*key) + " .");
  }
  terminal->shutdown();
  return 0;
}
