// The one exception of the system: an unexpected failure raised anywhere and
// caught at the top of a program, where the run-time error trap shows the
// error window and takes the exit path. Also the unwinding of a run when the
// program ends or hands over to another program.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/file_errors.h"

namespace framework {

// BASIC run-time error numbers shown by the error window. The file errors
// are the platform's, which maps host errors to them.
enum BasicError : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = platform::file_error::kOutOfMemory,
  kOutOfStringSpace = 14,
  kInternalError = 51,
  kBadFileNameOrNumber = platform::file_error::kBadFileNumber,
  kFileNotFound = platform::file_error::kFileNotFound,
  kBadFileMode = platform::file_error::kBadFileMode,
  kFileAlreadyOpen = platform::file_error::kFileAlreadyOpen,
  kDeviceIoError = platform::file_error::kDeviceIoError,
  kFileAlreadyExists = platform::file_error::kFileAlreadyExists,
  kBadRecordLength = platform::file_error::kBadRecordLength,
  kDiskFull = platform::file_error::kDiskFull,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = platform::file_error::kBadRecordNumber,
  kBadFileName = platform::file_error::kBadFileName,
  kTooManyFiles = platform::file_error::kTooManyFiles,
  kDeviceUnavailable = platform::file_error::kDeviceUnavailable,
  kPermissionDenied = platform::file_error::kPermissionDenied,
  kDiskNotReady = 71,
  kRenameAcrossDisks = platform::file_error::kRenameAcrossDisks,
  kPathFileAccessError = platform::file_error::kPathFileAccessError,
  kPathNotFound = platform::file_error::kPathNotFound,
};

// Raised for a failure the program cannot go on from. `location` numbers the
// failing statement, as the error window shows it.
struct RuntimeError {
  int number;
  double location;
};

// Raises the RuntimeError at `location` of a file service that failed with
// the host error `host_error` on the file `name`: the BASIC error the
// platform maps that error to.
[[noreturn]] inline void raise_file_error(int host_error, std::string_view name, double location) {
  throw RuntimeError{platform::basic_file_error(host_error, platform::resolve_name(name)), location};
}

// Unwinds the run of a program. The program's top level acts on it after
// every file is closed: end to the operating system, start `next` in place of
// the running program, or start the running program again from its start-up.
struct ProgramEnd {
  enum class Kind { ToSystem, Replace, Restart };
  Kind kind = Kind::ToSystem;
  std::string next;  // program name for Replace
  int status = 0;    // for ToSystem: the process exit status (kFailureStatus after a failure)
};

// The exit status of a run that ends to the operating system from the fatal
// stop or the run-time error trap.
inline constexpr int kFailureStatus = 1;

}  // namespace framework
