// The dump format of keyed files and the `tkam` commands built on it. Keys
// of a "D" file are dumped without their duplicate suffix, in key order, so
// loading a dump adds the duplicates again in the same order.
#include "tools/key_dump.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <istream>
#include <ostream>
#include <sstream>

#include "framework/keyed_request.h"
#include "platform/dos_files.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// Turns stored keys into lines of text and back, and runs the create, load, dump and info commands
// through the engine. Load, dump and info open the file with open_file and go on using the same
// request, since it carries the channel, key length and duplicate flag. Loading passes each line
// through parse_dump_line, while dumping passes each key through user_part and format_dump_line,
// so whatever the formatter writes the parser must read back. Once the file is open, each command
// ends by way of close_file, and its exit status is 0 or 1.
constexpr int kToolChannel = 1;
constexpr char kHex[] = "0123456789ABCDEF";
// Four characters per key byte (\xHH), one TAB, six for a record such as -32768, one CR. With
// 110-byte keys that is 448.
constexpr int kLongestDumpLine = 4 * platform::kMaxKeyLength + 1 + 6 + 1;

// Gives -1 for a character that is no hex digit. Both cases are read, though kHex writes capitals,
// so \x7f comes back from a dump as \x7F.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Parses a decimal 16-bit record number.
std::optional<int> parse_record(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Refuses an empty number or a lone "-". At most five digits are let through, so value cannot
  // pass 99999 and the sum below cannot overflow.
  if (i == text.size() || text.size() - i > 5) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  // The sign goes on before the range test, so -32768 is accepted while 32768 is refused.
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

std::string status_message(int status) {
  return std::string(framework::engine_status_text(status)) + " (status " + std::to_string(status) + ")";
}

// The system's reason why `file` cannot be opened ("" when the system sees
// none: the file is there and can be read).
std::string open_reason(const std::string& file) {
  const std::string path = platform::resolve_name(file).string();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ::strerror(errno);
  if (S_ISDIR(st.st_mode)) return ::strerror(EISDIR);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ::strerror(errno);
  ::close(fd);
  return {};
}

// The system's reason why `file` cannot be created in its folder ("" none).
std::string create_reason(const std::string& file) {
  fs::path folder = platform::resolve_name(file).parent_path();
  if (folder.empty()) folder = ".";
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return ::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return ::strerror(ENOTDIR);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return ::strerror(errno);
  return {};
}

// The engine's status, or the system's reason when it has one.
std::string failure(int status, const std::string& reason) {
  return reason.empty() ? status_message(status) : reason;
}

// Opens `file` on the tool's channel; on failure says why and returns false.
bool open_file(platform::KeyedEngine& engine, const std::string& file, platform::EngineRequest& r,
               std::ostream& err, std::string_view tool = "tkam") {
  r.filename = file;
  r.channel = kToolChannel;
  r.function = platform::kFnOpen;
  engine.call(r);
  if (r.error_code == platform::kStatusOk) return true;
  const std::string reason = open_reason(file);
  if (r.error_code == platform::kStatusNotKeyedFile && reason.empty()) {
    err << tool << ": " << file << ": not a keyed file\n";
  } else {
    err << tool << ": " << file << ": cannot open: " << failure(r.error_code, reason) << "\n";
  }
  return false;
}

// Uses a request of its own so that the caller's keeps its results: create_keyed_file reads the
// error code, and show_info the key length and flag, after closing.
void close_file(platform::KeyedEngine& engine) {
  platform::EngineRequest r;
  r.function = platform::kFnCloseAll;
  engine.call(r);
}

// The length of the part of a stored key that a dump shows: without the
// duplicate suffix.
std::size_t user_key_length(const platform::EngineRequest& r) {
  std::size_t n = static_cast<std::size_t>(r.key_length);
  if (r.duplicate_flag == 'D') n -= platform::kDuplicateSuffixLength;
  return n;
}

}  // namespace

