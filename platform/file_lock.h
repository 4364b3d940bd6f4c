// A mark that one program is using a file, held as an exclusive advisory
// lock (flock) on a lock file of its own beside it. The descriptor is
// close-on-exec, so the system gives the lock up whenever the program ends,
// however it ends, and when it replaces itself with another program. A
// second program's attempt never waits: it is told the lock is busy. Locks
// of one program exclude each other too (each is its own open of the file).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace platform {

enum class LockResult { Locked, Busy, Failed };
// Exclusive: one holder. Shared: any number of shared holders together, and
// no exclusive one beside them.
enum class LockMode { Exclusive, Shared };

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock on the lock file `dos_name` (made when missing). Busy
  // when another holder has it; Failed, with the errno in `error`, when the
  // lock file cannot be made or locked. A lock already held is given up
  // first.
  LockResult take(std::string_view dos_name, int* error = nullptr);
  // The same in `mode`, waiting up to `wait_seconds` (on the monotonic
  // clock, in short steps) while other holders have it: Busy when they
  // still do at the end. For locks held only for a moment (a few file
  // operations), never over a wait for the user.
  LockResult take(std::string_view dos_name, LockMode mode, double wait_seconds, int* error = nullptr);
  bool held() const { return fd_ >= 0; }
  // Removes the lock file and gives the lock up; nothing when not held. A
  // child process that inherited the descriptor never removes the file, and
  // neither does a shared holder while other holders remain.
  void release();

 private:
  LockResult take_once(std::string_view dos_name, LockMode mode, int* error);

  int fd_ = -1;
  pid_t owner_ = 0;
  std::filesystem::path path_;
};

}  // namespace platform
