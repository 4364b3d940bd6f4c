// The chain file: writing it privately, and reading it back strictly. Every
// value is percent-escaped so that any byte, NUL and 255 included, survives,
// and so that a line holds no blank, CR or LF of its own.
#include "platform/chain_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <set>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "QUORVA-CHAIN";
// Limit in bytes, 4194304, that read_chain_area applies twice: to the size the file reports and
// again to the bytes really read.
constexpr std::size_t kLargestFile = 4 * 1024 * 1024;
// write_chain_file starts its folder name with this and remove_chain_file looks for it before
// removing a folder, so both must go on using the same text.
constexpr std::string_view kFolderPrefix = "quorva-";

bool plain_byte(unsigned char c) { return c > 0x20 && c < 0x7f && c != '%'; }

// A blank becomes %20, a percent sign %25 and byte 255 %FF. The byte is made unsigned first,
// because a negative char shifted right would index before the start of the hex table. An empty
// value stays empty.
std::string escape(std::string_view value) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    if (plain_byte(c)) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Strict inverse of escape: a raw byte that escape would have encoded is refused, as is a percent
// sign without two hex digits after it. For "%41" the last digit is at i + 2 = 2, below the size
// 3, so it gives "A"; "%4" is refused.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (plain_byte(c)) {
      out += text[i];
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The whole text must be the number: "12x" stops before the end, "007" has a leading zero, and a
// value too large for long sets ec, so all three give nothing. A minus sign is accepted, so
// callers check the range themselves.
std::optional<long> whole_number(std::string_view text) {
  long value = 0;
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Two blanks in a row, or one at the end, yield an empty field, which is how an empty value keeps
// its place: "HANDOFF " gives "HANDOFF" and "". The result has at least one field, so f[0] exists
// even for an empty line. The views point into the caller's text.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

// Folds only a to z, whatever the locale; other bytes must match exactly.
bool same_program(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

std::optional<ChainArea> refuse(std::string* reason, std::string why) {
  if (reason) *reason = std::move(why);
  return std::nullopt;
}

// The runtime folder is taken only when its path is absolute and entries can be created in it;
// otherwise the temporary folder serves.
std::optional<fs::path> private_base() {
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    struct stat st;
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && ::access(runtime, W_OK | X_OK) == 0)
      return runtime;
  }
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) return std::nullopt;
  return temp;
}

}  // namespace

// The parser finds the first three lines by position, so their order is fixed. The later lines are
// known by their first word, and only the order within each kind carries meaning.
std::string format_chain_area(std::string_view target_program, const ChainArea& area) {
  std::string out;
  out += std::string(kMagic) + " " + std::to_string(kChainFormatVersion) + "\n";
  out += "TARGET " + escape(target_program) + "\n";
  out += "INDICATOR " + std::to_string(area.chain_indicator) + "\n";
  for (const auto& v : area.stage_values) out += "STAGE " + escape(v) + "\n";
  for (const auto& v : area.handoff_values) out += "HANDOFF " + escape(v) + "\n";
  for (const auto& c : area.channels) {
    out += "CHANNEL " + std::to_string(c.channel) + " " + escape(c.path) + " " + escape(c.filename) + " " +
           escape(std::string(1, c.duplicate_flag)) + " " + std::to_string(c.key_length) + " " +
           (c.has_position ? "1" : "0") + " " + escape(c.position) + "\n";
  }
  // Shows that the text is whole: a file cut off exactly after a line would still end in a
  // newline, but not in this line.
  out += "END\n";
  return out;
}

