// A private tmux server with one 80 x 25 pane running a command, for tests
// that drive a built program through a real terminal: send keys, read the
// pane, poll for an expected text with a deadline. The server is killed
// when the session object goes.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Removes a test's folder. Programs of a killed tmux server may still be
// ending and writing there for a moment, so it tries again for a while.
inline void remove_folder(const std::filesystem::path& folder) {
  for (int tries = 0; tries < 100; ++tries) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!ec) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in `folder` under
  // TERM=tmux-256color and LANG=C.UTF-8. The pane stays after the command
  // ends, so its last screen can still be read.
  TmuxSession(const std::string& command, const std::string& folder) {
    std::random_device rd;
    name_ = "quorva-e2e-" + std::to_string(rd()) + std::to_string(rd());
    started_ = run({"start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";", "new-session", "-d",
                    "-s", name_, "-x", "80", "-y", "25", "-c", folder,
                    "env TERM=tmux-256color LANG=C.UTF-8 " + command}) == 0;
  }
  ~TmuxSession() { run({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // The server's and the session's name, for commands given to run().
  const std::string& name() const { return name_; }

  // Sends keys in tmux's names ("Up", "M-j", "C-c", "F1", "Escape").
  bool send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", name_};
    args.insert(args.end(), keys.begin(), keys.end());
    return run(args) == 0;
  }

  // The pane's text, one line per row.
  std::string capture() {
    std::string out;
    run({"capture-pane", "-p", "-t", name_}, &out);
    return out;
  }

  // Polls the pane until it shows `text`; false after `seconds`. The
  // deadline is far beyond any program's start on a loaded machine.
  bool wait_for(const std::string& text, double seconds = 30) {
    return poll([&] { return capture().find(text) != std::string::npos; }, seconds);
  }

  // A tmux format value of the pane, e.g. "#{pane_dead}" or "#{pane_pid}".
  std::string pane_value(const std::string& format) {
    std::string out;
    run({"display-message", "-p", "-t", name_, format}, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  bool wait_until_dead(double seconds = 30) {
    return poll([&] { return pane_value("#{pane_dead}") == "1"; }, seconds);
  }

  // Waits until the program in the pane has read every byte typed so far:
  // the pane's terminal holds no input; false after `seconds`. For keys
  // whose reading shows nothing on the screen.
  bool wait_input_read(double seconds = 30) {
    const int fd = ::open(pane_value("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool read = poll(
        [&] {
          int waiting = 0;
          return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
        },
        seconds);
    ::close(fd);
    return read;
  }

  // Runs tmux with `args` against this server; returns its exit status and
  // its output in `out` when asked.
  int run(const std::vector<std::string>& args, std::string* out = nullptr) const {
    std::string cmd = "tmux -L " + quote(name_) + " -f /dev/null";
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " 2>/dev/null";
    std::FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
      if (out != nullptr) out->append(buf, n);
    return pclose(p);
  }

  // A shell word holding `s` literally.
  static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
      if (c == '\'') q += "'\\''";
      else q += c;
    }
    return q + "'";
  }

 private:
  template <typename F>
  static bool poll(F done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  }

  std::string name_;
  bool started_ = false;
};

// A program of this build, by name.
inline std::string bin(const std::string& name) { return std::string(QUORVA_BIN_DIR) + "/" + name; }

// Lays out a fresh disk in `folder` with this build's launcher (`quorva init
// folder`, with the demo definitions when `demo`); true when it did.
inline bool init_disk(const std::filesystem::path& folder, bool demo) {
  const std::string command = TmuxSession::quote(bin("quorva")) + " init " +
                              TmuxSession::quote(folder.string()) + (demo ? " --demo" : "") + " >/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace e2e
