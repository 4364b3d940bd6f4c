// The temporary-file half of replacing a file as a whole. Temporary files
// are named ".NAME.<pid>.<n>.tmp" beside their target.
#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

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

}  // namespace

int open_temp_beside(const fs::path& target, fs::path& temp) {
  static unsigned counter = 0;
  fs::path folder = target.parent_path();
  const std::string prefix = "." + target.filename().string() + "." + std::to_string(::getpid()) + ".";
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
int commit_temp(int fd, const fs::path& temp, const fs::path& target,
                std::optional<mode_t> mode) {
  int error = 0;
  struct stat old;
  if (mode) {
    ::fchmod(fd, *mode);
  } else if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  if (sys::fsync(fd) != 0) error = errno;
  if (sys::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && sys::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  sync_folder(target);
  return 0;
}

int discard_temp(int fd, const fs::path& temp) {
  int error = errno;
  sys::close(fd);
  ::unlink(temp.c_str());
  return error;
}

}  // namespace platform
