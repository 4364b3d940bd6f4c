// The system calls the file services make (open, read, write, fsync, close,
// rename), each through one small wrapper, and the faults a test can inject
// into them: the chosen call fails with a chosen errno, after a number of
// calls that succeed, or writes only part of its bytes. Nothing is injected
// unless a test arms a fault; unarmed, a wrapper costs one relaxed atomic
// load beside its system call. Not a fake file system: every call that no
// fault strikes is the real one.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

enum class FileCall { Open, Read, Write, Fsync, Close, Rename };

// `times` for a fault that strikes every matching call until the reset.
constexpr int kEveryCall = -1;

struct FileFault {
  FileCall call = FileCall::Write;
  int error = 0;  // errno of the failing call
  int after = 0;  // matching calls that succeed before the fault strikes
  int times = 1;  // matching calls that fail once it strikes, or kEveryCall
  // Write only: the first striking call writes this many bytes (at most
  // what it was asked for) and returns their count, as a nearly full disk
  // does; the `times` calls after it fail. Negative: no short write.
  long short_write = -1;
  // Only calls on a path holding this text count (the path a descriptor was
  // opened on, for read, write, fsync and close; either name of a rename).
  // Empty: every call of the kind.
  std::string path_contains;
  // Nonzero: the striking call raises this signal before it is made, as a
  // crash (SIGKILL) at that point would end the program.
  int signal = 0;
};

// Adds a fault; several armed faults count and strike independently. A fault
// that has failed its `times` calls is spent.
void arm_file_fault(const FileFault& fault);
// Removes every fault and sets the struck count to 0.
void reset_file_faults();
// Calls that faults have failed or shortened since the last reset.
int file_faults_struck();

// Arms faults for the life of a scope and removes all faults when it ends.
class FileFaultScope {
 public:
  FileFaultScope() = default;
  explicit FileFaultScope(const FileFault& fault) { arm_file_fault(fault); }
  ~FileFaultScope() { reset_file_faults(); }
  FileFaultScope(const FileFaultScope&) = delete;
  FileFaultScope& operator=(const FileFaultScope&) = delete;
  void arm(const FileFault& fault) { arm_file_fault(fault); }
};

// The wrappers the file services call in place of the system calls. Each
// returns what the system call returns, with errno; a descriptor whose close
// a fault fails is closed all the same, as Linux does.
namespace file_calls {
int open(const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* data, std::size_t size);
ssize_t pread(int fd, void* data, std::size_t size, off_t offset);
ssize_t write(int fd, const void* data, std::size_t size);
ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset);
int fsync(int fd);
int close(int fd);
int rename(const char* from, const char* to);
// Renames only when `to` does not exist (renameat2 with RENAME_NOREPLACE).
int rename_noreplace(const char* from, const char* to);
}  // namespace file_calls

}  // namespace platform
