// Numbered files over POSIX descriptors (all close-on-exec): buffered line
// reading for input, direct writes for output and append, positioned reads
// and writes of whole records for random access.
#include "platform/file_table.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "platform/file_errors.h"
#include "platform/file_faults.h"
#include "platform/replace_file.h"

namespace platform {

namespace fs = std::filesystem;
namespace sys = file_calls;
using namespace file_error;

// Keeps one record for each open file number, found again by that number in the calls that follow.
// Opening checks the arguments, refuses a host file already open in a conflicting way, and stores
// the record only once a descriptor is in hand, so a failed open leaves the number free. Input
// passes through a buffer refilled in chunks, output goes to a temporary file, and random access
// works at computed offsets. Closing is also the step that puts finished output in place of the
// real file.
struct FileTable::Open {
  int fd = -1;
  std::string name;
  fs::path host;        // absolute path of the file itself
  fs::path temp;        // output only: the temporary file that becomes `host`
  int write_error = 0;  // output only: errno of a failed write, which spoils the file
  FileMode mode = FileMode::Input;
  int record_length = 0;
  bool read_only = false;
  // Input only.
  std::string buffer;
  // Offset of the first unread byte in the buffer; when it equals the buffer's size, everything
  // fetched so far has been used.
  std::size_t pos = 0;
  bool source_done = false;
  int read_error = 0;  // errno of a failed read, which ended the source

