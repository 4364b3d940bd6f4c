// The keyed-file dump: one key per line as text, and the operations of the
// `tkam` tool (create, load, dump, info) over the keyed-file engine.
// A line holds the key's bytes (printable ASCII as it is, "\\" for a
// backslash, "\xHH" for every other byte, trailing NULs left off), then a
// TAB and the record number when it is not 1.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyed_engine.h"

namespace tools {

struct DumpEntry {
  std::string key;  // without trailing NUL padding
  int record = 1;
};

// One dump line (no line end) for a key and its record number. A key made
// of NULs only is written "\x00", so that no line is empty.
std::string format_dump_line(std::string_view key, int record);
// The same line appended to `out`.
void append_dump_line(std::string& out, std::string_view key, int record);

// Reads one dump line (its LF already removed; a final CR is ignored).
// Nothing, with `error` saying why, when the line is malformed.
std::optional<DumpEntry> parse_dump_line(std::string_view line, std::string& error);

// The tool's commands. Each returns the exit status (0 success) and writes
// a message naming the file to `err` on failure, headed by `tool` (the
// program the user ran), with the system's reason where there is one (a
// file that is not there, a folder that cannot be written). A load reads
// the dump a line at a time, adding each key as it goes, in one batch: one
// that fails adds nothing.
int create_keyed_file(platform::KeyedEngine& engine, const std::string& file, int key_length,
                      char duplicate_flag, std::ostream& err, std::string_view tool = "tkam");
int load_dump(platform::KeyedEngine& engine, const std::string& file, std::istream& dump, std::ostream& err,
              std::string_view tool = "tkam");
// The same for a dump already in memory.
int load_dump(platform::KeyedEngine& engine, const std::string& file, std::string_view dump,
              std::ostream& err, std::string_view tool = "tkam");
int write_dump(platform::KeyedEngine& engine, const std::string& file, std::ostream& out, std::ostream& err);
int show_info(platform::KeyedEngine& engine, const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace tools