void append_dump_line(std::string& out, std::string_view key, int record) {
  std::size_t n = key.find_last_not_of('\0');
  n = n == std::string_view::npos ? 0 : n + 1;
  if (n == 0) out += "\\x00";
  for (std::size_t i = 0; i < n;) {
    std::size_t plain = i;  // a run of bytes written as they are, appended at once
    while (plain < n && key[plain] >= 0x20 && key[plain] <= 0x7E && key[plain] != '\\') ++plain;
    out.append(key.data() + i, plain - i);
    if (plain == n) break;
    unsigned char c = static_cast<unsigned char>(key[plain]);
    if (c == '\\') {
      out += "\\\\";
    } else {
      char escape[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, sizeof escape);
    }
    i = plain + 1;
  }
  if (record != 1) {
    char number[8];
    number[0] = '\t';
    auto [end, ec] = std::to_chars(number + 1, number + sizeof number, record);
    out.append(number, static_cast<std::size_t>(end - number));
  }
}

std::string format_dump_line(std::string_view key, int record) {
  std::string line;
  line.reserve(key.size() * 2 + 8);
  append_dump_line(line, key, record);
  return line;
}

std::optional<DumpEntry> parse_dump_line(std::string_view line, std::string& error) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) {
    error = "empty line";
    return std::nullopt;
  }
  DumpEntry entry;
  // The first raw TAB ends the key, as a TAB byte inside a key is written \x09. A second one falls
  // into the record text and is refused there, as in "A", TAB, "B", TAB, "3".
  std::size_t tab = line.find('\t');
  std::string_view key = line.substr(0, tab);
  if (tab != std::string_view::npos) {
    std::optional<int> record = parse_record(line.substr(tab + 1));
    if (!record) {
      error = "record number is not a number from -32768 to 32767";
      return std::nullopt;
    }
    entry.record = *record;
  }
  if (key.empty()) {
    error = "no key before the TAB";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (c == '\\') {
      if (i + 1 < key.size() && key[i + 1] == '\\') {
        entry.key += '\\';
        i += 1;
        continue;
      }
      // Both hex digits must lie inside the key. In A\x4 the backslash is at index 1 and index 4
      // is past the end, so the line is refused with column 2, counted from 1.
      if (i + 3 < key.size() && key[i + 1] == 'x') {
        int high = hex_value(key[i + 2]);
        int low = hex_value(key[i + 3]);
        if (high >= 0 && low >= 0) {
          entry.key += static_cast<char>(high * 16 + low);
          // Skips the x and the two digits; the loop's own step moves past the backslash.
          i += 3;
          continue;
        }
      }
      error = "bad escape at column " + std::to_string(i + 1) + " (use \\\\ or \\xHH)";
      return std::nullopt;
    }
    if (c < 0x20 || c > 0x7E) {
      error = "byte " + std::to_string(c) + " at column " + std::to_string(i + 1) + " must be written \\xHH";
      return std::nullopt;
    }
    entry.key += static_cast<char>(c);
  }
  return entry;
}

int create_keyed_file(platform::KeyedEngine& engine, const std::string& file, int key_length,
                      char duplicate_flag, std::ostream& err, std::string_view tool) {
  if (platform::file_exists(file)) {
    err << tool << ": " << file << ": already exists\n";
    return 1;
  }
  platform::EngineRequest r;
  r.filename = file;
  r.channel = kToolChannel;
  r.function = platform::kFnCreate;
  r.key_length = static_cast<std::int16_t>(key_length);
  r.duplicate_flag = duplicate_flag;
  engine.call(r);
  close_file(engine);
  if (r.error_code == platform::kStatusOk) return 0;
  err << tool << ": " << file << ": cannot create: " << failure(r.error_code, create_reason(file)) << "\n";
  return 1;
}

