// The edit locks of program definitions, one at most for each program: an
// exclusive flock on a lock file beside the definitions (platform::FileLock).
#include "progdef/definition_lock.h"

#include <map>
#include <utility>

#include "platform/file_lock.h"

namespace progdef {

namespace {

struct HeldLock {
  std::string file;
  platform::FileLock lock;
};

std::map<const framework::Program*, HeldLock>& held_locks() {
  static std::map<const framework::Program*, HeldLock> locks;
  return locks;
}

std::string lock_file(const framework::Program& p, const std::string& program) {
  return p.config.definition_directory + "." + program + ".pdlock";
}

}  // namespace

bool lock_program_definition(framework::Program& p, const std::string& program) {
  const std::string file = lock_file(p, program);
  auto& locks = held_locks();
  auto it = locks.find(&p);
  if (it != locks.end() && it->second.file == file) return true;
  unlock_program_definition(p);
  HeldLock held{file, {}};
  const platform::LockResult result = held.lock.take(file);
  if (result == platform::LockResult::Locked) locks.emplace(&p, std::move(held));
  return result != platform::LockResult::Busy;  // Failed: on without a lock
}

void unlock_program_definition(framework::Program& p) { held_locks().erase(&p); }

void pass_program_definition_lock(framework::Program& p) {
  // Programs that follow one another in one process take the lock afresh.
  if (!p.machine.replaced_by_exec) return;
  auto& locks = held_locks();
  auto it = locks.find(&p);
  if (it == locks.end()) return;
  if (it->second.lock.keep_across_replacement()) it->second.lock.leave_held();
  locks.erase(it);
}

}  // namespace progdef