std::optional<ChainArea> parse_chain_area(std::string_view text, std::string_view expected_program,
                                          std::string* reason) {
  // The closing newline also guarantees that each find in the loop below succeeds.
  if (text.empty() || text.back() != '\n') return refuse(reason, "the chain file is incomplete");
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  auto head = fields_of(lines[0]);
  if (head.size() != 2 || head[0] != kMagic) return refuse(reason, "not a chain file");
  if (head[1] != std::to_string(kChainFormatVersion))
    return refuse(reason, "chain file version " + std::string(head[1]) + " is not supported");
  // Heading, target, indicator and END are the least there can be; the indexes 1 and 2 below rely
  // on it. The version is tested earlier so that another format is reported as such.
  if (lines.size() < 4) return refuse(reason, "the chain file is incomplete");

  auto target = fields_of(lines[1]);
  std::optional<std::string> target_name;
  if (target.size() != 2 || target[0] != "TARGET" || !(target_name = unescape(target[1])) ||
      target_name->empty())
    return refuse(reason, "the chain file names no target program");
  if (!same_program(*target_name, expected_program))
    return refuse(reason, "the chain file is meant for " + *target_name);

  ChainArea area;
  auto indicator = fields_of(lines[2]);
  std::optional<long> value;
  if (indicator.size() != 2 || indicator[0] != "INDICATOR" || !(value = whole_number(indicator[1])) ||
      *value < -32768 || *value > 32767)
    return refuse(reason, "the chain file has no valid chain indicator");
  area.chain_indicator = static_cast<int>(*value);

  if (lines.back() != "END") return refuse(reason, "the chain file is incomplete");
  std::set<int> channel_numbers;
  // Starts after the three fixed lines and stops before END, so an END in the middle is refused as
  // an unknown line.
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    auto f = fields_of(lines[i]);
    std::string line_no = std::to_string(i + 1);
    if ((f[0] == "STAGE" || f[0] == "HANDOFF") && f.size() == 2) {
      auto v = unescape(f[1]);
      if (!v) return refuse(reason, "bad value on line " + line_no + " of the chain file");
      (f[0] == "STAGE" ? area.stage_values : area.handoff_values).push_back(std::move(*v));
    } else if (f[0] == "CHANNEL" && f.size() == 8) {
      OpenChannel c;
      auto number = whole_number(f[1]);
      auto path = unescape(f[2]);
      auto filename = unescape(f[3]);
      auto flag = unescape(f[4]);
      auto key_length = whole_number(f[5]);
      auto position = unescape(f[7]);
      // The tests run left to right, so each optional is known to hold a value before it is
      // dereferenced.
      if (!number || *number < 1 || *number > 32767 || !path || path->empty() || !filename || !flag ||
          flag->size() != 1 || !key_length || *key_length < 0 || *key_length > 32767 || !position ||
          (f[6] != "0" && f[6] != "1"))
        return refuse(reason, "bad channel on line " + line_no + " of the chain file");
      c.channel = static_cast<int>(*number);
      if (!channel_numbers.insert(c.channel).second)
        return refuse(reason, "channel " + std::to_string(c.channel) + " appears twice in the chain file");
      c.path = std::move(*path);
      c.filename = std::move(*filename);
      c.duplicate_flag = (*flag)[0];
      c.key_length = static_cast<int>(*key_length);
      c.has_position = f[6] == "1";
      c.position = std::move(*position);
      area.channels.push_back(std::move(c));
    } else {
      return refuse(reason, "unknown line " + line_no + " in the chain file");
    }
  }
  if (reason) reason->clear();
  return area;
}

std::optional<fs::path> write_chain_file(std::string_view target_program, const ChainArea& area, int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  auto base = private_base();
  if (!base) {
    err = ENOENT;
    return std::nullopt;
  }
  // mkdtemp and mkostemp overwrite the X's in place, so these strings hold the real names
  // afterwards.
  std::string folder = (*base / (std::string(kFolderPrefix) + "XXXXXX")).string();
  if (::mkdtemp(folder.data()) == nullptr) {
    err = errno;
    return std::nullopt;
  }
  std::string file = (fs::path(folder) / "chain-XXXXXX").string();
  int fd = ::mkostemp(file.data(), O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    ::rmdir(folder.c_str());
    return std::nullopt;
  }
  std::string text = format_chain_area(target_program, area);
  bool ok = ::fchmod(fd, 0600) == 0;
  // write may take only part: of 5000 bytes with 4096 taken, the next round starts at 4096 and
  // offers 904.
  for (std::size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // Kept before close and the removal below can change errno.
  if (!ok) err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    remove_chain_file(file);
    return std::nullopt;
  }
  err = 0;
  return fs::path(file);
}

void remove_chain_file(const fs::path& path) {
  ::unlink(path.c_str());
  fs::path folder = path.parent_path();
  // Only a folder carrying the prefix is tried, and rmdir leaves one that still holds entries.
  if (folder.filename().string().rfind(kFolderPrefix, 0) == 0) ::rmdir(folder.c_str());
}

ChainArea read_chain_area(std::string_view expected_program, std::string* problem) {
  if (problem) problem->clear();
  const char* variable = ::getenv(kChainVariable);
  if (variable == nullptr) return {};
  // Copied because unsetenv may invalidate the pointer from getenv.
  std::string path = variable;
  ::unsetenv(kChainVariable);
  auto report = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return ChainArea{};
  };
  if (path.empty()) return report("QUORVA_CHAIN names no file");

  // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the open
  // from waiting on a FIFO.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return report("the chain file " + path + " cannot be read: " + std::strerror(errno));
  struct stat st;
  // Tested on the open descriptor, so the answer concerns the very file that is read. Mode 0600
  // passes; 0640 leaves 040 after the mask and is refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    return report("the chain file " + path + " is not a private file of this user; it was left alone");
  }
  if (static_cast<std::size_t>(st.st_size) > kLargestFile) {
    ::close(fd);
    remove_chain_file(path);
    return report("the chain file " + path + " is too large");
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The file may have grown since fstat, so the limit is kept here too; a read error also ends
    // the loop, and the parser judges whatever was gathered.
    if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kLargestFile) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Deleted before parsing, so a file that is then refused is gone as well and cannot be taken up
  // by a later start.
  remove_chain_file(path);
  std::string why;
  auto area = parse_chain_area(text, expected_program, &why);
  if (!area) return report(why);
  return *area;
}

}  // namespace platform