int load_dump(platform::KeyedEngine& engine, const std::string& file, std::istream& dump, std::ostream& err,
              std::string_view tool) {
  platform::EngineRequest r;
  if (!open_file(engine, file, r, err, tool)) return 1;
  int limit = r.key_length - (r.duplicate_flag == 'D' ? platform::kDuplicateSuffixLength : 0);

  // Each line is added as it is read, all in one batch: a line that fails
  // rolls back every key before it, so the file is as it was. Lines are
  // read into a buffer of the longest line a dump can hold (a key of 110
  // escaped bytes, a TAB, a record number, a CR), so that not even a file
  // without line ends is held whole.
  auto give_up = [&](const std::string& message) {
    err << tool << ": " << file << ": " << message << "\n";
    engine.rollback_batch(kToolChannel);
    close_file(engine);
    return 1;
  };
  int status = engine.begin_batch(kToolChannel);
  char line[kLongestDumpLine + 1];
  std::string error;
  int read_error = 0;  // the errno of a dump that could not be read
  for (long number = 1; status == platform::kStatusOk; ++number) {
    errno = 0;
    dump.getline(line, sizeof line);
    if (dump.bad()) read_error = errno;
    if (dump.bad() || (dump.gcount() == 0 && dump.eof())) break;
    std::optional<DumpEntry> entry;
    if (dump.fail() && !dump.eof()) {
      error = "longer than " + std::to_string(kLongestDumpLine) + " characters";
    } else {
      // The count includes the LF, except on a last line without one.
      std::size_t length = static_cast<std::size_t>(dump.gcount()) - (dump.eof() ? 0 : 1);
      entry = parse_dump_line(std::string_view(line, length), error);
    }
    if (entry && static_cast<int>(entry->key.size()) > limit) {
      error =
          "key of " + std::to_string(entry->key.size()) + " bytes is longer than " + std::to_string(limit);
    }
    if (error.empty()) {
      r.function = platform::kFnAddKey;
      r.key_in = entry->key;
      r.key_in.resize(platform::kKeyFieldLength, '\0');
      r.record_in = static_cast<std::int16_t>(entry->record);
      engine.call(r);
      if (r.error_code == platform::kStatusKeyAlreadyOnFile) error = "key already on file";
      status = r.error_code;
    }
    if (!error.empty()) return give_up("line " + std::to_string(number) + ": " + error);
  }
  if (status == platform::kStatusOk && dump.bad())
    return give_up(std::string("cannot read the dump") + (read_error != 0 ? ": " : "") +
                   (read_error != 0 ? ::strerror(read_error) : "") + "; nothing loaded");
  if (status == platform::kStatusOk) status = engine.commit_batch(kToolChannel);
  if (status != platform::kStatusOk) return give_up("nothing loaded: " + status_message(status));
  close_file(engine);
  return 0;
}

int load_dump(platform::KeyedEngine& engine, const std::string& file, std::string_view dump,
              std::ostream& err, std::string_view tool) {
  std::istringstream lines{std::string(dump)};
  return load_dump(engine, file, lines, err, tool);
}

// Every key of the file, in one read of the file as it stands.
int write_dump(platform::KeyedEngine& engine, const std::string& file, std::ostream& out, std::ostream& err) {
  platform::EngineRequest r;
  if (!open_file(engine, file, r, err)) return 1;
  const std::size_t user_length = user_key_length(r);
  // The lines go out in blocks, not a line at a time.
  constexpr std::size_t kBlock = 64 * 1024;
  std::string block;
  block.reserve(kBlock + kLongestDumpLine + 1);
  int status = engine.scan(kToolChannel, [&](std::string_view key, int record) {
    append_dump_line(block, key.substr(0, user_length), record);
    block += '\n';
    if (block.size() >= kBlock) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
    return true;
  });
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  close_file(engine);
  if (status == platform::kStatusOk) return 0;
  err << "tkam: " << file << ": " << status_message(status) << "\n";
  return 1;
}

int show_info(platform::KeyedEngine& engine, const std::string& file, std::ostream& out, std::ostream& err) {
  platform::EngineRequest r;
  if (!open_file(engine, file, r, err)) return 1;
  long count = 0;
  int status = engine.scan(kToolChannel, [&](std::string_view, int) {
    ++count;
    return true;
  });
  close_file(engine);
  if (status != platform::kStatusOk) {
    err << "tkam: " << file << ": " << status_message(status) << "\n";
    return 1;
  }
  out << "key length: " << r.key_length << "\n"
      << "duplicate flag: " << r.duplicate_flag << "\n"
      << "keys: " << count << "\n";
  return 0;
}

}  // namespace tools
