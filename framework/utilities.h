// The small shared routines: fixed-width text formatting, a short wait,
// the directory search, and deleting, renaming and opening files with a
// success flag instead of an error, and the date and time stamp of a file.
// None of them shows a message or stops the program; each reports failure
// through its output value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_table.h"
#include "platform/machine.h"

namespace framework {

// target := source centred in exactly `width` characters: its first `width`
// characters, blanks around them, an odd blank on the right.
void STRCENTRE(const std::string& source, std::string& target, int width);
// target := source up to (not including) the first character `code`; the
// whole source when it holds none.
void STRCUT(const std::string& source, std::string& target, int code);
// target := the first `width` characters of source, filled up with the
// character `code` to `width` on the right (STRPADR) or on the left (STRPADL).
void STRPADR(const std::string& source, std::string& target, int width, int code);
void STRPADL(const std::string& source, std::string& target, int width, int code);

// Returns once `seconds` whole seconds have passed on the clock's monotonic
// time, at once for 0 or less. Longer waits than 9 seconds wait the full time.
void DELAY(platform::Clock& clock, int seconds);

// The one directory search of a program, kept between FINDFIRST and the
// FINDNEXT calls that follow it.
struct Search {
  std::vector<std::string> names;  // the matches, as name.ext without path
  std::size_t next = 0;
};

// Starts a search with the whole filespec (folder and DOS pattern):
// found = 1 and filespec := the first name found (name.ext, no path),
// or found = 0 with the filespec unchanged (no match, no folder).
void FINDFIRST(Search& search, std::string& filespec, int& found);
// found = 1 and the next name of the search, or found = 0 (name unchanged).
void FINDNEXT(Search& search, std::string& name, int& found);

// done = 1 when the file was deleted, 0 on any failure.
void KILLFILE(const std::string& name, int& done);
// done = 1 when the file was renamed, 0 on any failure (a missing file, or a
// new name that already names another file).
void RENAMEFILE(const std::string& old_name, const std::string& new_name, int& done);

// Opens `name` on `number`: a record length other than 0 for random access
// with that record length, else mode "I" for sequential input, "O" for
// sequential output and anything else for appending. With record length 0
// on a number already open nothing is opened, and that counts as success
// only when the number is open on the same file in that mode. error = 0 on
// success, 1 when the open failed.
void OPENFILE(platform::FileTable& files, const std::string& name, int number, const std::string& mode,
              int record_length, int& error);

// found = 1 with the date and time stamp words of the first file matching
// the filespec, or found = 0 with date and time 0. `seconds`, when
// given, receives the file's modification time in whole seconds (0 when not
// found) for decisions on which file is newer. The program's own search is
// not disturbed.
void LASTDT(const std::string& filespec, std::uint16_t& date, std::uint16_t& time, int& found,
            std::int64_t* seconds = nullptr);

}  // namespace framework
