// The `quorva` launcher: the session loop that dates FD01, starts VANDOR on
// a QUORVA disk and carries out the one line it leaves in "QUORVA1.BAT" (no
// shell ever runs it), and `quorva init`, which lays out a fresh disk from the
// default files and, on request, the demo definitions.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dates.h"
#include "platform/machine.h"

namespace tools {

// The version of the system, from the build.
inline constexpr std::string_view kLauncherVersion = QUORVA_VERSION;
inline constexpr std::string_view kCommandFile = "QUORVA1.BAT";

// What a line of "QUORVA1.BAT" asks for.
struct LauncherCommand {
  enum class Kind { EndSession, Kestrun, Refused };
  Kind kind = Kind::Refused;
  std::vector<std::string> arguments;  // the five arguments of kestrun
  std::string message;                 // why a line is refused
};

// One line: "QUORVA3", or "kestrun" and exactly five arguments separated by
// single blanks (an argument may be empty: two blanks in a row). Anything
// else is refused with a message.
LauncherCommand parse_command_line(std::string_view line);

// The whole command file: exactly one line (CR LF or LF, a 0x1A byte ends
// the text); an empty file or several lines are refused.
LauncherCommand parse_command_file(std::string_view bytes);

// The files every QUORVA disk holds; `missing` receives the names not found.
bool is_quorva_disk(const std::filesystem::path& folder, std::vector<std::string>* missing);

// What came of starting a program: its exit status when it ran (and the
// signal that ended it, if one did); else whether it was found, and the
// errno of the failed start.
struct ProgramRun {
  std::optional<int> status;
  int signal = 0;
  bool found = true;
  int error = 0;
};

// Runs a program of the family, or the compile-and-link command, and waits
// for it.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual ProgramRun run(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// Finds programs as the family does and runs each as a child process with no
// chain area (chain indicator 0). A program that a signal ends leaves the
// terminal as it had it (raw, on the alternate screen, the cursor hidden):
// the terminal is then put back as it stood before the program started.
class ChildStarter : public ProgramStarter {
 public:
  ProgramRun run(const std::string& program, const std::vector<std::string>& arguments) override;
};

// The session in the current directory: FD01's date text set to the date of
// `clock`, then VANDOR, then the command file's line, until the session ends.
// Returns the exit status (0 when the session ended normally); messages go
// to `out`.
int run_session(ProgramStarter& starter, std::ostream& out, platform::Clock& clock);

// Where the default files and the demo definitions are read from.
struct InstallFolders {
  std::filesystem::path data;
  std::filesystem::path demo;
};
// QUORVA_DATA_DIR and QUORVA_DEMO_DIR when set; else share/quorva/data and
// share/quorva/demo beside the folder of `executable`; else the data and demo
// folders of the source tree the launcher was built from.
InstallFolders find_install_folders(const std::filesystem::path& executable);

// Lays out a fresh QUORVA disk in `folder`, which must be absent or an empty
// folder (anything else is refused): the key table, key definitions,
// configuration and printer files copied, the reserved-word keyed file
// built, and with `demo` the demo definitions loaded into keyed files in the
// definition directory. All or nothing: the disk is laid out in a temporary
// folder and moved into place once complete, so that a failure leaves
// `folder` as it was. Returns the exit status; what was laid out and the
// command that starts a session (with `executable`, the launcher) go to
// `out`, failures with the system's reason to `err`.
int init_disk(const std::filesystem::path& folder, bool demo, const InstallFolders& from, std::ostream& out,
              std::ostream& err, const std::filesystem::path& executable = {});

// The reserved-word file's keys: one word per line (blank lines and lines
// starting with "#" skipped), upper-cased, at most 10 characters.
std::optional<std::vector<std::string>> reserved_words(std::string_view text, std::string& error);

// The command line of the `quorva` program.
int quorva_main(const std::vector<std::string>& args, const std::filesystem::path& executable,
                ProgramStarter& starter, std::ostream& out, std::ostream& err);

}  // namespace tools
