// The `quorva` launcher and disk set-up. The session loop reads the command
// file itself and turns its one line into an argument list, so nothing the
// programs write is ever handed to a shell. `init` copies the default files
// and builds keyed files through the engine, never by running other tools.
#include "tools/quorva_launcher.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

#include "framework/config.h"
#include "framework/run_error.h"
#include "platform/child_process.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"
#include "platform/program_replacement.h"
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

std::optional<std::string> read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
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

bool copy_plain(const fs::path& from, std::string_view to, std::ostream& out) {
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    out << "quorva: missing default file " << from.string() << "\n";
    return false;
  }
  fs::path target = platform::resolve_name(to);
  if (!fs::copy_file(from, target, fs::copy_options::none, ec)) {
    out << "quorva: cannot copy " << from.string() << " to " << std::string(to) << ": "
        << ec.message() << "\n";
    return false;
  }
  return true;
}

int build_reserved_file(platform::KeyedEngine& engine, const fs::path& data, std::ostream& out) {
  auto text = read_text(data / kReservedSource);
  if (!text) {
    out << "quorva: missing default file " << (data / kReservedSource).string() << "\n";
    return 1;
  }
  std::string error;
  auto words = reserved_words(*text, error);
  if (!words) {
    out << "quorva: " << (data / kReservedSource).string() << ": " << error << "\n";
    return 1;
  }
  std::string dump;
  for (const std::string& w : *words) dump += format_dump_line(w, 1) + "\n";
  const std::string file(kReservedFile);
  if (int rc = create_keyed_file(engine, file, kReservedKeyLength, 'U', out)) return rc;
  return load_dump(engine, file, dump, out);
}

// The manifest lines of the demo disk: "keyed NAME LENGTH FLAG" or "copy NAME".
int lay_out_demo(platform::KeyedEngine& engine, const fs::path& demo,
                 const std::string& definition_directory, std::ostream& out) {
  auto manifest = read_text(demo / kDemoManifest);
  if (!manifest) {
    out << "quorva: missing demo manifest " << (demo / kDemoManifest).string() << "\n";
    return 1;
  }
  if (!definition_directory.empty()) {
    std::error_code ec;
    fs::create_directories(platform::resolve_name(definition_directory + "X").parent_path(), ec);
  }
  for (const std::string& line : platform::split_text_lines(*manifest)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    const std::string target = definition_directory + name;
    if (kind == "copy") {
      if (!copy_plain(demo / name, target, out)) return 1;
    } else if (kind == "keyed") {
      int key_length = 0;
      char flag = 'U';
      if (!(words >> key_length >> flag)) {
        out << "quorva: bad demo manifest line: " << line << "\n";
        return 1;
      }
      auto dump = read_text(demo / (name + ".dump"));
      if (!dump) {
        out << "quorva: missing demo dump " << (demo / (name + ".dump")).string() << "\n";
        return 1;
      }
      if (int rc = create_keyed_file(engine, target, key_length, flag, out)) return rc;
      if (int rc = load_dump(engine, target, *dump, out)) return rc;
    } else {
      out << "quorva: bad demo manifest line: " << line << "\n";
      return 1;
    }
  }
  return 0;
}

constexpr std::string_view kUsage =
    "usage: quorva               run a session on the QUORVA disk in the current folder\n"
    "       quorva init DIR      lay out a fresh QUORVA disk in DIR\n"
    "       quorva init DIR --demo\n"
    "                            the same, with the demo system DEMO and its programs\n"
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

std::optional<int> ChildStarter::run(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  auto path = platform::find_program(program);
  if (!path) return std::nullopt;
  return platform::run_child(*path, arguments);
}

int run_session(ProgramStarter& starter, std::ostream& out) {
  std::vector<std::string> missing;
  if (!is_quorva_disk(fs::current_path(), &missing)) {
    out << "quorva: the current folder is not a QUORVA disk; missing:";
    for (const auto& m : missing) out << " " << m;
    out << "\n(lay one out with: quorva init DIR)\n";
    return 2;
  }
  // A command file left over from an earlier session must never run again.
  platform::delete_file(kCommandFile);
  for (;;) {
    std::optional<int> status = starter.run(std::string(kGenerator), {});
    if (!status) {
      out << "quorva: program " << kGenerator << " not found\n";
      return 1;
    }
    auto bytes = platform::read_whole_file(kCommandFile);
    if (!bytes) {
      // Ended without a command: the interrupt key, or a failure.
      if (*status != 0) out << "quorva: " << kGenerator << " ended with status " << *status << "\n";
      return *status;
    }
    platform::delete_file(kCommandFile);

    LauncherCommand command = parse_command_file(*bytes);
    switch (command.kind) {
      case LauncherCommand::Kind::EndSession:
        return 0;
      case LauncherCommand::Kind::Refused:
        out << "quorva: " << command.message << "\nquorva: session ended\n";
        return 1;
      case LauncherCommand::Kind::Kestrun:
        if (!starter.run(std::string(kCompileAndLink), command.arguments)) {
          out << "quorva: program " << kCompileAndLink
              << " not found; the batch was generated but not linked\nquorva: session ended\n";
          return 1;
        }
        break;
    }
  }
}

InstallFolders find_install_folders(const fs::path& executable) {
  InstallFolders f{from_environment("QUORVA_DATA_DIR"), from_environment("QUORVA_DEMO_DIR")};
  std::error_code ec;
  const fs::path installed = executable.parent_path().parent_path() / "share" / "quorva";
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

int init_disk(const fs::path& folder, bool demo, const InstallFolders& from, std::ostream& out) {
  std::error_code ec;
  const fs::path data = fs::absolute(from.data, ec), demo_folder = fs::absolute(from.demo, ec);
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    out << "quorva: cannot create folder " << folder.string() << "\n";
    return 1;
  }
  CurrentFolder here(folder);
  if (!here.entered()) {
    out << "quorva: cannot enter folder " << folder.string() << "\n";
    return 1;
  }

  std::vector<std::string_view> names(std::begin(kCopiedFiles), std::end(kCopiedFiles));
  names.push_back(kReservedFile);
  for (std::string_view name : names) {
    if (platform::file_exists(name)) {
      out << "quorva: " << folder.string() << " already holds " << name
          << "; a fresh disk needs an empty folder\n";
      return 1;
    }
  }
  for (std::string_view name : kCopiedFiles) {
    if (!copy_plain(data / name, name, out)) return 1;
  }
  platform::KeyedEngine engine;
  if (int rc = build_reserved_file(engine, data, out)) return rc;
  if (!demo) return 0;

  framework::Config config;
  try {
    config = framework::read_config();
  } catch (const framework::RuntimeError&) {
    out << "quorva: the default FD01 cannot be read\n";
    return 1;
  }
  return lay_out_demo(engine, demo_folder, config.definition_directory, out);
}

int quorva_main(const std::vector<std::string>& args, const fs::path& executable,
                ProgramStarter& starter, std::ostream& out, std::ostream& err) {
  if (args.empty()) return run_session(starter, err);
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
      if (args[i] == "--demo") {
        demo = true;
      } else if (!folder && !args[i].empty() && args[i][0] != '-') {
        folder = args[i];
      } else {
        err << "quorva: unexpected argument " << args[i] << "\n" << kUsage;
        return 2;
      }
    }
    if (!folder) {
      err << "quorva: init needs a folder\n" << kUsage;
      return 2;
    }
    return init_disk(*folder, demo, find_install_folders(executable), err);
  }
  err << "quorva: unknown command " << args[0] << "\n" << kUsage;
  return 2;
}

}  // namespace tools
