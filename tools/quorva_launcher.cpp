// The `quorva` launcher and disk set-up. The session loop reads the command
// file itself, only when it is a regular file, and turns its one line into an
// argument list, so nothing the programs write is ever handed to a shell; at
// its start it puts the day's date into FD01 as the configuration program
// would. `init` copies the default files as new files of the disk and builds
// keyed files through the engine, never by running other tools.
#include "tools/quorva_launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <sstream>

#include "framework/config.h"
#include "framework/error_window.h"
#include "framework/key_table.h"
#include "framework/run_error.h"
#include "platform/child_process.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"
#include "platform/program_replacement.h"
#include "platform/real_machine.h"
#include "platform/replace_file.h"
#include "platform/terminal.h"
#include "tools/key_dump.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEndSessionLine = "QUORVA3";
constexpr std::string_view kCompileAndLink = "kestrun";
constexpr std::size_t kCompileAndLinkArguments = 5;
constexpr std::string_view kGenerator = "VANDOR";

// The default files copied to every disk, and the reserved-word file built there.
constexpr std::string_view kCopiedFiles[] = {"TABLE.KYS", "SCREEN.KYS", "FD01", "FD01A"};
constexpr std::string_view kReservedFile = "RESERVED.";
constexpr std::string_view kReservedSource = "RESERVED.txt";
constexpr int kReservedKeyLength = 10;
constexpr std::string_view kDemoManifest = "disk.txt";

LauncherCommand refused(std::string message) {
  LauncherCommand c;
  c.message = std::move(message);
  return c;
}

// Makes a line printable for a message: control bytes as "?".
std::string shown(std::string_view line) {
  std::string out;
  for (char c : line.substr(0, 60)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (line.size() > 60) out += "...";
  return out;
}

std::vector<std::string> split_on_blanks(std::string_view line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = line.find(' ', start);
    parts.emplace_back(line.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// A file read only when it is a regular file. It is opened without waiting
// (a named pipe with no writer, or a device, never blocks the launcher) and
// checked on the open descriptor before a byte is read.
struct FileRead {
  enum class Outcome { Read, Missing, NotRegular, Failed };
  Outcome outcome = Outcome::Failed;
  std::string bytes;
  std::string kind;  // what the entry is, when it is not a regular file
  int error = 0;     // the errno, when it failed
};

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

FileRead read_regular_file(const fs::path& p) {
  FileRead r;
  int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.error = errno;
    r.outcome = r.error == ENOENT ? FileRead::Outcome::Missing : FileRead::Outcome::Failed;
    return r;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    r.error = errno;
    ::close(fd);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    r.outcome = FileRead::Outcome::NotRegular;
    r.kind = kind_of(st.st_mode);
    return r;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = errno;
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    r.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  r.outcome = FileRead::Outcome::Read;
  return r;
}

// Why a file was not read, for a message: what it is, or the system's reason.
std::string not_read(const FileRead& r) {
  return r.outcome == FileRead::Outcome::NotRegular ? r.kind : ::strerror(r.error);
}

// An installed file `init` reads; nothing, with a message naming `what`
// and why, when it cannot be read.
std::optional<std::string> read_installed(const fs::path& p, std::string_view what, std::ostream& out) {
  FileRead r = read_regular_file(p);
  if (r.outcome == FileRead::Outcome::Read) return std::move(r.bytes);
  out << "quorva: cannot read the " << what << " " << p.string() << ": " << not_read(r) << "\n";
  return std::nullopt;
}

// Creates a file that must not exist yet: the bytes go to a temporary file
// beside it (0666 less the umask, whatever the source's mode), which is
// flushed and renamed into place without replacing anything, so a fresh disk
// never holds half a file. 0 or the errno.
int create_new_file(const fs::path& target, std::string_view bytes) {
  fs::path temp;
  int fd = platform::open_temp_beside(target, temp);
  if (fd < 0) return errno;
  if (!platform::write_all(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)
    return platform::discard_temp(fd, temp);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    return error;
  }
  int error = 0;
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    error = errno;
    // File systems without the no-replace flag: a hard link never replaces.
    if ((error == EINVAL || error == ENOSYS) && ::link(temp.c_str(), target.c_str()) == 0) error = 0;
    ::unlink(temp.c_str());
  }
  return error;
}

// Keeps the current directory for the life of the guard.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    std::error_code ec;
    fs::current_path(folder, ec);
    entered_ = !ec;
  }
  bool entered() const { return entered_; }
  ~CurrentFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
  }

 private:
  fs::path previous_;
  bool entered_ = false;
};

