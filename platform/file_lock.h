// A mark that one program is using a file, held as an exclusive advisory
// lock (flock) on a lock file of its own beside it. The descriptor is
// close-on-exec, so the system gives the lock up whenever the program ends,
// however it ends, and when it replaces itself with another program. A
// second program's attempt never waits: it is told the lock is busy. Locks
// of one program exclude each other too (each is its own open of the file).
#pragma once

#include <sys/types.h>

#include <sys/stat.h>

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
  // Keeps the lock held across the replacement of this program by the next
  // one (its descriptor is no longer closed on exec), which takes it over
  // with take(): an exclusive take of a lock file that finds it busy looks
  // for such a descriptor of its own first. For a hand-over to a program
  // that takes the same lock at its start; the lock is never free in
  // between. False when the descriptor cannot be kept.
  bool keep_across_replacement();
  // Closes the descriptor on exec again (after a replacement that failed).
  void close_on_replacement();
  // Lets go of the descriptor without closing it or removing the lock
  // file: the lock stays with the open descriptor (kept across the
  // replacement, for the next program to take over). The program that let
  // go never takes it over itself.
  void leave_held();
  // Removes the lock file and gives the lock up; nothing when not held. A
  // child process that inherited the descriptor never removes the file, and
  // neither does a shared holder while other holders remain.
  void release();

 private:
  LockResult take_once(std::string_view dos_name, LockMode mode, int* error);
  // Takes over a descriptor of this program, left open across its start by
  // the program it replaced, on the lock file `opened` (which the name still
  // names); true when it did.
  bool take_over_kept(const struct stat& opened, const std::filesystem::path& path);

  int fd_ = -1;
  pid_t owner_ = 0;
  std::filesystem::path path_;
};

// Gives up every lock this program left held for the next one: after a
// replacement that failed, the locks are nobody's otherwise.
void release_left_locks();

}  // namespace platform
