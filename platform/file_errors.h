// The BASIC error numbers of failed file operations (the numbers the
// run-time error window names) and the one mapping from host errors to them
// that every file service and program uses.
#pragma once

#include <filesystem>

namespace platform {

namespace file_error {
constexpr int kOutOfMemory = 7;
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kFileAlreadyExists = 58;
constexpr int kBadRecordLength = 59;
constexpr int kDiskFull = 61;
constexpr int kBadRecordNumber = 63;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kRenameAcrossDisks = 74;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;
}  // namespace file_error

// The BASIC error of a file operation that failed with the errno
// `host_error` on `path` (0 for 0):
//   ENOENT                          53 File not found, or 76 Path not found
//                                   when the folder of `path` is missing
//   ENOTDIR ELOOP                   76 Path not found
//   EACCES EPERM EROFS ETXTBSY      70 Permission denied
//   ENOSPC EDQUOT EFBIG             61 Disk full
//   EEXIST                          58 File already exists
//   EMFILE ENFILE                   67 Too many files
//   ENAMETOOLONG                    64 Bad file name
//   EIO                             57 Device I/O error
//   ENXIO ENODEV                    68 Device unavailable
//   EXDEV                           74 Rename across disks
//   anything else (EISDIR too)      75 Path/File access error
int basic_file_error(int host_error, const std::filesystem::path& path = {});

}  // namespace platform
