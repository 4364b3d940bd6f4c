// A small program for the terminal's end-to-end test: draws a double box
// round the whole screen with code page characters, then shows each key it
// reads as hexadecimal on row 5 until Esc; F2 opens the command processor
// as the execute key does; F3 suspends the terminal, records the terminal
// modes in "probe_suspended.txt" as another program started in its place
// would find them and in "probe_alternate.txt" whether the terminal still
// shows the program screen (1) or the shell's (0), and resumes; F4 writes past the file-size limit and shows
// how each kind of write failed on row 6; F5 overflows the stack and F6
// aborts, as a program crashes. It records its process id in
// "probe_pid.txt"; on a termination signal its cleanup leaves a file
// "probe_cleanup.txt" in the current directory.
//
// "terminal_probe --wait" runs the probe as a child and, when it has ended,
// prints how: "probe ended with status N" or "probe ended by signal N".
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/dos_files.h"
#include "platform/file_table.h"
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

int run_and_report(const char* self) {
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execl(self, self, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 2;
  }
  if (WIFSIGNALED(status)) std::printf("probe ended by signal %d\n", WTERMSIG(status));
  else std::printf("probe ended with status %d\n", WEXITSTATUS(status));
  return 0;
}

volatile bool g_bottom = false;  // never set: the recursion has no end

int overflow_stack(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (g_bottom) return frame[0];
  return overflow_stack(depth + 1) + frame[0];
}

std::string error_name(int error) { return error == EFBIG ? "EFBIG" : std::to_string(error); }

// Each kind of write, of more than the file-size limit allows: a numbered
// output file NEW.TXT, a whole-file replacement of OLD.TXT and a copy of
// BIG.TXT over COPY.TXT.
std::string write_past_limit() {
  const std::string block(4096, 'x');
  platform::FileTable files;
  int print_error = files.open(1, "NEW.TXT", platform::FileMode::Output);
  for (int i = 0; i < 64 && print_error == 0; ++i) print_error = files.write(1, block);
  files.close(1);
  int replace_error = 0;
  const bool replaced = platform::write_whole_file("OLD.TXT", std::string(256 * 1024, 'y'), &replace_error);
  const bool copied = platform::copy_file("BIG.TXT", "COPY.TXT");
  return "print " + std::to_string(print_error) + " replace " +
         (replaced ? "ok" : error_name(replace_error)) + " copy " + (copied ? "ok" : "failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--wait") return run_and_report("/proc/self/exe");
  std::ofstream("probe_pid.txt") << getpid() << "\n";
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
      std::system(
          "stty -a | tr ' ;' '\\n\\n' | grep -E -x -e '-?(icanon|echo)' | tr '\\n' ' '"
          " > probe_suspended.txt");
      // Whether the terminal is still on the program's screen, as the
      // terminal multiplexer the probe runs in sees it.
      std::system("tmux display-message -p '#{alternate_on}' > probe_alternate.txt 2>/dev/null");
      terminal->resume();
    }
    if (*key == std::string("\0\x3E", 2)) {
      put(video, 6, 3, std::string(70, ' '));
      put(video, 6, 3, write_past_limit() + " .");
    }
    if (*key == std::string("\0\x3F", 2)) overflow_stack(0);
    if (*key == std::string("\0\x40", 2)) std::abort();
    put(video, 5, 3, std::string(70, ' '));
    put(video, 5, 3, "key " + std::to_string(++count) + ": " + hex(*key) + " .");
  }
  terminal->shutdown();
  return 0;
}
