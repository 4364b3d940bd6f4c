// DOS file services on a case-sensitive file system: names resolved without
// regard to case, directory search with DOS wildcards over normal files,
// date and time stamp words, delete, rename, whole-file writes that never
// leave half a file, and in-process copies. Failures are values.
// How DOS names map to host paths is described in docs/files.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FolderListing;

// Maps a DOS-style name (backslashes, any case, optional drive prefix) to a
// host path. Each component of the name is matched against its folder
// without regard to case; an existing entry is used as it is stored, and
// from the first component that does not exist on, the rest is kept as
// written. Backslashes read as slashes; a drive prefix "X:" is replaced by
// the folder named in QUORVA_DRIVE_X when that variable is set, and dropped
// otherwise. A single trailing dot ("RESERVED.") means no extension, as on
// DOS. An empty name gives an empty path.
std::filesystem::path resolve_name(std::string_view dos_name);

// True when the name resolves to an existing regular file.
bool file_exists(std::string_view dos_name);

// True when the name's own entry is a symbolic link (whatever it points at,
// or nothing), or a regular file that has other names too (a hard link): a
// file that writes through this name in place reaches a file, or a name,
// that a copy or rename under this name never puts back. The folders on
// the way to it may be links.
bool is_linked_file(std::string_view dos_name);

// The whole contents of a regular file, or nothing when it cannot be read;
// `error` receives the errno of the failure (EISDIR for a folder, EINVAL
// for any other entry that is not a regular file, such as a FIFO, which is
// never waited on, and ENOMEM for a file too large to hold).
std::optional<std::string> read_whole_file(std::string_view dos_name, int* error = nullptr);

// The first `max_lines` lines of a text file as split_text_lines gives
// them, each cut to `max_length` bytes, read a block at a time so that no
// more of the file than that is ever held, however large the file (for a
// file over 64 KiB, whether its lines end at CR LF is told from its first
// 64 KiB). Nothing when the file cannot be read, with `error` as for
// read_whole_file.
std::optional<std::vector<std::string>> read_text_head(std::string_view dos_name, std::size_t max_lines,
                                                       std::size_t max_length, int* error = nullptr);

// Writes the file under a temporary name in the same folder, flushes it to
// the disk and renames it into place; an existing file keeps its
// permissions, a new one gets 0666 less the umask. False (and the old file
// untouched) on any failure; `error` receives the errno of the failure.
bool write_whole_file(std::string_view dos_name, std::string_view bytes, int* error = nullptr);

// Writes a work file of one short line that only carries a state from one
// run to the next (the batch progress file), in place and not forced to the
// disk: the bytes are written over the file's, which is then cut to their
// length. A program that ends at any point leaves its first line old or
// new, never half of one (an empty file only while a new one is being
// made); a crash of the machine may leave the old file. False on failure,
// with the errno in `error`.
bool write_work_file(std::string_view dos_name, std::string_view bytes, int* error = nullptr);

// write_whole_file, the file dated `modified` (seconds since the epoch)
// before it is renamed into place: it never bears another date.
bool write_whole_file_dated(std::string_view dos_name, std::string_view bytes, std::int64_t modified,
                            int* error = nullptr);

// Deletes a regular file; false when it is missing or cannot be deleted.
bool delete_file(std::string_view dos_name);
// Deletes each regular file named, as delete_file does one. A folder that
// several of the names share is read at most once for all of them, and
// only when a name is not there in its exact case (for the work and error
// files cleared before every module, most of them absent).
void delete_files(const std::vector<std::string>& dos_names, FolderListing* listing = nullptr);
// Renames (or moves within the disk) a regular file. As on DOS it fails when
// the new name already names another file (EEXIST); changing only the case
// of a name is allowed. False on failure, with its errno in `error`.
bool rename_file(std::string_view old_name, std::string_view new_name, int* error = nullptr);
// Copies in-process and keeps the source's modification time. An existing
// destination is replaced as a whole (never left half-written): on failure
// it is as it was and no temporary file is left. False on failure, with its
// errno in `error` (EINVAL for a copy onto itself or of a non-file).
bool copy_file(std::string_view from, std::string_view to, int* error = nullptr);

