// Flushes through the file-call wrappers, so that tests can fail or count
// them like every other call of the file services.
#include "platform/file_sync.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "platform/file_faults.h"

namespace platform {

namespace fs = std::filesystem;
namespace sys = file_calls;

namespace {

// Names are resolved to host paths, and one helper opens, flushes and closes a path and hands back
// an errno value, or 0. Another turns that value into the bool and the optional error the callers
// see.
int flush(const fs::path& path, int flags) {
  int fd = sys::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  // The errno is saved before the close, which may overwrite it.
  if (sys::fsync(fd) != 0) error = errno;
  sys::close(fd);
  return error;
}

bool result(int e, int* error) {
  if (error) *error = e;
  return e == 0;
}

}  // namespace

bool sync_file(std::string_view dos_name, int* error) {
  const fs::path path = resolve_name(dos_name);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return result(ENOENT, error);
  if (!S_ISREG(st.st_mode)) return result(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, error);
  // With O_NONBLOCK the open does not wait, even if the name has become a pipe since the check.
  return result(flush(path, O_RDONLY | O_NONBLOCK), error);
}

bool sync_folder_of(std::string_view dos_name, int* error) {
  fs::path folder = resolve_name(dos_name).parent_path();
  // A bare name has an empty parent, which open would refuse with ENOENT.
  if (folder.empty()) folder = ".";
  return result(flush(folder, O_RDONLY | O_DIRECTORY), error);
}

bool rename_over(std::string_view from, std::string_view to, int* error) {
  const fs::path source = resolve_name(from);
  const fs::path target = resolve_name(to);
  struct stat st;
  // lstat does not follow links, so a symbolic link as source is refused with EINVAL.
  if (source.empty() || target.empty() || ::lstat(source.c_str(), &st) != 0) return result(ENOENT, error);
  if (!S_ISREG(st.st_mode)) return result(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, error);
  if (sys::rename(source.c_str(), target.c_str()) != 0) return result(errno, error);
  sync_folder_of(to);
  return result(0, error);
}

}  // namespace platform
