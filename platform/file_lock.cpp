// Lock files: made on first use, locked with flock, removed by the holder
// when it gives the lock up. A program that finds the file removed (or made
// again) between its open and its lock locks the new file instead, so two
// programs never both hold a lock on one name.
#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "platform/dos_files.h"
#include "platform/file_faults.h"

namespace platform {

namespace {

constexpr int kAttempts = 16;
constexpr std::chrono::milliseconds kWaitStep{5};

// The descriptors this program left held for the program that replaces it.
std::set<int>& left_here() {
  static std::set<int> fds;
  return fds;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_), owner_(other.owner_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    owner_ = other.owner_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

LockResult FileLock::take(std::string_view dos_name, int* error) {
  return take(dos_name, LockMode::Exclusive, 0, error);
}

LockResult FileLock::take(std::string_view dos_name, LockMode mode, double wait_seconds, int* error) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
  for (;;) {
    const LockResult result = take_once(dos_name, mode, error);
    if (result != LockResult::Busy || std::chrono::steady_clock::now() >= deadline) return result;
    std::this_thread::sleep_for(kWaitStep);
  }
}

LockResult FileLock::take_once(std::string_view dos_name, LockMode mode, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  err = 0;
  release();
  const std::filesystem::path path = resolve_name(dos_name);
  if (path.empty()) {
    err = ENOENT;
    return LockResult::Failed;
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = file_calls::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
      err = errno;
      return LockResult::Failed;
    }
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      err = errno != 0 ? errno : EINVAL;
      ::close(fd);
      return LockResult::Failed;
    }
    int rc;
    do rc = ::flock(fd, (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK && mode == LockMode::Exclusive && take_over_kept(opened, path))
        return LockResult::Locked;
      if (e == EWOULDBLOCK) return LockResult::Busy;
      err = e;
      return LockResult::Failed;
    }
    // The holder before us removes the file when it gives the lock up: the
    // lock counts only on the file the name still names.
    struct stat named;
    if (::stat(path.c_str(), &named) == 0 && same_file(opened, named)) {
      fd_ = fd;
      owner_ = ::getpid();
      path_ = path;
      return LockResult::Locked;
    }
    ::close(fd);
  }
  err = EAGAIN;
  return LockResult::Failed;
}

bool FileLock::keep_across_replacement() {
  if (fd_ < 0) return false;
  const int flags = ::fcntl(fd_, F_GETFD);
  return flags >= 0 && ::fcntl(fd_, F_SETFD, flags & ~FD_CLOEXEC) == 0;
}

void FileLock::close_on_replacement() {
  if (fd_ < 0) return;
  const int flags = ::fcntl(fd_, F_GETFD);
  if (flags >= 0) ::fcntl(fd_, F_SETFD, flags | FD_CLOEXEC);
}

void FileLock::leave_held() {
  if (fd_ < 0) return;
  left_here().insert(fd_);
  fd_ = -1;
}

void release_left_locks() {
  for (int fd : left_here()) ::close(fd);
  left_here().clear();
}

bool FileLock::take_over_kept(const struct stat& opened, const std::filesystem::path& path) {
  // Only a descriptor kept open across exec on purpose: every other one of
  // the program's own (and those a forked child shares with its parent) is
  // closed on exec.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (...) {
      continue;
    }
    if (left_here().count(fd) != 0) continue;  // left for the next program, not taken back
    const int flags = ::fcntl(fd, F_GETFD);
    struct stat kept;
    if (flags < 0 || (flags & FD_CLOEXEC) != 0 || ::fstat(fd, &kept) != 0 || !same_file(kept, opened))
      continue;
    // The lock of the kept descriptor is this program's own: taking it again
    // through the same open file succeeds.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
    ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    fd_ = fd;
    owner_ = ::getpid();
    path_ = path;
    return true;
  }
  return false;
}

void FileLock::release() {
  if (fd_ < 0) return;
  // Only a holder that has the file to itself removes it: an exclusive one,
  // or a shared one that no other holder shares it with any more.
  if (owner_ == ::getpid() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace platform