// DOS date and time stamp words of a file's last write (compare unsigned).
struct DosStamp {
  std::uint16_t date = 0;  // (year - 1980) * 512 + month * 32 + day
  std::uint16_t time = 0;  // hours * 2048 + minutes * 32 + seconds / 2
  // Whole seconds since the epoch, for "newer" decisions, clamped as the
  // words are: never before earliest_stamp_seconds(), never after
  // latest_stamp_seconds().
  std::int64_t seconds = 0;
};
std::optional<DosStamp> file_stamp(std::string_view dos_name);
// The stamps of many files, in the order given, each as file_stamp gives it;
// a folder that several of the names share is read at most once for all of
// them (for the many candidate files of a date-stamp decision, most of them
// absent).
//
// With `listing`, folders it has read already are not read again, and
// those read now are kept in it.
std::vector<std::optional<DosStamp>> file_stamps(const std::vector<std::string>& dos_names,
                                                 FolderListing* listing = nullptr);

// The entries of folders as read once, for the many names that one short
// step of a program looks up in them (a module's error, scratch and
// candidate files): what file_stamps and delete_files read through it they
// read at most once. The deletions made through it are kept in it; entries
// that other programs add or remove after a folder was read are not seen,
// so a listing lives only as long as that one step.
class FolderListing {
 public:
  FolderListing();
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;
  struct Folders;
  Folders& folders() { return *folders_; }

 private:
  std::unique_ptr<Folders> folders_;
};
// Local time, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58, the
// stamps DOS can hold: a file dated 1970 is as old as one dated 1 January
// 1980, one dated 2150 as new as one dated 31 December 2107.
DosStamp dos_stamp_of(std::int64_t unix_seconds);
// The earliest stamp, 1 January 1980 00:00:00 local time, and the latest,
// 31 December 2107 23:59:58 local time, in seconds since the epoch.
std::int64_t earliest_stamp_seconds();
std::int64_t latest_stamp_seconds();

// Normal files of a folder matching a DOS wildcard pattern ("*.RL", "A?C.*"),
// case-insensitively, valid family names only (1-8 of A-Z 0-9, an extension
// of up to 3), once per name whatever its case, sorted by name. Names come
// back as stored. An absent folder gives an empty list. The whole
// search pattern is used, never cut.
std::vector<std::string> find_files(std::string_view dos_specification);

// The folder part of a search pattern as written ("B:\DEF\" of
// "B:\DEF\*.RL", "" of "*.RL"), so a found name can be opened again.
std::string folder_part(std::string_view dos_specification);

// DOS matching of one file name against one pattern: name and extension are
// matched separately, each padded to 8 and 3 places; "?" matches any one
// place (a padding blank too) and "*" the rest of its part. "*.RL" matches
// "A.RL" but not "ARL"; "*.*" matches every name; "*" only names without
// an extension. Case does not count.
bool dos_wildcard_match(std::string_view pattern, std::string_view name);

// 1-8 of A-Z and 0-9 (either case), then optionally "." and up to 3 more,
// which may also be "$".
bool is_family_name(std::string_view name);

// Splits text into lines: on CR LF when the text holds one, else on LF; a
// lone CR stays part of its line; a 0x1A byte ends the text. A last line
// without an ending counts; an ending at the very end adds no empty line.
std::vector<std::string> split_text_lines(std::string_view bytes);
// Splits text into lines for files whose lines never hold a CR of their
// own: CR LF, LF and a lone CR each end a line, in any mix; a 0x1A byte
// ends the text. A last line without an ending counts; an ending at the
// very end adds no empty line.
std::vector<std::string> split_lines_any_ending(std::string_view bytes);

}  // namespace platform
