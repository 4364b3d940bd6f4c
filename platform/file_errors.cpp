// Host errors to BASIC file errors: one table for the whole system.
#include "platform/file_errors.h"

#include <errno.h>
#include <sys/stat.h>

namespace platform {

using namespace file_error;

namespace {

struct Mapping {
  int host;
  int basic;
};

// ENOENT has no row because its meaning depends on the path; a host error with no row ends as
// kPathFileAccessError.
constexpr Mapping kMappings[] = {
    {ENOTDIR, kPathNotFound},     {ELOOP, kPathNotFound},      {EACCES, kPermissionDenied},
    {EPERM, kPermissionDenied},   {EROFS, kPermissionDenied},  {ETXTBSY, kPermissionDenied},
    {ENOSPC, kDiskFull},          {EDQUOT, kDiskFull},         {EFBIG, kDiskFull},
    {EEXIST, kFileAlreadyExists}, {EMFILE, kTooManyFiles},     {ENFILE, kTooManyFiles},
    {ENAMETOOLONG, kBadFileName}, {EIO, kDeviceIoError},       {ENXIO, kDeviceUnavailable},
    {ENODEV, kDeviceUnavailable}, {EXDEV, kRenameAcrossDisks}, {ENOMEM, kOutOfMemory},
};

// A bare name has no parent part and lies in the current folder, so it never counts as missing.
// stat follows links, so a link to a folder passes; any stat failure, even a denied search, counts
// as missing.
bool folder_missing(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) return false;
  struct stat st;
  return ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

}  // namespace

// For ENOENT on "DEF/A.RL" the result is kPathNotFound when DEF is absent and kFileNotFound when
// DEF is a folder, as it stands at the time of this call.
int basic_file_error(int host_error, const std::filesystem::path& path) {
  if (host_error == 0) return 0;
  if (host_error == ENOENT) return folder_missing(path) ? kPathNotFound : kFileNotFound;
  for (const Mapping& m : kMappings)
    if (m.host == host_error) return m.basic;
  return kPathFileAccessError;
}

}  // namespace platform
