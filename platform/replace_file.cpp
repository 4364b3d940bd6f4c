// The temporary-file half of replacing a file as a whole. Temporary files
// are named ".NAME.<pid>.<n>.tmp" beside their target; those a killed
// program left are removed when the same file is next replaced.
#include "platform/replace_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_faults.h"

namespace platform {

namespace fs = std::filesystem;
namespace sys = file_calls;

namespace {

constexpr std::string_view kTempEnd = ".tmp";

void sync_folder(const fs::path& file) {
  fs::path folder = file.parent_path();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// ".NAME." of the temporary files that replace `target`.
std::string temp_prefix(const fs::path& target) { return "." + target.filename().string() + "."; }

// The pid in a temporary file's name ".NAME.<pid>.<n>.tmp", or nothing when
// `name` is not one of `prefix`.
std::optional<pid_t> temp_owner(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() + kTempEnd.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - kTempEnd.size()) != kTempEnd)
    return std::nullopt;
  std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - kTempEnd.size());
  std::size_t dot = middle.find('.');
  if (dot == std::string_view::npos || !all_digits(middle.substr(0, dot)) ||
      !all_digits(middle.substr(dot + 1)))
    return std::nullopt;
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(middle.data(), middle.data() + dot, pid);
  if (ec != std::errc() || pid <= 0) return std::nullopt;
  return pid;
}

// Removes the temporary files of `target` whose program no longer runs:
// they were never renamed into place and never will be. Those of running
// programs, this one included, may still be.
// The folder is read with the C library's calls, each name looked at in
// place: a file is replaced in a folder of a thousand files or more.
void remove_stale_temps(const fs::path& target) {
  const std::string prefix = temp_prefix(target);
  const pid_t self = ::getpid();
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  DIR* stream = ::opendir(folder.c_str());
  if (!stream) return;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::optional<pid_t> owner = temp_owner(name, prefix);
    // A live owner (EPERM: alive under another user) may still rename it.
    if (!owner || *owner == self || ::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    const fs::path path = folder / std::string(name);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(stream);
}

}  // namespace

int open_temp_beside(const fs::path& target, fs::path& temp) {
  static unsigned counter = 0;
  remove_stale_temps(target);
  fs::path folder = target.parent_path();
  const std::string prefix = temp_prefix(target) + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = folder / (prefix + std::to_string(++counter) + std::string(kTempEnd));
    int fd = sys::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = sys::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Finishes a temporary file: permissions (`mode`, else those of the file it
// replaces), flush, close and rename into place. The temporary file is gone
// afterwards whatever happens. Returns 0 or the errno of the failure.
int commit_temp(int fd, const fs::path& temp, const fs::path& target, std::optional<mode_t> mode,
                bool force_to_disk) {
  int error = 0;
  struct stat old;
  if (mode) {
    ::fchmod(fd, *mode);
  } else if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  if (force_to_disk && sys::fsync(fd) != 0) error = errno;
  if (sys::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && sys::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  if (force_to_disk) sync_folder(target);
  return 0;
}

int discard_temp(int fd, const fs::path& temp) {
  int error = errno;
  sys::close(fd);
  ::unlink(temp.c_str());
  return error;
}

}  // namespace platform
