// DOS file services over POSIX: case-insensitive name resolution, wildcard
// search, stamps, and writes that go through a temporary file beside the
// target. Every descriptor opened here is close-on-exec and closed before
// the function returns.
#include "platform/dos_files.h"
#include "platform/file_faults.h"
#include "platform/replace_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;
namespace sys = file_calls;

namespace {

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper_ascii(c);
  return out;
}

// "NAME." names the same file as "NAME" on DOS.
std::string without_trailing_dot(std::string_view component) {
  std::string out(component);
  if (out.size() > 1 && out.back() == '.' && out != "..") out.pop_back();
  return out;
}

bool same_dos_name(std::string_view a, std::string_view b) {
  return upper_ascii(without_trailing_dot(a)) == upper_ascii(without_trailing_dot(b));
}

bool entry_exists(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool is_folder(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Calls `visit(name, type)` for every entry of the folder `where` but "."
// and "..", with the kind the folder records for it (a DT_ value); false
// when the folder cannot be read. The C library's folder calls: programs
// look names up before their first screen, and these keep the standard
// library's folder iteration (some 128 KiB of its pages) out of their start.
template <typename Visit>
bool each_entry(const fs::path& where, Visit visit) {
  DIR* folder_stream = ::opendir(where.c_str());
  if (!folder_stream) return false;
  while (const dirent* entry = ::readdir(folder_stream)) {
    std::string name(entry->d_name);
    if (name != "." && name != "..") visit(std::move(name), entry->d_type);
  }
  ::closedir(folder_stream);
  return true;
}

// The stored entry of `folder` whose name equals `component` without regard
// to case. Among several, a folder when one is wanted, then the lowest name.
std::optional<std::string> find_entry(const fs::path& folder, const std::string& component,
                                      bool want_folder) {
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  std::optional<std::string> best;
  int best_rank = 0;
  each_entry(where, [&](std::string stored, unsigned char) {
    if (!same_dos_name(stored, component)) return;
    int rank = (want_folder && !is_folder(where / stored)) ? 1 : 0;
    if (!best || rank < best_rank || (rank == best_rank && stored < *best)) {
      best = std::move(stored);
      best_rank = rank;
    }
  });
  return best;
}

std::vector<std::string> split_components(const std::string& text) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : text) {
    if (c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// The errno for an entry that is there but is not a regular file.
int not_a_file(const fs::path& p) { return is_folder(p) ? EISDIR : EINVAL; }

// The errno for an open descriptor that is not a regular file.
int not_a_file(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

bool regular_file(const fs::path& p, struct stat* out = nullptr) {
  struct stat st;
  if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (out) *out = st;
  return true;
}

}  // namespace

fs::path resolve_name(std::string_view dos_name) {
  std::string text(dos_name);
  std::replace(text.begin(), text.end(), '\\', '/');
  fs::path base;
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
    std::string variable = std::string("QUORVA_DRIVE_") + upper_ascii(text[0]);
    const char* folder = std::getenv(variable.c_str());
    text.erase(0, 2);
    if (folder && *folder) {
      base = folder;
      while (!text.empty() && text.front() == '/') text.erase(0, 1);
    }
  }
  if (text.empty()) return base;

  fs::path result = base;
  if (base.empty() && text.front() == '/') result = "/";
  std::vector<std::string> parts = split_components(text);
  bool matching = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part == "." || part == "..") {
      result /= part;
      continue;
    }
    std::string wanted = without_trailing_dot(part);
    if (matching && !entry_exists(result / wanted)) {
      bool last = i + 1 == parts.size();
      if (auto stored = find_entry(result, wanted, !last)) {
        result /= *stored;
        continue;
      }
      matching = false;
    }
    result /= wanted;
  }
  return result;
}

bool file_exists(std::string_view dos_name) { return regular_file(resolve_name(dos_name)); }

bool is_linked_file(std::string_view dos_name) {
  const fs::path p = resolve_name(dos_name);
  struct stat st;
  if (p.empty() || ::lstat(p.c_str(), &st) != 0) return false;
  return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
}

namespace {

// Opens the regular file `dos_name` for reading; -1 with `err` set when it
// cannot be opened or is not a regular file.
int open_regular_file(std::string_view dos_name, int& err) {
  err = 0;
  fs::path p = resolve_name(dos_name);
  if (p.empty()) {
    err = ENOENT;
    return -1;
  }
  // Not blocking, so that a FIFO is refused instead of waited on.
  int fd = sys::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = not_a_file(fd);
    sys::close(fd);
    return -1;
  }
  return fd;
}

