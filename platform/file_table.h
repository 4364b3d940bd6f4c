// Numbered files as a BASIC program has them: sequential input, output and
// append text files (CR LF on writing) and random-access files of a fixed
// record length. Every descriptor is close-on-exec. Failures are values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class FileMode { Input, Output, Append, Random };

class FileTable {
 public:
  FileTable();
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Opens `dos_name` on `number`. Random opens (and creates when missing)
  // a file of `record_length`-byte records. Returns 0, or the BASIC error
  // number of the failure (53 not found, 55 already open, 70 denied, ...).
  int open(int number, std::string_view dos_name, FileMode mode, int record_length = 0);
  // Opens an existing random-access file without ever creating it.
  int open_existing(int number, std::string_view dos_name, int record_length, bool read_only);
  bool is_open(int number) const;
  // The name and mode a number is open on.
  std::optional<std::string> name_of(int number) const;
  std::optional<FileMode> mode_of(int number) const;
  void close(int number);
  void close_all();

  // Random access, records numbered from 1. A record past the end reads as
  // zero bytes. Return 0 or a BASIC error number.
  int get(int number, long record, std::string& bytes);
  int put(int number, long record, std::string_view bytes);
  long record_count(int number) const;

  // Sequential text: a line without its end, false at end of file.
  bool read_line(int number, std::string& line);
  int write_line(int number, std::string_view line);  // adds CR LF

 private:
  struct Open;
  std::map<int, std::unique_ptr<Open>> files_;
};

}  // namespace platform