// The source tree this file was compiled from: tools/ lies directly below it.
fs::path source_tree() { return fs::path(__FILE__).parent_path().parent_path(); }

fs::path from_environment(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value ? fs::path(value) : fs::path();
}

constexpr std::string_view kTool = "quorva";

bool copy_plain(const fs::path& from, std::string_view what, std::string_view to, std::ostream& out) {
  auto bytes = read_installed(from, what, out);
  if (!bytes) return false;
  if (int error = create_new_file(platform::resolve_name(to), *bytes)) {
    out << "quorva: cannot write " << std::string(to) << ": " << ::strerror(error) << "\n";
    return false;
  }
  return true;
}

int build_reserved_file(platform::KeyedEngine& engine, const fs::path& data, std::ostream& out) {
  auto text = read_installed(data / kReservedSource, "default file", out);
  if (!text) return 1;
  std::string error;
  auto words = reserved_words(*text, error);
  if (!words) {
    out << "quorva: " << (data / kReservedSource).string() << ": " << error << "\n";
    return 1;
  }
  std::string dump;
  for (const std::string& w : *words) dump += format_dump_line(w, 1) + "\n";
  const std::string file(kReservedFile);
  if (int rc = create_keyed_file(engine, file, kReservedKeyLength, 'U', out, kTool)) return rc;
  return load_dump(engine, file, dump, out, kTool);
}

// The manifest lines of the demo disk: "keyed NAME LENGTH FLAG" or "copy NAME".
// The names laid out go to `made`.
int lay_out_demo(platform::KeyedEngine& engine, const fs::path& demo, const std::string& definition_directory,
                 std::vector<std::string>& made, std::ostream& out) {
  auto manifest = read_installed(demo / kDemoManifest, "demo manifest", out);
  if (!manifest) return 1;
  if (!definition_directory.empty()) {
    std::error_code ec;
    const fs::path folder = platform::resolve_name(definition_directory + "X").parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
      out << "quorva: cannot create the definition directory " << definition_directory << ": " << ec.message()
          << "\n";
      return 1;
    }
  }
  for (const std::string& line : platform::split_text_lines(*manifest)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    const std::string target = definition_directory + name;
    if (kind == "copy") {
      if (!copy_plain(demo / name, "demo file", target, out)) return 1;
    } else if (kind == "keyed") {
      int key_length = 0;
      char flag = 'U';
      if (!(words >> key_length >> flag)) {
        out << "quorva: bad demo manifest line: " << line << "\n";
        return 1;
      }
      auto dump = read_installed(demo / (name + ".dump"), "demo dump", out);
      if (!dump) return 1;
      if (int rc = create_keyed_file(engine, target, key_length, flag, out, kTool)) return rc;
      if (int rc = load_dump(engine, target, *dump, out, kTool)) return rc;
    } else {
      out << "quorva: bad demo manifest line: " << line << "\n";
      return 1;
    }
    made.push_back(name);
  }
  return 0;
}

// Why a program did not run, for a message.
std::string not_run(const std::string& program, const ProgramRun& run) {
  if (!run.found) return "program " + program + " not found";
  return "program " + program + " cannot be started: " + ::strerror(run.error);
}

// Where line `index` (from 0) of an installation text file lies, as the
// programs split it: CR LF ends a line when the first line does, else LF;
// a 0x1A byte ends the text. Nothing when the file has fewer lines.
std::optional<std::pair<std::size_t, std::size_t>> line_span(std::string_view bytes, int index) {
  std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  const std::size_t first_lf = text.find('\n');
  const bool crlf = first_lf != std::string_view::npos && first_lf > 0 && text[first_lf - 1] == '\r';
  const std::string_view ending = crlf ? std::string_view("\r\n") : std::string_view("\n");
  std::size_t start = 0;
  for (int i = 0; start < text.size(); ++i) {
    std::size_t stop = text.find(ending, start);
    if (i == index) return std::pair{start, stop == std::string_view::npos ? text.size() : stop};
    if (stop == std::string_view::npos) break;
    start = stop + ending.size();
  }
  return std::nullopt;
}

constexpr int kDateRecordLine = 2;  // record 3, the third line of FD01

// FD01's date text: eight characters in the date order of the key table.
std::string config_date_text(const framework::CalendarDate& d, const std::string& order) {
  const std::string digits = framework::date_edit_form(framework::day_number(d.day, d.month, d.year), order);
  return digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(6, 2);
}