// Reads the open file a block at a time, handing each block to `take`
// until the file ends or `take` returns false; closes the file. False, with
// `err` set, when a read fails.
template <class Take>
bool read_blocks(int fd, int& err, Take take) {
  char buffer[65536];
  for (;;) {
    ssize_t n = sys::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      sys::close(fd);
      return false;
    }
    if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
  }
  sys::close(fd);
  return true;
}

}  // namespace

std::optional<std::string> read_whole_file(std::string_view dos_name, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  int fd = open_regular_file(dos_name, err);
  if (fd < 0) return std::nullopt;
  std::string out;
  bool held = true;
  bool read = read_blocks(fd, err, [&](std::string_view block) {
    try {
      out.append(block);
    } catch (const std::bad_alloc&) {
      held = false;
    }
    return held;
  });
  if (!read) return std::nullopt;
  if (!held) {
    err = ENOMEM;
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<std::string>> read_text_head(std::string_view dos_name, std::size_t max_lines,
                                                       std::size_t max_length, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  int fd = open_regular_file(dos_name, err);
  if (fd < 0) return std::nullopt;
  std::vector<std::string> lines;
  if (max_lines == 0) {
    sys::close(fd);
    return lines;
  }
  // Lines end as split_text_lines has them: at CR LF when the text holds
  // one (a lone LF is then a character of its line), else at LF. Which it
  // is shows in the first block, which holds the whole of any file of up to
  // 64 KiB.
  bool decided = false, crlf = false;
  std::string line;
  std::size_t length = 0;  // of the line as the file has it, past the cut too
  char last = 0;           // the line's last byte as the file has it
  auto add = [&](std::string_view part) {
    if (part.empty()) return;
    if (line.size() < max_length) line.append(part.substr(0, max_length - line.size()));
    length += part.size();
    last = part.back();
  };
  auto end_line = [&] {
    // The CR of a CR LF, unless the cut already left it out.
    if (crlf && length <= max_length) line.pop_back();
    lines.push_back(std::move(line));
    line.clear();
    length = 0;
    last = 0;
  };
  bool read = read_blocks(fd, err, [&](std::string_view block) {
    if (!decided) {
      decided = true;
      crlf = block.substr(0, block.find('\x1a')).find("\r\n") != std::string_view::npos;
    }
    while (!block.empty()) {
      std::size_t stop = block.find_first_of(std::string_view("\n\x1a", 2));
      add(block.substr(0, stop));
      if (stop == std::string_view::npos) return true;
      if (block[stop] == '\x1a') return false;  // the end of the text
      if (crlf && last != '\r') {
        add("\n");
      } else {
        end_line();
        if (lines.size() == max_lines) return false;
      }
      block.remove_prefix(stop + 1);
    }
    return true;
  });
  if (!read) return std::nullopt;
  // The last line, without a line end.
  if (length > 0 && lines.size() < max_lines) lines.push_back(std::move(line));
  return lines;
}

namespace {

// The file a whole-file write goes to: empty, with the errno in `err`, when
// the name resolves to nothing or to a folder.
fs::path write_target(std::string_view dos_name, int& err) {
  err = 0;
  fs::path target = resolve_name(dos_name);
  if (target.empty() || is_folder(target)) {
    err = target.empty() ? ENOENT : EISDIR;
    return {};
  }
  return target;
}

bool write_file_as_whole(std::string_view dos_name, std::string_view bytes, const struct timespec* modified,
                         bool force_to_disk, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  const fs::path target = write_target(dos_name, err);
  if (target.empty()) return false;
  fs::path temp;
  int fd = open_temp_beside(target, temp);
  if (fd < 0) {
    err = errno;
    return false;
  }
  if (!write_all(fd, bytes.data(), bytes.size())) {
    err = discard_temp(fd, temp);
    return false;
  }
  if (modified) {
    const struct timespec times[2] = {{0, UTIME_NOW}, *modified};
    if (::futimens(fd, times) != 0) {
      err = discard_temp(fd, temp);
      return false;
    }
  }
  err = commit_temp(fd, temp, target, std::nullopt, force_to_disk);
  return err == 0;
}

// Writes the bytes over the file in place, then cuts it to their length.
// A program that ends at any point leaves the old bytes, the new ones, or
// the new ones followed by the rest of the old (an empty file only while a
// new one is being made).
bool overwrite_in_place(std::string_view dos_name, std::string_view bytes, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  const fs::path target = write_target(dos_name, err);
  if (target.empty()) return false;
  int fd = sys::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) {
    err = errno;
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = not_a_file(fd);
    sys::close(fd);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = sys::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      sys::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (static_cast<std::size_t>(st.st_size) > bytes.size() &&
      ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
    err = errno;
  if (sys::close(fd) != 0 && err == 0) err = errno;
  return err == 0;
}

}  // namespace

bool write_whole_file(std::string_view dos_name, std::string_view bytes, int* error) {
  return write_file_as_whole(dos_name, bytes, nullptr, true, error);
}

bool write_whole_file_dated(std::string_view dos_name, std::string_view bytes, std::int64_t modified,
                            int* error) {
  const struct timespec when = {static_cast<time_t>(modified), 0};
  return write_file_as_whole(dos_name, bytes, &when, true, error);
}

bool write_work_file(std::string_view dos_name, std::string_view bytes, int* error) {
  return overwrite_in_place(dos_name, bytes, error);
}

bool delete_file(std::string_view dos_name) {
  fs::path p = resolve_name(dos_name);
  return regular_file(p) && ::unlink(p.c_str()) == 0;
}

bool rename_file(std::string_view old_name, std::string_view new_name, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  err = 0;
  fs::path from = resolve_name(old_name);
  struct stat source;
  if (!regular_file(from, &source)) {
    err = from.empty() || !entry_exists(from) ? ENOENT : not_a_file(from);
    return false;
  }
  fs::path to = resolve_name(new_name);
  if (to.empty()) {
    err = ENOENT;
    return false;
  }
  struct stat existing;
  if (::lstat(to.c_str(), &existing) == 0) {
    bool same_file = existing.st_dev == source.st_dev && existing.st_ino == source.st_ino;
    if (!same_file) {
      err = EEXIST;  // DOS never renames over another file
      return false;
    }
    // A change of case only: the new name exactly as written.
    std::string written(new_name);
    std::replace(written.begin(), written.end(), '\\', '/');
    fs::path literal = to.parent_path() / without_trailing_dot(fs::path(written).filename().string());
    if (literal == from) return true;
    to = literal;
  }
  if (sys::rename_noreplace(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    err = errno;
    return false;
  }
  // File systems without the no-replace flag.
  if (entry_exists(to)) {
    err = EEXIST;
    return false;
  }
  if (sys::rename(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
}

bool copy_file(std::string_view from, std::string_view to, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  err = 0;
  fs::path source_path = resolve_name(from);
  fs::path target = resolve_name(to);
  if (source_path.empty() || target.empty()) {
    err = ENOENT;
    return false;
  }
  if (is_folder(target)) {
    err = EISDIR;
    return false;
  }
  int in = sys::open(source_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    err = errno;
    return false;
  }
  struct stat source;
  struct stat existing;
  if (::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
    err = not_a_file(in);
    sys::close(in);
    return false;
  }
  if (::stat(target.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    err = EINVAL;  // a copy onto itself
    sys::close(in);
    return false;
  }
  fs::path temp;
  int out = open_temp_beside(target, temp);
  if (out < 0) {
    err = errno;
    sys::close(in);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = sys::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0 || !write_all(out, buffer, static_cast<std::size_t>(n))) {
      err = discard_temp(out, temp);
      sys::close(in);
      return false;
    }
  }
  sys::close(in);
  struct timespec times[2] = {{0, UTIME_NOW}, source.st_mtim};
  if (::futimens(out, times) != 0) {
    err = discard_temp(out, temp);
    return false;
  }
  err = commit_temp(out, temp, target, source.st_mode & 0777);
  return err == 0;
}

namespace {

std::int64_t local_seconds(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(::mktime(&t));
}

}  // namespace

std::int64_t earliest_stamp_seconds() { return local_seconds(1980, 1, 1, 0, 0, 0); }
std::int64_t latest_stamp_seconds() { return local_seconds(2107, 12, 31, 23, 59, 58); }

DosStamp dos_stamp_of(std::int64_t unix_seconds) {
  DosStamp stamp;
  stamp.seconds = unix_seconds;
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  if (::localtime_r(&t, &local) != nullptr) {
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = std::min(local.tm_sec, 59);
  } else {
    year = unix_seconds < 0 ? 0 : 9999;
  }
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    stamp.seconds = earliest_stamp_seconds();
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
    stamp.seconds = latest_stamp_seconds();
  }
  stamp.date = static_cast<std::uint16_t>((year - 1980) * 512 + month * 32 + day);
  stamp.time = static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2);
  return stamp;
}

std::optional<DosStamp> file_stamp(std::string_view dos_name) {
  struct stat st;
  if (!regular_file(resolve_name(dos_name), &st)) return std::nullopt;
  return dos_stamp_of(static_cast<std::int64_t>(st.st_mtime));
}

namespace {

// The entries of one folder for names looked up without regard to case:
// (DOS form, name as stored), sorted, so that the lowest stored name of a
// form comes first.
using FolderEntry = std::pair<std::string, std::string>;
class FolderNames {
 public:
  void add(FolderEntry e) { entries_.push_back(std::move(e)); }
  void sort() { std::sort(entries_.begin(), entries_.end()); }
  // The lowest stored name of the DOS form `form`, or nothing.
  const std::string* lowest(const std::string& form) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), FolderEntry{form, std::string()});
    return it != entries_.end() && it->first == form ? &it->second : nullptr;
  }
  void remove(const FolderEntry& e) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), e);
    if (it != entries_.end() && *it == e) entries_.erase(it);
  }

 private:
  std::vector<FolderEntry> entries_;
};

