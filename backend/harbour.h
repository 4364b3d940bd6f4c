// The Harbour compiler the build back end runs: where it is (the prefix in
// QUORVA_HARBOUR, else hbmk2 on the PATH), the DOS-style compiler switches
// mapped to its own, and the two builds the back end asks of it: one
// module's object file, and an executable linked from object files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace backend {

inline constexpr const char* kHarbourVariable = "QUORVA_HARBOUR";

struct Harbour {
  std::filesystem::path hbmk2;  // the build tool; the compiler stands beside it
};

// Harbour from QUORVA_HARBOUR (a prefix holding bin/harbour and bin/hbmk2),
// else hbmk2 and harbour in one folder of the PATH. Nothing, with a message
// naming QUORVA_HARBOUR in `problem` (lines of at most 79 characters but
// for a long prefix, ended by LF), when neither holds them.
std::optional<Harbour> find_harbour(std::string& problem);

struct CompilerSwitches {
  std::vector<std::string> flags;        // Harbour's switches
  std::vector<std::string> passed_over;  // switches with no meaning here, as given
};

// The Switches option ("/N /W", "/n/w/es2", "-b") as Harbour's switches:
// /A /B /L /M /N /P /Q /V /W /Z and /D, /I, /U, /ES with their values map
// to the same letters; the output, syntax-only and other switches are
// passed over (the back end names its own output).
CompilerSwitches compiler_switches(const std::string& switches);

// Names of the DOS tools that mean nothing on this machine: the default
// libraries of the target languages and the error system object, which
// Harbour brings itself.
bool dos_library(const std::string& name);

struct BuildResult {
  bool ok = false;
  std::string output;  // what Harbour and the C tools printed, or why they could not run
};

// Compiles `source` (a host path) into the object file `object` (a host
// path; replaced whole, only when the compile succeeded) with `flags`.
BuildResult compile_object(const Harbour& harbour, const std::filesystem::path& source,
                           const std::filesystem::path& object, const std::vector<std::string>& flags);

// Compiles `source` and links it with `objects` and `libraries` into
// `executable` in one run of the build tool; the module's object file is
// then put in place as `object` (whole, only when both succeeded).
BuildResult build_program(const Harbour& harbour, const std::filesystem::path& source,
                          const std::filesystem::path& object, const std::vector<std::string>& flags,
                          const std::vector<std::filesystem::path>& objects,
                          const std::vector<std::string>& libraries, const std::filesystem::path& executable);

// Links `objects` (host paths, the module with the start procedure first)
// with the libraries `libraries` into the executable `executable`.
BuildResult link_executable(const Harbour& harbour, const std::vector<std::filesystem::path>& objects,
                            const std::vector<std::string>& libraries,
                            const std::filesystem::path& executable);

// The names of a comma-separated option (Objects, Libraries), blanks
// trimmed, empty names left out.
std::vector<std::string> option_names(const std::string& option);

}  // namespace backend
