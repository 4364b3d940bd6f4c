// A small program for the lock test: takes the lock on the lock file named
// by its argument, as a program started in place of another does, writes
// "L" (locked), "B" (busy) or "F" (failed) to its standard output and holds
// the lock until its standard input ends.
#include <unistd.h>

#include <cstdio>

#include "platform/file_lock.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  platform::FileLock lock;
  const platform::LockResult result = lock.take(argv[1]);
  std::fputs(result == platform::LockResult::Locked ? "L"
             : result == platform::LockResult::Busy ? "B"
                                                    : "F",
             stdout);
  std::fflush(stdout);
  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  return 0;
}