FolderEntry folder_entry(const std::string& stored) {
  return {upper_ascii(without_trailing_dot(stored)), stored};
}

// Reads the entries of a folder; an unreadable folder has none.
FolderNames read_folder(const std::string& where) {
  FolderNames names;
  each_entry(where, [&](std::string stored, unsigned char) {
    std::string form = upper_ascii(without_trailing_dot(stored));
    names.add({std::move(form), std::move(stored)});
  });
  names.sort();
  return names;
}

std::string joined(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder).append(1, '/').append(name);
  return path;
}

}  // namespace

// Per folder as written: where it is, and (once a name is not there in its
// exact case) the names it stores.
struct FolderListing::Folders {
  struct Folder {
    std::string where;
    std::optional<FolderNames> names;
  };
  std::map<std::string, Folder> by_text;

  Folder& of(const std::string& folder_text) {
    auto [it, added] = by_text.try_emplace(folder_text);
    if (added) {
      it->second.where = resolve_name(folder_text).string();  // a drive without a folder is the current one
      if (it->second.where.empty()) it->second.where.push_back('.');
    }
    return it->second;
  }
};

FolderListing::FolderListing() : folders_(std::make_unique<Folders>()) {}
FolderListing::~FolderListing() = default;

std::vector<std::optional<DosStamp>> file_stamps(const std::vector<std::string>& dos_names,
                                                 FolderListing* listing) {
  FolderListing own;
  FolderListing::Folders& folders = (listing ? *listing : own).folders();
  std::vector<std::optional<DosStamp>> stamps;
  stamps.reserve(dos_names.size());
  for (const std::string& name : dos_names) {
    const std::string folder_text = folder_part(name);
    const std::string wanted = without_trailing_dot(std::string_view(name).substr(folder_text.size()));
    FolderListing::Folders::Folder& folder = folders.of(folder_text);
    if (wanted.empty()) {
      stamps.emplace_back();
      continue;
    }
    struct stat st;
    if (::stat(joined(folder.where, wanted).c_str(), &st) != 0) {
      // Not there in this case: the lowest stored name of its DOS form.
      if (!folder.names) folder.names = read_folder(folder.where);
      const std::string* found = folder.names->lowest(upper_ascii(wanted));
      if (!found || ::stat(joined(folder.where, *found).c_str(), &st) != 0) {
        stamps.emplace_back();
        continue;
      }
    }
    if (S_ISREG(st.st_mode)) stamps.push_back(dos_stamp_of(static_cast<std::int64_t>(st.st_mtime)));
    else stamps.emplace_back();
  }
  return stamps;
}

