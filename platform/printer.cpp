// The standard printer: a command fed through a pipe (fork and execvp, no
// shell) or the append-only printer file. SIGPIPE is held back around every
// write to the pipe, so a command that stops reading gives a result value
// instead of ending the program, whatever the program's signal settings.
#include "platform/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/dos_files.h"

namespace platform {

namespace {

constexpr int kExecFailedStatus = 127;
constexpr char kFormFeed = '\f';

// Blocks SIGPIPE for its lifetime. A SIGPIPE raised meanwhile by a write to
// a pipe without reader is taken out of the pending set again, unless one
// was already pending before.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalHeld() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        timespec no_wait{};
        while (sigtimedwait(&pipe_, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_, old_;
  bool was_pending_ = false;
};

void close_quietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Waits for the process; its exit status, 128 + signal when a signal ended
// it, or -1 when it cannot be waited for.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// In the child after fork: only async-signal-safe calls up to the exec.
[[noreturn]] void run_child(char* const* argv, int input, int report) {
  int null_device = ::open("/dev/null", O_WRONLY);
  ::dup2(input, STDIN_FILENO);
  if (null_device >= 0) {
    ::dup2(null_device, STDOUT_FILENO);
    ::dup2(null_device, STDERR_FILENO);
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  // The program ignores SIGPIPE and SIGXFSZ for itself; the command gets the
  // ordinary actions.
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGXFSZ}) ::sigaction(s, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execvp(argv[0], argv);
  int error = errno;
  ssize_t ignored = ::write(report, &error, sizeof error);
  (void)ignored;
  ::_exit(kExecFailedStatus);
}

}  // namespace

std::string printer_setting() {
  const char* value = ::getenv(kPrinterVariable);
  return value ? std::string(value) : std::string();
}

std::vector<std::string> printer_command_words(std::string_view setting) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < setting.size()) {
    while (i < setting.size() && (setting[i] == ' ' || setting[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < setting.size() && setting[i] != ' ' && setting[i] != '\t') ++i;
    if (i > start) words.emplace_back(setting.substr(start, i - start));
  }
  return words;
}

RealPrinter::~RealPrinter() {
  if (is_open()) close();
}

PrinterResult RealPrinter::open(std::string_view setting) {
  if (is_open()) close();
  failure_ = PrinterResult::Ok;
  std::vector<std::string> words = printer_command_words(setting);
  if (!words.empty()) return start_command(words);
  std::filesystem::path file = resolve_name(kPrinterFileName);
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  return fd_ >= 0 ? PrinterResult::Ok : PrinterResult::FileNotOpened;
}

PrinterResult RealPrinter::start_command(const std::vector<std::string>& words) {
  std::vector<std::string> text = words;
  std::vector<char*> argv;
  for (std::string& w : text) argv.push_back(w.data());
  argv.push_back(nullptr);

  int data[2], report[2];
  if (::pipe2(data, O_CLOEXEC) < 0) return PrinterResult::NotStarted;
  if (::pipe2(report, O_CLOEXEC) < 0) {
    close_quietly(data[0]);
    close_quietly(data[1]);
    return PrinterResult::NotStarted;
  }
  pid_t pid = ::fork();
  if (pid == 0) run_child(argv.data(), data[0], report[1]);
  close_quietly(data[0]);
  close_quietly(report[1]);
  if (pid < 0) {
    close_quietly(data[1]);
    close_quietly(report[0]);
    return PrinterResult::NotStarted;
  }
  // The report pipe closes without a word when the exec succeeded.
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close_quietly(report[0]);
  if (got != 0) {
    close_quietly(data[1]);
    wait_for(pid);
    return PrinterResult::NotStarted;
  }
  fd_ = data[1];
  pid_ = pid;
  return PrinterResult::Ok;
}

PrinterResult RealPrinter::write_bytes(std::string_view bytes) {
  if (!is_open()) return PrinterResult::NotOpen;
  if (failure_ != PrinterResult::Ok) return failure_;
  PipeSignalHeld held;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // To a command any failure (EPIPE above all) means it stopped reading.
      failure_ = to_command() ? PrinterResult::Stopped : PrinterResult::WriteFailed;
      return failure_;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return PrinterResult::Ok;
}

PrinterResult RealPrinter::write_line(std::string_view text) {
  std::string line(text);
  line += to_command() ? "\n" : "\r\n";
  return write_bytes(line);
}

PrinterResult RealPrinter::form_feed() { return write_bytes(std::string_view(&kFormFeed, 1)); }

PrinterResult RealPrinter::close() {
  if (!is_open()) return PrinterResult::NotOpen;
  PrinterResult result = failure_;
  int closed = ::close(fd_);
  fd_ = -1;
  if (to_command()) {
    int status = wait_for(pid_);
    pid_ = -1;
    if (result == PrinterResult::Ok && status != 0) result = PrinterResult::CommandFailed;
  } else if (result == PrinterResult::Ok && closed < 0) {
    result = PrinterResult::WriteFailed;
  }
  failure_ = PrinterResult::Ok;
  return result;
}

}  // namespace platform
