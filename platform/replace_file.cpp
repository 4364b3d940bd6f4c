// The temporary-file half of replacing a file as a whole.
#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform {

namespace fs = std::filesystem;

namespace {

void sync_folder(const fs::path& file) {
  fs::path folder = file.parent_path();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Unique name beside `target` for a file that will be renamed onto it.
// Opened write-only, close-on-exec, mode 0666 less the umask.
int open_temp_beside(const fs::path& target, fs::path& temp) {
  static unsigned counter = 0;
  fs::path folder = target.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                       std::to_string(++counter) + ".tmp";
    temp = folder / name;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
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
int commit_temp(int fd, const fs::path& temp, const fs::path& target,
                std::optional<mode_t> mode) {
  int error = 0;
  struct stat old;
  if (mode) {
    ::fchmod(fd, *mode);
  } else if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  if (::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  sync_folder(target);
  return 0;
}

int discard_temp(int fd, const fs::path& temp) {
  int error = errno;
  ::close(fd);
  ::unlink(temp.c_str());
  return error;
}

}  // namespace platform