void delete_files(const std::vector<std::string>& dos_names, FolderListing* listing) {
  FolderListing own;
  FolderListing::Folders& folders = (listing ? *listing : own).folders();
  for (const std::string& name : dos_names) {
    const std::string folder_text = folder_part(name);
    const std::string wanted = without_trailing_dot(std::string_view(name).substr(folder_text.size()));
    if (wanted.empty()) continue;
    FolderListing::Folders::Folder& folder = folders.of(folder_text);
    std::string path = joined(folder.where, wanted);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      // Not there in this case: the lowest stored name of its DOS form.
      if (!folder.names) folder.names = read_folder(folder.where);
      const std::string* found = folder.names->lowest(upper_ascii(wanted));
      if (!found) continue;
      path = joined(folder.where, *found);
    }
    if (regular_file(path) && ::unlink(path.c_str()) == 0 && folder.names)
      folder.names->remove(folder_entry(fs::path(path).filename().string()));
  }
}

std::string folder_part(std::string_view dos_specification) {
  std::size_t cut = 0;
  if (dos_specification.size() >= 2 && dos_specification[1] == ':') cut = 2;
  std::size_t slash = dos_specification.find_last_of("/\\");
  if (slash != std::string_view::npos && slash + 1 > cut) cut = slash + 1;
  return std::string(dos_specification.substr(0, cut));
}

