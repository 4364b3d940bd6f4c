// Finding Harbour and running its build tool on the back end's files.
#include "backend/harbour.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/captured_run.h"
#include "platform/program_replacement.h"

namespace backend {

namespace fs = std::filesystem;

namespace {

// Locates Harbour, translates DOS-style switches and runs hbmk2 for a compile, a compile with
// link, or a link alone. Each build works in a BuildFolder of its own, passes its arguments to
// run_hbmk2 and gets back a BuildResult with the exit verdict and the printed text. A finished
// object leaves the folder through take_object before the destructor removes the rest, so an older
// object stays untouched when the tool fails. Callers get the Harbour value from find_harbour
// first.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A folder of its own beside `target` for one build, removed at the end.
class BuildFolder {
 public:
  // mkdtemp fills in the X's within the string's own buffer. On failure path_ stays empty, which
  // the builds test before they go on. Standing beside the target keeps the folder on the same
  // file system, which the rename in take_object depends on.
  explicit BuildFolder(const fs::path& target) {
    std::string name = (target.parent_path() / ".quorva-build-XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ~BuildFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, possibly while the other owner still builds
  // in it.
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Two failures share one result: a tool that could not start gives the system's reason, one that
// ran gives its own output, with ok only for exit status 0.
BuildResult run_hbmk2(const Harbour& harbour, const std::vector<std::string>& arguments) {
  int error = 0;
  auto run = platform::run_captured(harbour.hbmk2, arguments, &error);
  if (!run)
    return {false, harbour.hbmk2.string() + " cannot be started: " + std::generic_category().message(error)};
  return {run->status == 0, run->output};
}

}  // namespace

std::optional<Harbour> find_harbour(std::string& problem) {
  const char* prefix = std::getenv(kHarbourVariable);
  // An empty variable counts as unset. One that is set decides alone: a prefix lacking either
  // program ends the search with a message and does not fall back to the PATH.
  if (prefix != nullptr && *prefix != '\0') {
    const fs::path bin = fs::path(prefix) / "bin";
    if (platform::is_executable_file(bin / "hbmk2") && platform::is_executable_file(bin / "harbour"))
      return Harbour{bin / "hbmk2"};
    problem = std::string("Harbour not found: ") + kHarbourVariable + "=" + prefix +
              "\nholds no bin/harbour and bin/hbmk2";
    return std::nullopt;
  }
  if (auto hbmk2 = platform::find_on_path("hbmk2");
      hbmk2 && platform::is_executable_file(hbmk2->parent_path() / "harbour"))
    return Harbour{*hbmk2};
  problem = std::string("Harbour not found: set ") + kHarbourVariable +
            " to the folder holding bin/harbour\nand bin/hbmk2, or put them on the PATH";
  return std::nullopt;
}

CompilerSwitches compiler_switches(const std::string& switches) {
  CompilerSwitches out;
  std::vector<std::string> given;
  std::string current;
  for (char c : switches) {
    // A hyphen starts a switch only when no text has gathered, so "-b" gives "b" while "/dA-B"
    // keeps its hyphen. A slash splits anywhere: "/n/w/es2" gives "n", "w" and "es2".
    if (c == ' ' || c == '\t' || c == '/' || (c == '-' && current.empty())) {
      if (!current.empty()) given.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) given.push_back(current);
  for (const std::string& s : given) {
    const std::string u = upper(s);
    // Empty pieces were never stored in given, so the first character exists.
    const char letter = u[0];
    if (u.size() == 1 && std::string("ABLMNPQVWZ").find(letter) != std::string::npos) {
      out.flags.push_back("-" + std::string(1, static_cast<char>(std::tolower(letter))));
    } else if ((letter == 'D' || letter == 'I' || letter == 'U') && u.size() > 1) {
      // The value is taken from s, not from the upper-case copy, because its case can matter:
      // "/DDebug" becomes "-dDebug".
      out.flags.push_back("-" + std::string(1, static_cast<char>(std::tolower(letter))) + s.substr(1));
    } else if (u.size() == 3 && u.compare(0, 2, "ES") == 0 && u[2] >= '0' && u[2] <= '2') {
      out.flags.push_back("-es" + u.substr(2));
    } else {
      out.passed_over.push_back("/" + s);
    }
  }
  return out;
}

bool dos_library(const std::string& name) {
  static const char* const kDos[] = {"CLIPPER", "DORVIK", "EXTEND", "ERRORSYS", "FOXPRO", "FOXBASE"};
  const std::string u = upper(name);
  // The whole name must match, in either case: "clipper" is found, "CLIPPER2" is not.
  return std::any_of(std::begin(kDos), std::end(kDos), [&](const char* d) { return u == d; });
}

std::vector<std::string> option_names(const std::string& option) {
  std::vector<std::string> names;
  std::string current;
  // A piece of nothing but blanks has no first character and is dropped, so " A , ,B C" yields "A"
  // and "B C"; inner blanks stay.
  auto flush = [&] {
    const auto first = current.find_first_not_of(' ');
    if (first != std::string::npos)
      names.push_back(current.substr(first, current.find_last_not_of(' ') - first + 1));
    current.clear();
  };
  for (char c : option) {
    if (c == ',') flush();
    else current += c;
  }
  // The last name has no comma after it and would be lost without this call.
  flush();
  return names;
}

// Links to `objects` in `folder` under names ending ".o", the only objects
// the build tool takes, added to `arguments`; false with the reason in
// `problem` when one cannot be made.
bool add_object_links(const fs::path& folder, const std::vector<fs::path>& objects,
                      std::vector<std::string>& arguments, std::string& problem) {
  int n = 0;
  for (const fs::path& object : objects) {
    // The running number keeps objects of equal stem from different folders apart, and keeps a
    // link from taking the name of the module's own object: A.OBJ as first object becomes "1_A.o".
    const fs::path link = folder / (std::to_string(++n) + "_" + object.stem().string() + ".o");
    std::error_code ec;
    // A relative target would be resolved from the link's folder, not from the current one, hence
    // the absolute path.
    fs::create_symlink(fs::absolute(object, ec), link, ec);
    if (ec) {
      problem = "the object file " + object.string() + " cannot be linked: " + ec.message();
      return false;
    }
    arguments.push_back(link.string());
  }
  return true;
}

// Puts the object file the build tool left in `folder` for `source` in
// place as `object`.
BuildResult take_object(const fs::path& folder, const fs::path& source, const fs::path& object,
                        BuildResult result) {
  std::error_code ec;
  // The rename swaps the new object in as one step, so a reader sees the old file or the complete
  // new one. If it fails, the tool's output is kept in front of the reason.
  fs::rename(folder / (source.stem().string() + ".o"), object, ec);
  if (ec)
    return {false, result.output + "the object file " + object.string() +
                       " cannot be put in place: " + ec.message() + "\n"};
  return result;
}

BuildResult compile_object(const Harbour& harbour, const fs::path& source, const fs::path& object,
                           const std::vector<std::string>& flags) {
  BuildFolder folder(object);
  if (folder.path().empty()) return {false, "no build folder can be made beside " + object.string()};
  std::vector<std::string> arguments = {"-hbcmp", "-q0", "-n", "-m"};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  arguments.push_back(source.string());
  // The slash at the end marks the output as a folder; the tool then names the object after the
  // source's stem, the name take_object looks for.
  arguments.push_back("-o" + folder.path().string() + "/");
  BuildResult result = run_hbmk2(harbour, arguments);
  if (!result.ok) return result;
  // The move is finished before folder goes out of scope and deletes what is left.
  return take_object(folder.path(), source, object, result);
}

BuildResult build_program(const Harbour& harbour, const fs::path& source, const fs::path& object,
                          const std::vector<std::string>& flags, const std::vector<fs::path>& objects,
                          const std::vector<std::string>& libraries, const fs::path& executable) {
  // The folder stands beside the object rather than the executable, since the object is the file
  // renamed out of it.
  BuildFolder folder(object);
  if (folder.path().empty()) return {false, "no build folder can be made beside " + object.string()};
  // The work folder keeps the module's object for the date rule.
  std::vector<std::string> arguments = {"-q0", "-n", "-m", "-inc", "-workdir=" + folder.path().string()};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  arguments.push_back(source.string());
  std::string problem;
  if (!add_object_links(folder.path(), objects, arguments, problem)) return {false, problem};
  for (const std::string& library : libraries) arguments.push_back("-l" + library);
  arguments.push_back("-o" + fs::absolute(executable).string());
  BuildResult result = run_hbmk2(harbour, arguments);
  if (!result.ok) return result;
  // The executable is already at its final path here; a failed move still turns the whole result
  // into a failure.
  return take_object(folder.path(), source, object, result);
}

BuildResult link_executable(const Harbour& harbour, const std::vector<fs::path>& objects,
                            const std::vector<std::string>& libraries, const fs::path& executable) {
  // This folder holds only the object links. The executable is written straight to its own path,
  // so nothing has to be taken out afterwards.
  BuildFolder folder(executable);
  if (folder.path().empty()) return {false, "no build folder can be made beside " + executable.string()};
  std::vector<std::string> arguments = {"-q0"};
  std::string problem;
  if (!add_object_links(folder.path(), objects, arguments, problem)) return {false, problem};
  for (const std::string& library : libraries) arguments.push_back("-l" + library);
  arguments.push_back("-o" + fs::absolute(executable).string());
  return run_hbmk2(harbour, arguments);
}

}  // namespace backend