  // Moves the unread rest of the input buffer to its front and appends the
  // next chunk; a 0x1A byte ends the source.
  void fill();
};

namespace {

constexpr int kLowestNumber = 1;
constexpr int kHighestNumber = 255;
constexpr int kHighestRecordLength = 32767;

bool writes(FileMode mode) { return mode == FileMode::Output || mode == FileMode::Append; }

fs::path absolute_host(std::string_view dos_name) {
  std::error_code ec;
  fs::path p = fs::absolute(resolve_name(dos_name), ec);
  // Folds a path such as a/../b into b by its text alone, so that different spellings compare
  // equal when open files are checked against each other.
  return ec ? resolve_name(dos_name) : p.lexically_normal();
}

}  // namespace

FileTable::FileTable() = default;
FileTable::~FileTable() { close_all(); }

void FileTable::Open::fill() {
  if (pos > 0) {
    buffer.erase(0, pos);
    pos = 0;
  }
  char chunk[65536];
  ssize_t n;
  do {
    n = sys::read(fd, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  // End of file and failure both end the source, but only a failure leaves an errno; bytes already
  // in the buffer can still be read.
  if (n <= 0) {
    if (n < 0) read_error = errno;
    source_done = true;
    return;
  }
  std::string_view got(chunk, static_cast<std::size_t>(n));
  // A chunk of "AB", 0x1A, "CD" adds only "AB", and no later read is made.
  if (auto end = got.find('\x1a'); end != std::string_view::npos) {
    got = got.substr(0, end);
    source_done = true;
  }
  buffer.append(got);
}

int FileTable::open(int number, std::string_view dos_name, FileMode mode, int record_length) {
  if (number < kLowestNumber || number > kHighestNumber) return kBadFileNumber;
  if (files_.count(number)) return kFileAlreadyOpen;
  if (dos_name.empty()) return kBadFileName;
  if (mode == FileMode::Random) {
    // Only an exact zero picks the default; a negative length falls through to the range check and
    // is refused.
    if (record_length == 0) record_length = kDefaultRecordLength;
    if (record_length < 1 || record_length > kHighestRecordLength) return kBadRecordLength;
  } else {
    record_length = 0;
  }
  auto f = std::make_unique<Open>();
  f->name = std::string(dos_name);
  f->host = absolute_host(dos_name);
  f->mode = mode;
  f->record_length = record_length;
  for (const auto& [n, other] : files_) {
    // Two numbers may share a file when both are Input or Random. If either one is Output or
    // Append, the second open gets 55.
    if (other->host == f->host && (writes(mode) || writes(other->mode))) return kFileAlreadyOpen;
  }
  struct stat st;
  bool present = ::stat(f->host.c_str(), &st) == 0;
  // A missing file passes this check: Input then fails in its own open with ENOENT, while the
  // other modes go on to create a file.
  if (present && !S_ISREG(st.st_mode)) return kPathFileAccessError;

  switch (mode) {
    case FileMode::Input:
      f->fd = sys::open(f->host.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case FileMode::Output:
      // The file is replaced on close, so its own permissions must allow writing.
      if (present && ::access(f->host.c_str(), W_OK) != 0) return basic_file_error(errno, f->host);
      // Writes go to the temporary file, so the real one keeps its old contents until close.
      f->fd = open_temp_beside(f->host, f->temp);
      break;
    case FileMode::Append:
      f->fd = sys::open(f->host.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      break;
    case FileMode::Random:
      f->fd = sys::open(f->host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      // An existing file that may not be written is still opened for reading, and put then refuses
      // with 75. Other failures, such as too many open files, are not retried.
      if (f->fd < 0 && present && (errno == EACCES || errno == EROFS)) {
        f->fd = sys::open(f->host.c_str(), O_RDONLY | O_CLOEXEC);
        f->read_only = true;
      }
      break;
  }
  // Relies on the errno of the last open above, so no call that could change it may be put in
  // between.
  if (f->fd < 0) return basic_file_error(errno, f->host);
  files_[number] = std::move(f);
  return 0;
}

// Unlike a Random open, this never creates the file, takes no zero for a default length, and lets
// the caller choose read-only access instead of falling back to it.
int FileTable::open_existing(int number, std::string_view dos_name, int record_length, bool read_only) {
  if (number < kLowestNumber || number > kHighestNumber) return kBadFileNumber;
  if (files_.count(number)) return kFileAlreadyOpen;
  if (dos_name.empty()) return kBadFileName;
  if (record_length < 1 || record_length > kHighestRecordLength) return kBadRecordLength;
  auto f = std::make_unique<Open>();
  f->name = std::string(dos_name);
  f->host = absolute_host(dos_name);
  f->mode = FileMode::Random;
  f->record_length = record_length;
  f->read_only = read_only;
  for (const auto& [n, other] : files_) {
    // This open is Random itself, so only the other file's mode can conflict.
    if (other->host == f->host && writes(other->mode)) return kFileAlreadyOpen;
  }
  struct stat st;
  if (::stat(f->host.c_str(), &st) != 0) return basic_file_error(errno, f->host);
  if (!S_ISREG(st.st_mode)) return kPathFileAccessError;
  f->fd = sys::open(f->host.c_str(), (read_only ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (f->fd < 0) return basic_file_error(errno, f->host);
  files_[number] = std::move(f);
  return 0;
}

bool FileTable::is_open(int number) const { return files_.count(number) != 0; }

bool FileTable::is_open_on(int number, std::string_view dos_name, FileMode mode) const {
  auto it = files_.find(number);
  // Compares host paths, not the names as given, so another spelling of the same path still
  // matches.
  return it != files_.end() && it->second->mode == mode && it->second->host == absolute_host(dos_name);
}

std::optional<std::string> FileTable::name_of(int number) const {
  auto it = files_.find(number);
  if (it == files_.end()) return std::nullopt;
  return it->second->name;
}

std::optional<FileMode> FileTable::mode_of(int number) const {
  auto it = files_.find(number);
  if (it == files_.end()) return std::nullopt;
  return it->second->mode;
}

int FileTable::record_length(int number) const {
  auto it = files_.find(number);
  return it == files_.end() ? 0 : it->second->record_length;
}

int FileTable::close(int number) {
  auto it = files_.find(number);
  // Closing a number that is not open counts as success.
  if (it == files_.end()) return 0;
  std::unique_ptr<Open> f = std::move(it->second);
  // The entry leaves the table before anything can fail, so the number is free again whatever the
  // result. close_all needs this for its loop to end.
  files_.erase(it);
  if (f->mode == FileMode::Output) {
    // Output that was not written whole never replaces the file.
    if (f->write_error != 0) {
      discard_temp(f->fd, f->temp);
      return basic_file_error(f->write_error, f->host);
    }
    int error = commit_temp(f->fd, f->temp, f->host);
    return error ? basic_file_error(error, f->host) : 0;
  }
  return sys::close(f->fd) == 0 ? 0 : basic_file_error(errno, f->host);
}

int FileTable::close_all() {
  int first = 0;
  while (!files_.empty()) {
    int error = close(files_.begin()->first);
    // Keeps the first error but goes on closing the remaining files.
    if (first == 0) first = error;
  }
  return first;
}

int FileTable::get(int number, long record, std::string& bytes) {
  auto it = files_.find(number);
  if (it == files_.end()) return kBadFileNumber;
  Open& f = *it->second;
  if (f.mode != FileMode::Random) return kBadFileMode;
  if (record < 1) return kBadRecordNumber;
  // Starting from a full record of zero bytes means that a record partly or wholly past the end of
  // the file still comes back at full length, with success.
  bytes.assign(static_cast<std::size_t>(f.record_length), '\0');
  // Records count from 1: with a length of 128, record 3 starts at byte 256. The cast comes before
  // the product so that it is computed in off_t.
  off_t offset = static_cast<off_t>(record - 1) * f.record_length;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A read may return fewer bytes than asked, so each pass continues where the last one stopped.
    ssize_t n = sys::pread(f.fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return basic_file_error(errno, f.host);
    if (n == 0) break;  // past the end: the rest stays zero bytes
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int FileTable::put(int number, long record, std::string_view bytes) {
  auto it = files_.find(number);
  if (it == files_.end()) return kBadFileNumber;
  Open& f = *it->second;
  if (f.mode != FileMode::Random) return kBadFileMode;
  if (record < 1) return kBadRecordNumber;
  if (bytes.size() > static_cast<std::size_t>(f.record_length)) return kBadRecordLength;
  if (f.read_only) return kPathFileAccessError;
  std::string whole(bytes);
  // Padding to the full length overwrites the whole record, so no tail of an older, longer value
  // remains.
  whole.resize(static_cast<std::size_t>(f.record_length), '\0');
  off_t offset = static_cast<off_t>(record - 1) * f.record_length;
  std::size_t done = 0;
  while (done < whole.size()) {
    ssize_t n =
        sys::pwrite(f.fd, whole.data() + done, whole.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return basic_file_error(errno, f.host);
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

long FileTable::record_count(int number) const {
  auto it = files_.find(number);
  if (it == files_.end() || it->second->mode != FileMode::Random) return 0;
  struct stat st;
  if (::fstat(it->second->fd, &st) != 0) return 0;
  long length = it->second->record_length;
  // Rounds up so that a partial last record counts: 300 bytes at length 128 give (300 + 127) / 128
  // = 3. The length is at least 1, as both opens check.
  return static_cast<long>((st.st_size + length - 1) / length);
}

bool FileTable::read_line(int number, std::string& line) {
  auto it = files_.find(number);
  if (it == files_.end() || it->second->mode != FileMode::Input) return false;
  Open& f = *it->second;
  std::size_t searched = f.pos;
  for (;;) {
    std::size_t nl = f.buffer.find('\n', searched);
    if (nl != std::string::npos) {
      // Drops the CR of a CR LF pair: "AB\r\n" at position 0 has its newline at 3 and ends at 2.
      // The first test keeps an empty line from looking at a byte before its own start.
      std::size_t end = (nl > f.pos && f.buffer[nl - 1] == '\r') ? nl - 1 : nl;
      line = f.buffer.substr(f.pos, end - f.pos);
      f.pos = nl + 1;
      return true;
    }
    // With no newline left and nothing more to fetch, the remaining bytes form a last line; false
    // comes only when none remain.
    if (f.source_done) {
      if (f.pos >= f.buffer.size()) return false;
      line = f.buffer.substr(f.pos);
      f.pos = f.buffer.size();
      return true;
    }
    // Holds the place where the new bytes will begin after the move: with 10 bytes buffered and
    // position 4, the 6 unread ones need no second search.
    searched = f.buffer.size() - f.pos;
    f.fill();  // moves the unread rest to the front
  }
}

// Has to read ahead to know the answer, but consumes nothing: the bytes fetched wait in the buffer
// for read_line. A number that is not open for input counts as at its end.
bool FileTable::at_end(int number) {
  auto it = files_.find(number);
  if (it == files_.end() || it->second->mode != FileMode::Input) return true;
  Open& f = *it->second;
  while (f.pos >= f.buffer.size() && !f.source_done) f.fill();
  return f.pos >= f.buffer.size();
}

// read_line returns false both at the end and after a failed read; this tells the two apart,
// giving 0 when no read failed.
int FileTable::read_error(int number) const {
  auto it = files_.find(number);
  if (it == files_.end() || it->second->mode != FileMode::Input) return 0;
  return basic_file_error(it->second->read_error, it->second->host);
}

int FileTable::write(int number, std::string_view bytes) {
  auto it = files_.find(number);
  if (it == files_.end()) return kBadFileNumber;
  Open& f = *it->second;
  if (!writes(f.mode)) return kBadFileMode;
  if (!write_all(f.fd, bytes.data(), bytes.size())) {
    // Only the first errno is kept, and close finds it there and discards the temporary file.
    // Append writes straight to the real file, so it has nothing to discard.
    if (f.mode == FileMode::Output && f.write_error == 0) f.write_error = errno;
    return basic_file_error(errno, f.host);
  }
  return 0;
}

// Joins the text and its line end first, so that both go out through one call of write.
int FileTable::write_line(int number, std::string_view line) {
  std::string whole(line);
  whole += "\r\n";
  return write(number, whole);
}

}  // namespace platform