namespace {

// One part of a name in the padded form DOS compares: `width` places,
// blanks after the text, "*" turned into "?" to the end of the part.
std::optional<std::string> padded_part(std::string_view part, std::size_t width, bool pattern) {
  std::string out(width, ' ');
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (pattern && part[i] == '*') {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(i, width)), out.end(), '?');
      return out;
    }
    if (i >= width) {
      if (pattern) return out;  // DOS ignores what a pattern has beyond the place count
      return std::nullopt;
    }
    out[i] = upper_ascii(part[i]);
  }
  return out;
}

bool family_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
  auto split = [](std::string_view s) {
    std::size_t dot = s.find('.');
    if (dot == std::string_view::npos) return std::pair{s, std::string_view{}};
    return std::pair{s.substr(0, dot), s.substr(dot + 1)};
  };
  auto [pattern_name, pattern_ext] = split(pattern);
  auto [file_name, file_ext] = split(name);
  auto p1 = padded_part(pattern_name, 8, true), p2 = padded_part(pattern_ext, 3, true);
  auto n1 = padded_part(file_name, 8, false), n2 = padded_part(file_ext, 3, false);
  if (!n1 || !n2) return false;
  std::string p = *p1 + *p2, n = *n1 + *n2;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

bool is_family_name(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // Extensions may also hold "$", as the statement block files ".$$$" and
  // the work file "bmf.$$$" do.
  auto ext_char = [](char c) { return family_char(c) || c == '$'; };
  return std::all_of(base.begin(), base.end(), family_char) && std::all_of(ext.begin(), ext.end(), ext_char);
}

std::vector<std::string> find_files(std::string_view dos_specification) {
  std::string folder = folder_part(dos_specification);
  std::string_view pattern = dos_specification.substr(folder.size());
  if (pattern.empty()) return {};
  fs::path where = folder.empty() ? fs::path(".") : resolve_name(folder);
  if (where.empty()) where = ".";
  // Each name beside its sort key (upper case, no trailing dot), made once.
  std::vector<std::pair<std::string, std::string>> found;
  const bool readable = each_entry(where, [&](std::string name, unsigned char type) {
    if (!is_family_name(name) || !dos_wildcard_match(pattern, name)) return;
    if (type != DT_REG) {
      // A link or an entry whose kind the folder does not record counts by
      // what it leads to.
      struct stat st;
      if (type != DT_LNK && type != DT_UNKNOWN) return;
      if (::stat((where / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    }
    found.emplace_back(upper_ascii(without_trailing_dot(name)), std::move(name));
  });
  if (!readable) return {};
  // By key, then by name; of names with one key only the first is kept.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  names.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i == 0 || found[i].first != found[i - 1].first) names.push_back(std::move(found[i].second));
  }
  return names;
}

std::vector<std::string> split_text_lines(std::string_view bytes) {
  std::size_t end_of_text = bytes.find('\x1a');
  if (end_of_text != std::string_view::npos) bytes = bytes.substr(0, end_of_text);
  std::string_view ending = bytes.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t at = bytes.find(ending, start);
    if (at == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, at - start));
    start = at + ending.size();
  }
  return lines;
}

std::vector<std::string> split_lines_any_ending(std::string_view bytes) {
  std::size_t end_of_text = bytes.find('\x1a');
  if (end_of_text != std::string_view::npos) bytes = bytes.substr(0, end_of_text);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t at = bytes.find_first_of("\r\n", start);
    if (at == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, at - start));
    start = at + (bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace platform