// Puts the date into FD01's date text as the configuration program does:
// the whole file is read and checked, record 3 alone is replaced and the file
// is written as a whole under a temporary name and renamed into place. A key
// table or FD01 that cannot be read, or an FD01 short of its records, is
// left alone with a message; the programs report such a file themselves.
void set_config_date(const framework::CalendarDate& today, std::ostream& out) {
  const std::string kept = "; the date in FD01 is left as it is\n";
  std::string order;
  try {
    order = framework::read_key_table().date_order;
  } catch (const framework::RuntimeError& e) {
    out << "quorva: TABLE.KYS cannot be read (" << framework::error_description(e.number) << ")" << kept;
    return;
  }
  FileRead fd01 = read_regular_file(platform::resolve_name("FD01"));
  if (fd01.outcome != FileRead::Outcome::Read) {
    out << "quorva: FD01 cannot be read ("
        << (fd01.outcome == FileRead::Outcome::NotRegular ? fd01.kind : ::strerror(fd01.error)) << ")"
        << kept;
    return;
  }
  framework::Config config;
  try {
    config = framework::parse_config(fd01.bytes);
  } catch (const framework::RuntimeError& e) {
    out << "quorva: FD01 cannot be read (" << framework::error_description(e.number) << ")" << kept;
    return;
  }
  auto span = line_span(fd01.bytes, kDateRecordLine);
  if (!span || fd01.bytes.compare(span->first, span->second - span->first, config.date_text) != 0) {
    out << "quorva: FD01 holds no date record" << kept;
    return;
  }
  const std::string date = config_date_text(today, order);
  if (config.date_text == date) return;
  std::string bytes = fd01.bytes;
  bytes.replace(span->first, span->second - span->first, date);
  int error = 0;
  if (!platform::write_whole_file("FD01", bytes, &error))
    out << "quorva: FD01 cannot be written (" << ::strerror(error) << ")" << kept;
}

constexpr std::size_t kDirectoryArgument = 1, kBatchArgument = 2;

bool valid_batch_name(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// A link that could not run leaves its fault where the compile-and-link
// command leaves its own, the batch error file {dir}{batch}.ERR, which keeps
// the batch from being linked as it stands and which VANDOR's error-file
// review shows. Only for the disk's own definition directory and a valid
// batch name, so the command line can never name another place to write.
void leave_link_fault(const std::vector<std::string>& arguments, const std::string& reason) {
  const std::string& dir = arguments[kDirectoryArgument];
  const std::string& batch = arguments[kBatchArgument];
  if (!valid_batch_name(batch)) return;
  try {
    if (framework::read_config().definition_directory != dir) return;
  } catch (const framework::RuntimeError&) {
    return;
  }
  platform::write_whole_file(dir + batch + ".ERR",
                             "Batch " + batch + " was generated but not linked: " + reason + "\r\n");
}

constexpr std::string_view kUsage =
    "usage: quorva\n"
    "         run a session on the QUORVA disk in the current folder\n"
    "       quorva init DIR [--demo]\n"
    "         lay out a fresh QUORVA disk in DIR, an empty or absent folder; with\n"
    "         --demo, the demo system DEMO and its programs too\n"
    "       quorva --help | --version\n";

}  // namespace

LauncherCommand parse_command_line(std::string_view line) {
  if (line == kEndSessionLine) {
    LauncherCommand c;
    c.kind = LauncherCommand::Kind::EndSession;
    return c;
  }
  std::vector<std::string> parts = split_on_blanks(line);
  if (parts.front() != kCompileAndLink)
    return refused("QUORVA1.BAT holds an unknown command: " + shown(line));
  if (parts.size() != kCompileAndLinkArguments + 1)
    return refused("QUORVA1.BAT: kestrun needs exactly 5 arguments, found " +
                   std::to_string(parts.size() - 1) + ": " + shown(line));
  for (const std::string& argument : parts) {
    for (char c : argument) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        return refused("QUORVA1.BAT: kestrun argument holds a control character: " + shown(line));
    }
  }
  LauncherCommand c;
  c.kind = LauncherCommand::Kind::Kestrun;
  c.arguments.assign(parts.begin() + 1, parts.end());
  return c;
}

