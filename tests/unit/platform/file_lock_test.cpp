// The lock that marks a file as in use: one holder at a time, given up with
// its lock file when released, and given up by the system when the holding
// program dies or replaces itself with another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/file_lock.h"
#include "tests/support/test_machine.h"

namespace {

using platform::FileLock;
using platform::LockResult;

constexpr const char* kLockFile = ".REP.lock";

TEST(FileLock, OneHolderAtATimeAndTheFileGoesWithTheLock) {
  testing_support::TempDir dir;
  FileLock first, second;
  ASSERT_EQ(first.take(kLockFile), LockResult::Locked);
  EXPECT_TRUE(std::filesystem::exists(kLockFile));
  EXPECT_EQ(second.take(kLockFile), LockResult::Busy);
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_FALSE(std::filesystem::exists(kLockFile));
  EXPECT_EQ(second.take(kLockFile), LockResult::Locked);
  FileLock moved = std::move(second);
  EXPECT_EQ(first.take(kLockFile), LockResult::Busy) << "a moved lock is still held";
  EXPECT_FALSE(second.held());
}

// Readers share a lock; a writer waits for the last of them (within its
// wait) and is told Busy when they stay. The lock file goes only with the
// last holder.
TEST(FileLock, SharedHoldersTogetherAndAnExclusiveOneWaitsForThemAll) {
  testing_support::TempDir dir;
  using platform::LockMode;
  FileLock reader1, reader2, writer;
  ASSERT_EQ(reader1.take(kLockFile, LockMode::Shared, 0), LockResult::Locked);
  ASSERT_EQ(reader2.take(kLockFile, LockMode::Shared, 0), LockResult::Locked);
  EXPECT_EQ(writer.take(kLockFile, LockMode::Exclusive, 0.05), LockResult::Busy);
  reader1.release();
  EXPECT_TRUE(std::filesystem::exists(kLockFile)) << "another reader still holds it";
  EXPECT_EQ(writer.take(kLockFile, LockMode::Exclusive, 0), LockResult::Busy);

  // The last reader is in another program, which lets go once the writer
  // has begun to wait.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  reader2.release();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);
    FileLock held;
    if (held.take(kLockFile, LockMode::Shared, 60) != LockResult::Locked) ::_exit(1);
    char byte = 0;
    if (::read(go[0], &byte, 1) != 1) ::_exit(1);
    ::_exit(0);  // the lock goes with the program
  }
  ::close(go[0]);
  // Wait for the child's lock, then release it while the writer waits.
  FileLock probe;
  int status = 0;
  while (probe.take(kLockFile, LockMode::Exclusive, 0) == LockResult::Locked) {
    probe.release();
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the other program ended without its lock";
  }
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  EXPECT_EQ(writer.take(kLockFile, LockMode::Exclusive, 60), LockResult::Locked);
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(reader1.take(kLockFile, LockMode::Shared, 0), LockResult::Busy);
  writer.release();
  EXPECT_FALSE(std::filesystem::exists(kLockFile));
  ::close(go[1]);
}

TEST(FileLock, ALockThatCannotBeMadeFails) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(kLockFile);
  FileLock lock;
  int error = 0;
  EXPECT_EQ(lock.take(kLockFile, &error), LockResult::Failed);
  EXPECT_NE(error, 0);
  EXPECT_EQ(lock.take("NOFOLDER/.REP.lock", &error), LockResult::Failed);
}

// A child process takes the lock and then either waits to be killed or
// replaces itself with another program; the pipe tells the parent when: a
// byte once the lock is held, end of file once the child has gone on to
// exec (the pipe is close-on-exec) or died.
class LockInAnotherProgram : public ::testing::Test {
 protected:
  pid_t start_child(bool exec) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      FileLock lock;
      const char result = lock.take(kLockFile) == LockResult::Locked ? 'L' : 'F';
      if (::write(fds[1], &result, 1) != 1) ::_exit(2);
      if (exec) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        const char failed = 'X';  // no exec: the parent must not take the end for one
        if (::write(fds[1], &failed, 1) != 1) ::_exit(2);
        ::_exit(3);
      }
      ::pause();
      ::_exit(0);
    }
    ::close(fds[1]);
    char result = 0;
    EXPECT_EQ(::read(fds[0], &result, 1), 1);
    EXPECT_EQ(result, 'L');
    if (exec) {
      char more;
      EXPECT_EQ(::read(fds[0], &more, 1), 0);  // the exec closed the child's end
    }
    ::close(fds[0]);
    return pid;
  }

  static void end_child(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }

  testing_support::TempDir dir;
};

