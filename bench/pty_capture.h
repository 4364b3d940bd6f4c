// The master side of a pseudo-terminal for benchmarks that count the bytes
// the terminal is sent: a thread drains it so the terminal never blocks, and
// sync() returns the bytes of one present.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/machine.h"
#include "platform/terminal.h"

namespace bench_support {

// The master side of a pty, drained by a thread so the terminal never blocks.
// sync() marks the end of one present and returns the bytes sent for it.
class PtyCapture {
 public:
  PtyCapture() {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
    reader_ = std::thread([this] { drain(); });
  }
  ~PtyCapture() {
    stop_ = true;
    reader_.join();
    close(master_);
  }
  int slave() const { return slave_; }
  // The bytes of the last present sync() measured.
  const std::string& last() const { return last_; }

  std::size_t sync() {
    const std::string marker = "\x01mark" + std::to_string(++marks_) + "\x01";
    if (write(slave_, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size())) std::abort();
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto at = data_.find(marker);
        if (at != std::string::npos) {
          const std::size_t bytes = at;
          last_.assign(data_, 0, at);
          data_.erase(0, at + marker.size());
          return bytes;
        }
      }
      std::this_thread::yield();
    }
  }

 private:
  void drain() {
    char buf[8192];
    while (!stop_) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      data_.append(buf, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string data_, last_;
  int marks_ = 0;
};

// A terminal on the slave side of `pty` showing `video`, as a program's
// terminal would be on a real one (TERM=`term`, xterm-256color unless told,
// no signal handling). Aborts the benchmark when the terminal cannot start.
inline std::unique_ptr<platform::Terminal> open_terminal_on(PtyCapture& pty, platform::Video& video,
                                                            const char* term = "xterm-256color") {
  setenv("TERM", term, 1);
  platform::TerminalOptions options;
  options.input = fdopen(dup(pty.slave()), "r");
  options.output = fdopen(dup(pty.slave()), "w");
  options.handle_signals = false;
  std::string error;
  auto terminal = platform::Terminal::open(video, error, options);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return terminal;
}

}  // namespace bench_support
