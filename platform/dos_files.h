// DOS file services on a case-sensitive file system: names resolved without
// regard to case, directory search with DOS wildcards over normal files,
// date and time stamp words, delete, rename, whole-file writes that never
// leave half a file, and in-process copies. Failures are values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Maps a DOS-style name (backslashes, any case, optional drive prefix) to a
// host path. An existing file whose name matches without regard to case is
// returned as it is stored; otherwise the name as written.
std::filesystem::path resolve_name(std::string_view dos_name);

bool file_exists(std::string_view dos_name);

// The whole contents of a file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(std::string_view dos_name);

// Writes the file under a temporary name in the same folder and renames it
// into place. False (and the old file untouched) on any failure; `error`
// receives the errno of the failure.
bool write_whole_file(std::string_view dos_name, std::string_view bytes, int* error = nullptr);

bool delete_file(std::string_view dos_name);
bool rename_file(std::string_view old_name, std::string_view new_name);
// Copies in-process and keeps the source's modification time.
bool copy_file(std::string_view from, std::string_view to);

// DOS date and time stamp words of a file's last write (compare unsigned).
struct DosStamp {
  std::uint16_t date = 0;  // (year - 1980) * 512 + month * 32 + day
  std::uint16_t time = 0;  // hours * 2048 + minutes * 32 + seconds / 2
  std::int64_t seconds = 0;  // whole seconds since the epoch, for "newer" decisions
};
std::optional<DosStamp> file_stamp(std::string_view dos_name);
DosStamp dos_stamp_of(std::int64_t unix_seconds);  // local time, clamped to 1980-2107

// Normal files of a folder matching a DOS wildcard pattern ("*.RL", "A?C.*"),
// case-insensitively, valid family names only (1-8 of A-Z 0-9, an extension
// of up to 3), once per name whatever its case, sorted by name. Names come
// back as stored. An absent folder gives an empty list.
std::vector<std::string> find_files(std::string_view dos_specification);

// Splits CR LF or LF text into lines; a 0x1A byte ends the text.
std::vector<std::string> split_text_lines(std::string_view bytes);

}  // namespace platform