LauncherCommand parse_command_file(std::string_view bytes) {
  std::vector<std::string> lines = platform::split_text_lines(bytes);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return refused("QUORVA1.BAT is empty");
  if (lines.size() > 1)
    return refused("QUORVA1.BAT holds " + std::to_string(lines.size()) + " lines, not one");
  return parse_command_line(lines.front());
}

bool is_quorva_disk(const fs::path& folder, std::vector<std::string>* missing) {
  bool complete = true;
  std::vector<std::string_view> names(std::begin(kCopiedFiles), std::end(kCopiedFiles));
  names.push_back(kReservedFile);
  for (std::string_view name : names) {
    if (platform::file_exists((folder / name).string())) continue;
    complete = false;
    if (missing) missing->emplace_back(name);
  }
  return complete;
}

ProgramRun ChildStarter::run(const std::string& program, const std::vector<std::string>& arguments) {
  ProgramRun outcome;
  auto path = platform::find_program(program);
  if (!path) {
    outcome.found = false;
    outcome.error = ENOENT;
    return outcome;
  }
  const std::optional<platform::TerminalSnapshot> terminal = platform::snapshot_terminal();
  outcome.status = platform::run_child(*path, arguments, &outcome.error, &outcome.signal);
  if (outcome.signal != 0 && terminal) platform::restore_terminal(*terminal);
  return outcome;
}

int run_session(ProgramStarter& starter, std::ostream& out, platform::Clock& clock) {
  std::vector<std::string> missing;
  if (!is_quorva_disk(fs::current_path(), &missing)) {
    out << "quorva: the current folder is not a QUORVA disk; missing:";
    for (const auto& m : missing) out << " " << m;
    out << "\n(lay one out with: quorva init DIR)\n";
    return 2;
  }
  // A command file left over from an earlier session must never run again;
  // one that is no file at all would stand in the way of every command.
  const fs::path command_file = platform::resolve_name(kCommandFile);
  FileRead leftover = read_regular_file(command_file);
  if (leftover.outcome == FileRead::Outcome::NotRegular) {
    out << "quorva: " << kCommandFile << " is " << leftover.kind
        << ", not a regular file; remove it to start a session\n";
    return 2;
  }
  platform::delete_file(kCommandFile);
  set_config_date({clock.day(), clock.month(), clock.year()}, out);
  for (;;) {
    ProgramRun vandor = starter.run(std::string(kGenerator), {});
    if (!vandor.status) {
      out << "quorva: " << not_run(std::string(kGenerator), vandor) << "\n";
      return 1;
    }
    FileRead command_bytes = read_regular_file(platform::resolve_name(kCommandFile));
    switch (command_bytes.outcome) {
      case FileRead::Outcome::Missing:
        // Ended without a command: the interrupt key, or a failure.
        if (*vandor.status != 0)
          out << "quorva: " << kGenerator << " ended with status " << *vandor.status << "\n";
        return *vandor.status;
      case FileRead::Outcome::NotRegular:
        out << "quorva: " << kCommandFile << " is " << command_bytes.kind
            << ", not a regular file\nquorva: session ended\n";
        return 1;
      case FileRead::Outcome::Failed:
        out << "quorva: " << kCommandFile << " cannot be read: " << ::strerror(command_bytes.error)
            << "\nquorva: session ended\n";
        return 1;
      case FileRead::Outcome::Read:
        break;
    }
    platform::delete_file(kCommandFile);

    LauncherCommand command = parse_command_file(command_bytes.bytes);
    switch (command.kind) {
      case LauncherCommand::Kind::EndSession:
        return 0;
      case LauncherCommand::Kind::Refused:
        out << "quorva: " << command.message << "\nquorva: session ended\n";
        return 1;
      case LauncherCommand::Kind::Kestrun: {
        ProgramRun link = starter.run(std::string(kCompileAndLink), command.arguments);
        if (!link.status) {
          // The session goes on: VANDOR starts again with its error-file
          // review, which lists the batch error file left here.
          const std::string reason = not_run(std::string(kCompileAndLink), link);
          out << "quorva: " << reason << "; the batch was generated but not linked\n";
          leave_link_fault(command.arguments, reason);
        }
        break;
      }
    }
  }
}

InstallFolders find_install_folders(const fs::path& executable) {
  InstallFolders f{from_environment("QUORVA_DATA_DIR"), from_environment("QUORVA_DEMO_DIR")};
  std::error_code ec;
  const fs::path installed = platform::shared_files_folder(executable.parent_path());
  if (f.data.empty())
    f.data = fs::is_directory(installed / "data", ec) ? installed / "data" : source_tree() / "data";
  if (f.demo.empty())
    f.demo = fs::is_directory(installed / "demo", ec) ? installed / "demo" : source_tree() / "demo";
  return f;
}

