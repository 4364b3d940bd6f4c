// Numbered files as a BASIC program has them: sequential input, output and
// append text files (CR LF on writing) and random-access files of a fixed
// record length. Every descriptor is close-on-exec. Failures are values.
// A sequential output file is written under a temporary name and takes its
// own name when it is closed, so a crash never leaves half of it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_errors.h"

namespace platform {

enum class FileMode { Input, Output, Append, Random };

// Record length of a random-access open that names none.
constexpr int kDefaultRecordLength = 128;

class FileTable {
 public:
  FileTable();
  ~FileTable();  // closes every file, as close_all
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens `dos_name` on `number` (1-255). Input needs an existing file;
  // Output starts it empty; Append and Random create it when missing. Random
  // opens a file of `record_length`-byte records (0: 128), read-write, or
  // read-only when writing is not allowed. Returns 0, or the BASIC error
  // number of the failure: 52 bad number, 53 not found, 55 number in use or
  // the file open for output/append elsewhere, 59 bad record length,
  // 64 bad name, 75 not a file, and for a failure of the system the number
  // basic_file_error gives (61 disk full, 70 permission denied, ...).
  int open(int number, std::string_view dos_name, FileMode mode, int record_length = 0);
  // Opens an existing random-access file without ever creating it.
  int open_existing(int number, std::string_view dos_name, int record_length, bool read_only);
  bool is_open(int number) const;
  // True when `number` is open on the file `dos_name` names, in `mode`.
  bool is_open_on(int number, std::string_view dos_name, FileMode mode) const;
  // The name (as given to open) and mode a number is open on.
  std::optional<std::string> name_of(int number) const;
  std::optional<FileMode> mode_of(int number) const;
  int record_length(int number) const;  // 0 unless open for random access
  // Closes the number (nothing when it is not open). An output file takes
  // its name here, unless a write to it failed: then the file it was to
  // replace stays as it was and the write's error is returned again.
  // Returns 0 or the BASIC error number of the failure.
  int close(int number);
  // Closes every number; returns the first failure, else 0.
  int close_all();

  // Random access, records numbered from 1. A record past the end reads as
  // zero bytes; a put past the end extends the file. A put shorter than the
  // record is filled with zero bytes; a longer one is error 59. Return 0 or
  // a BASIC error number (52 not open, 54 not random, 63 record below 1,
  // 75 put on a read-only file, 61 disk full).
  int get(int number, long record, std::string& bytes);
  int put(int number, long record, std::string_view bytes);
  // Records in the file, a partial last one included; 0 when not random.
  long record_count(int number) const;

  // Sequential text: a line without its end (LF or CR LF), false at end of
  // file; a 0x1A byte ends the file. False too when not open for input.
  bool read_line(int number, std::string& line);
  // True when no line is left to read (and for numbers not open for input).
  bool at_end(int number);
  // The BASIC error of a read that failed on a file open for input (57 for
  // an I/O error): such a file ends there, so read_line and at_end take it
  // for the end of the file, and this tells the two apart. 0 otherwise.
  int read_error(int number) const;
  int write_line(int number, std::string_view line);  // adds CR LF
  int write(int number, std::string_view bytes);      // as given, no line end

 private:
  struct Open;
  std::map<int, std::unique_ptr<Open>> files_;
};

}  // namespace platform
