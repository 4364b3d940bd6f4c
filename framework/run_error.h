// The one exception of the system: an unexpected failure raised anywhere and
// caught at the top of a program, where the run-time error trap shows the
// error window and takes the exit path. Also the unwinding of a run when the
// program ends or hands over to another program.
#pragma once

#include <string>

namespace framework {

// BASIC run-time error numbers shown by the error window.
enum BasicError : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kInternalError = 51,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Raised for a failure the program cannot go on from. `location` numbers the
// failing statement, as the error window shows it.
struct RuntimeError {
  int number;
  double location;
};

// Unwinds the run of a program. The program's top level acts on it after
// every file is closed: end to the operating system, start `next` in place of
// the running program, or start the running program again from its start-up.
struct ProgramEnd {
  enum class Kind { ToSystem, Replace, Restart };
  Kind kind = Kind::ToSystem;
  std::string next;  // program name for Replace
};

}  // namespace framework