std::optional<std::vector<std::string>> reserved_words(std::string_view text, std::string& error) {
  std::vector<std::string> words;
  for (std::string line : platform::split_text_lines(text)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line.erase(0, first);
    for (char& c : line) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (line.size() > static_cast<std::size_t>(kReservedKeyLength) ||
        line.find_first_of(" \t") != std::string::npos) {
      error = "reserved word \"" + shown(line) + "\" is not one word of at most 10 characters";
      return std::nullopt;
    }
    words.push_back(line);
  }
  return words;
}

namespace {

constexpr std::string_view kFreshRule = "a fresh disk is laid out in an empty or absent folder";
constexpr std::string_view kInitTemp = ".quorva-init-XXXXXX";

// What `init` finds at DIR: absent, an empty folder, or neither (with the
// message saying why it is refused).
enum class Place { Absent, EmptyFolder, Refused };

Place examine(const fs::path& folder, std::ostream& out) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return Place::Absent;
    out << "quorva: cannot reach " << folder.string() << ": " << ::strerror(errno) << "\n";
    return Place::Refused;
  }
  if (!S_ISDIR(st.st_mode)) {
    out << "quorva: " << folder.string() << " is " << (S_ISREG(st.st_mode) ? "a file" : kind_of(st.st_mode))
        << "; " << kFreshRule << "\n";
    return Place::Refused;
  }
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) {
    out << "quorva: cannot read the folder " << folder.string() << ": " << ec.message() << "\n";
    return Place::Refused;
  }
  if (entries != fs::directory_iterator()) {
    out << "quorva: " << folder.string() << " is not empty (it holds " << entries->path().filename().string()
        << "); " << kFreshRule << "\n";
    return Place::Refused;
  }
  return Place::EmptyFolder;
}

// The files of a fresh disk, laid out in the current folder; the names
// laid out go to `made`.
int lay_out_disk(bool demo, const fs::path& data, const fs::path& demo_folder, std::vector<std::string>& made,
                 std::ostream& out) {
  for (std::string_view name : kCopiedFiles) {
    if (!copy_plain(data / name, "default file", name, out)) return 1;
    made.emplace_back(name);
  }
  platform::KeyedEngine engine;
  if (int rc = build_reserved_file(engine, data, out)) return rc;
  made.emplace_back(kReservedFile);
  if (!demo) return 0;

  framework::Config config;
  try {
    config = framework::read_config();
  } catch (const framework::RuntimeError& e) {
    out << "quorva: the default FD01 cannot be read (" << framework::error_description(e.number) << ")\n";
    return 1;
  }
  return lay_out_demo(engine, demo_folder, config.definition_directory, made, out);
}

// Moves every entry of `from` into the empty folder `to`, none replacing
// anything; when one cannot be moved, those already moved go back. 0 or
// the errno.
int move_entries(const fs::path& from, const fs::path& to, std::string& failed) {
  std::vector<std::string> names, moved;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
    names.push_back(entry.path().filename().string());
  int error = ec.value();
  for (const std::string& name : names) {
    if (error != 0) break;
    if (::renameat2(AT_FDCWD, (from / name).c_str(), AT_FDCWD, (to / name).c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
      failed = name;
    } else {
      moved.push_back(name);
    }
  }
  if (error != 0) {
    for (const std::string& name : moved) ::rename((to / name).c_str(), (from / name).c_str());
  }
  return error;
}

// A shell word for a folder in the command that starts the session.
std::string shell_word(const std::string& s) {
  if (!s.empty() &&
      s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+") ==
          std::string::npos)
    return s;
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// How the user starts this launcher again: "quorva" when that name on the
// PATH is this program, else its own path.
std::string launcher_command(const fs::path& executable) {
  std::error_code ec;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!executable.empty() && !dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    if (!dir.empty() && fs::equivalent(fs::path(dir) / "quorva", executable, ec)) return "quorva";
  }
  return executable.empty() ? std::string("quorva") : shell_word(executable.string());
}

// "  HEADING NAME NAME ...", wrapped at 80 columns under the first name.
void list_names(std::string_view heading, const std::vector<std::string>& names, std::ostream& out) {
  constexpr std::size_t kWidth = 80, kIndent = 4;
  std::string line = "  " + std::string(heading);
  for (const std::string& name : names) {
    if (line.size() + 1 + name.size() > kWidth) {
      out << line << "\n";
      line = std::string(kIndent - 1, ' ');
    }
    line += " " + name;
  }
  out << line << "\n";
}

}  // namespace

