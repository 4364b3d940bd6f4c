// The file system-call wrappers and the injector behind them. The injector
// is consulted only while a fault is armed; its state is behind a mutex so
// that a test may arm faults while another thread writes.
#include "platform/file_faults.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Armed {
  FileFault fault;
  int passed = 0;          // matching calls let through so far
  int failed = 0;          // matching calls failed so far
  bool shortened = false;  // the short write has been made
};

struct Injector {
  std::atomic<bool> armed{false};
  std::mutex mutex;
  std::vector<Armed> faults;
  int struck = 0;
};

Injector& injector() {
  static Injector instance;
  return instance;
}

std::string path_of_descriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  ssize_t n = ::readlink(link, target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// What a call does when faults are armed.
struct Verdict {
  int error = 0;          // nonzero: fail with this errno
  long short_write = -1;  // nonnegative: write only this many bytes
};

bool spent(const Armed& a) {
  const FileFault& f = a.fault;
  bool short_write_left = f.call == FileCall::Write && f.short_write >= 0 && !a.shortened;
  return !short_write_left && f.times != kEveryCall && a.failed >= f.times;
}

// Counts the call against every matching fault; the first that strikes
// decides. `paths` gives the path or paths the call works on, computed only
// when some fault filters by path.
template <typename Paths>
Verdict consult(FileCall call, Paths paths) {
  Injector& in = injector();
  std::lock_guard<std::mutex> lock(in.mutex);
  Verdict verdict;
  bool decided = false;
  std::vector<std::string> names;
  bool named = false;
  for (Armed& a : in.faults) {
    const FileFault& f = a.fault;
    if (f.call != call || spent(a)) continue;
    if (!f.path_contains.empty()) {
      if (!named) {
        names = paths();
        named = true;
      }
      bool hit = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return n.find(f.path_contains) != std::string::npos;
      });
      if (!hit) continue;
    }
    if (a.passed < f.after) {
      ++a.passed;
      continue;
    }
    if (decided) continue;
    decided = true;
    if (f.signal != 0) ::raise(f.signal);
    if (call == FileCall::Write && f.short_write >= 0 && !a.shortened) {
      verdict.short_write = f.short_write;
      a.shortened = true;
    } else {
      verdict.error = f.error;
      ++a.failed;
    }
    ++in.struck;
  }
  return verdict;
}

bool armed() { return injector().armed.load(std::memory_order_relaxed); }

Verdict consult_fd(FileCall call, int fd) {
  return consult(call, [fd] { return std::vector<std::string>{path_of_descriptor(fd)}; });
}

Verdict consult_paths(FileCall call, const char* a, const char* b = nullptr) {
  return consult(call, [a, b] {
    std::vector<std::string> out{a ? a : ""};
    if (b) out.emplace_back(b);
    return out;
  });
}

int fail(int error) {
  errno = error;
  return -1;
}

// A write on `fd` as the armed faults have it: false, with errno set, when
// it fails; else `size` is cut to the length of a short write (which may be
// 0: the system call then writes nothing and returns 0).
bool admit_write(int fd, std::size_t& size) {
  Verdict v = consult_fd(FileCall::Write, fd);
  if (v.error) {
    errno = v.error;
    return false;
  }
  if (v.short_write >= 0) size = std::min(size, static_cast<std::size_t>(v.short_write));
  return true;
}

}  // namespace

void arm_file_fault(const FileFault& fault) {
  Injector& in = injector();
  std::lock_guard<std::mutex> lock(in.mutex);
  in.faults.push_back(Armed{fault});
  in.armed.store(true, std::memory_order_relaxed);
}

void reset_file_faults() {
  Injector& in = injector();
  std::lock_guard<std::mutex> lock(in.mutex);
  in.faults.clear();
  in.struck = 0;
  in.armed.store(false, std::memory_order_relaxed);
}

int file_faults_struck() {
  Injector& in = injector();
  std::lock_guard<std::mutex> lock(in.mutex);
  return in.struck;
}

namespace file_calls {

int open(const char* path, int flags, mode_t mode) {
  if (armed()) {
    if (Verdict v = consult_paths(FileCall::Open, path); v.error) return fail(v.error);
  }
  return ::open(path, flags, mode);
}

ssize_t read(int fd, void* data, std::size_t size) {
  if (armed()) {
    if (Verdict v = consult_fd(FileCall::Read, fd); v.error) return fail(v.error);
  }
  return ::read(fd, data, size);
}

ssize_t pread(int fd, void* data, std::size_t size, off_t offset) {
  if (armed()) {
    if (Verdict v = consult_fd(FileCall::Read, fd); v.error) return fail(v.error);
  }
  return ::pread(fd, data, size, offset);
}

ssize_t write(int fd, const void* data, std::size_t size) {
  if (armed() && !admit_write(fd, size)) return -1;
  return ::write(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
  if (armed() && !admit_write(fd, size)) return -1;
  return ::pwrite(fd, data, size, offset);
}

int fsync(int fd) {
  if (armed()) {
    if (Verdict v = consult_fd(FileCall::Fsync, fd); v.error) return fail(v.error);
  }
  return ::fsync(fd);
}

int close(int fd) {
  if (armed()) {
    if (Verdict v = consult_fd(FileCall::Close, fd); v.error) {
      ::close(fd);
      return fail(v.error);
    }
  }
  return ::close(fd);
}

int rename(const char* from, const char* to) {
  if (armed()) {
    if (Verdict v = consult_paths(FileCall::Rename, from, to); v.error) return fail(v.error);
  }
  return ::rename(from, to);
}

int rename_noreplace(const char* from, const char* to) {
  if (armed()) {
    if (Verdict v = consult_paths(FileCall::Rename, from, to); v.error) return fail(v.error);
  }
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

}  // namespace file_calls

}  // namespace platform