TEST_F(LockInAnotherProgram, IsReleasedWhenThatProgramIsKilled) {
  const pid_t pid = start_child(false);
  ASSERT_GT(pid, 0);
  FileLock lock;
  EXPECT_EQ(lock.take(kLockFile), LockResult::Busy);
  end_child(pid);
  EXPECT_EQ(lock.take(kLockFile), LockResult::Locked) << "the lock file a killed holder left is locked again";
}

TEST_F(LockInAnotherProgram, IsReleasedWhenThatProgramIsReplacedByExec) {
  const pid_t pid = start_child(true);
  ASSERT_GT(pid, 0);
  // The kernel lets go of the lock when the exec closes the descriptor, which
  // can finish a moment after the pipe shows the exec; the sleeping program
  // itself never lets go, so a lock taken while it sleeps is the exec's.
  FileLock lock;
  LockResult result = lock.take(kLockFile);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (result == LockResult::Busy && std::chrono::steady_clock::now() < deadline) {
    ::usleep(1000);
    result = lock.take(kLockFile);
  }
  EXPECT_EQ(result, LockResult::Locked) << "the program that replaced the holder holds nothing";
  end_child(pid);
}

// A lock kept across the replacement of its holder is taken over by the
// program that replaces it, and is never free in between: another program
// trying it all the while always finds it busy. A lock this program left
// for the next one, and one a forked child shares with its parent, are
// never taken over.
TEST(FileLock, AKeptLockIsTakenOverByTheReplacingProgramAndNeverFreeInBetween) {
  testing_support::TempDir dir;
  int result[2], hold[2];
  ASSERT_EQ(::pipe(result), 0);
  ASSERT_EQ(::pipe(hold), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileLock lock;
    if (lock.take(kLockFile) != LockResult::Locked || !lock.keep_across_replacement()) ::_exit(3);
    lock.leave_held();
    if (::write(result[1], "T", 1) != 1) ::_exit(3);  // held: the parent may try it now
    ::dup2(result[1], STDOUT_FILENO);
    ::dup2(hold[0], STDIN_FILENO);
    ::close(result[0]);
    ::close(hold[1]);
    const std::string taker = std::string(QUORVA_BIN_DIR) + "/lock_taker";
    ::execl(taker.c_str(), "lock_taker", kLockFile, static_cast<char*>(nullptr));
    ::_exit(4);
  }
  ::close(result[1]);
  ::close(hold[0]);
  char answer = 0;
  ASSERT_EQ(::read(result[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'T');
  // Try the lock until the replacing program says how it fared.
  int free_while_handed_over = 0, tries = 0;
  for (;;) {
    pollfd p{result[0], POLLIN, 0};
    if (::poll(&p, 1, 0) == 1) {
      ASSERT_EQ(::read(result[0], &answer, 1), 1);
      break;
    }
    FileLock other;
    if (other.take(kLockFile) == LockResult::Locked) ++free_while_handed_over;
    ++tries;
  }
  EXPECT_EQ(answer, 'L') << "the replacing program did not take the lock over";
  FileLock other;
  EXPECT_EQ(other.take(kLockFile), LockResult::Busy) << "the replacing program holds it";
  ::close(hold[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(other.take(kLockFile), LockResult::Locked) << "given up when the program ended";
  ::close(result[0]);
  RecordProperty("tries", tries);
  EXPECT_EQ(free_while_handed_over, 0) << "of " << tries << " tries during the replacement";
}

TEST(FileLock, ALockLeftForTheNextProgramOrSharedByAForkIsNotTakenOver) {
  testing_support::TempDir dir;
  {
    FileLock left;
    ASSERT_EQ(left.take(kLockFile), LockResult::Locked);
    ASSERT_TRUE(left.keep_across_replacement());
    left.leave_held();
    FileLock again;
    EXPECT_EQ(again.take(kLockFile), LockResult::Busy) << "this program left it for the next one";
    platform::release_left_locks();
    EXPECT_EQ(again.take(kLockFile), LockResult::Locked) << "given up after a failed replacement";
  }
  FileLock parent;
  ASSERT_EQ(parent.take(kLockFile), LockResult::Locked);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    FileLock child;
    ::_exit(child.take(kLockFile) == LockResult::Busy ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a forked child took its parent's lock over";
}

}  // namespace