int init_disk(const fs::path& folder, bool demo, const InstallFolders& from, std::ostream& out,
              std::ostream& err, const fs::path& executable) {
  std::error_code ec;
  const fs::path data = fs::absolute(from.data, ec), demo_folder = fs::absolute(from.demo, ec);
  const Place place = examine(folder, err);
  if (place == Place::Refused) return 1;

  // The disk is laid out in a temporary folder, beside DIR when DIR is
  // absent and inside it when it is an empty folder, then moved into place
  // whole: a failure or a crash part-way never leaves half a disk at DIR.
  fs::path lexical = folder.lexically_normal();
  if (!lexical.has_filename()) lexical = lexical.parent_path();  // "DIR/"
  const fs::path parent = lexical.has_parent_path() ? lexical.parent_path() : fs::path(".");
  std::string pattern = ((place == Place::Absent ? parent : folder) / kInitTemp).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    err << "quorva: cannot create the folder " << folder.string() << ": " << ::strerror(errno) << "\n";
    return 1;
  }
  const fs::path temp = pattern;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0777 & ~mask);  // a folder of the user's, as mkdir makes it

  std::vector<std::string> made;
  int rc = 1;
  {
    CurrentFolder here(temp);
    if (!here.entered())
      err << "quorva: cannot enter the folder " << temp.string() << ": " << ::strerror(errno) << "\n";
    else rc = lay_out_disk(demo, data, demo_folder, made, err);
  }
  if (rc == 0) {
    std::string failed;
    int error = 0;
    if (place == Place::Absent) {
      if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) error = errno;
    } else {
      error = move_entries(temp, folder, failed);
    }
    if (error != 0) {
      err << "quorva: cannot move the fresh disk into " << folder.string()
          << (failed.empty() ? "" : " (" + failed + ")") << ": " << ::strerror(error) << "\n";
      rc = 1;
    }
  }
  if (rc != 0 || place == Place::EmptyFolder) fs::remove_all(temp, ec);
  if (rc != 0) {
    err << "quorva: nothing was laid out in " << folder.string() << "\n";
    return rc;
  }

  out << "quorva: laid out a fresh QUORVA disk in " << folder.string() << ":\n";
  const std::size_t installation = std::size(kCopiedFiles) + 1;
  list_names("the installation files:", {made.begin(), made.begin() + installation}, out);
  if (made.size() > installation)
    list_names("the demo system DEMO:", {made.begin() + installation, made.end()}, out);
  out << "Start a session there with: ";
  if (!fs::equivalent(folder, fs::current_path(), ec)) out << "cd " << shell_word(folder.string()) << " && ";
  out << launcher_command(executable) << "\n";
  return 0;
}

int quorva_main(const std::vector<std::string>& args, const fs::path& executable, ProgramStarter& starter,
                std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    platform::RealClock clock(nullptr);
    return run_session(starter, err, clock);
  }
  const bool option = args[0] == "--help" || args[0] == "-h" || args[0] == "--version";
  if (option && args.size() > 1) {
    err << "quorva: " << args[0] << " takes no arguments, found " << args[1] << "\n" << kUsage;
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    out << kUsage;
    return 0;
  }
  if (args[0] == "--version") {
    out << "quorva " << kLauncherVersion << "\n";
    return 0;
  }
  if (args[0] == "init") {
    bool demo = false;
    std::optional<fs::path> folder;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--demo" && !demo) {
        demo = true;
      } else if (args[i] == "--demo") {
        err << "quorva: --demo is given twice\n" << kUsage;
        return 2;
      } else if (!folder && !args[i].empty() && args[i][0] != '-') {
        folder = args[i];
      } else {
        err << "quorva: unexpected argument " << (args[i].empty() ? "\"\"" : args[i]) << "\n" << kUsage;
        return 2;
      }
    }
    if (!folder) {
      err << "quorva: init needs a folder\n" << kUsage;
      return 2;
    }
    return init_disk(*folder, demo, find_install_folders(executable), out, err, executable);
  }
  err << "quorva: unknown command " << args[0] << "\n" << kUsage;
  return 2;
}

}  // namespace tools
