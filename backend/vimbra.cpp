// VIMBRA: compiles a module's source into the object file the date rule
// looks for and, for a single program with Link "Y", links the executable
// {dir}{program}. In a batch it compiles only: the batch is linked as a
// whole at its end. Faults go into {dir}{program}.ERR (and the batch's
// error file); a build that succeeds leaves no stale ".ERR".
#include <cctype>

#include "backend/handback.h"
#include "backend/harbour.h"
#include "backend/job.h"
#include "backend/programs.h"
#include "platform/dos_files.h"

namespace backend {

namespace {

int build_fault(const Job& job, const std::vector<std::string>& lines, const std::string& what) {
  leave_fault(job, FaultFile::Compilation, lines, what + " of " + job.program + " failed");
  return back_to_vandor(job, true, "");
}

// The Objects option's files: a name with an object file of its own on the
// disk ({dir}NAME.OBJ, or .FOX in dialect F); names without one (the DOS
// error system ERRORSYS) are passed over.
std::vector<std::filesystem::path> extra_objects(const Job& job) {
  std::vector<std::filesystem::path> found;
  for (const std::string& name : option_names(job.objects)) {
    if (!platform::is_family_name(name) || name.find('.') != std::string::npos) continue;
    const std::string object = job.directory + name + (job.dialect == Dialect::C ? ".OBJ" : ".FOX");
    if (platform::file_exists(object)) found.push_back(platform::resolve_name(object));
  }
  return found;
}

// The Libraries option's names that are not the DOS tools' defaults.
std::vector<std::string> extra_libraries(const Job& job) {
  std::vector<std::string> kept;
  for (const std::string& name : option_names(job.libraries)) {
    if (dos_library(name)) continue;
    bool plain = !name.empty();
    for (char c : name)
      plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
    if (plain) kept.push_back(name);
  }
  return kept;
}

// `path` as the user reads it: from the current folder when it lies in it.
std::string shown_path(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path relative =
      std::filesystem::relative(path, std::filesystem::current_path(ec), ec);
  if (ec || relative.empty() || *relative.begin() == "..") return path.string();
  return "./" + relative.string();
}

}  // namespace

int run_vimbra() {
  platform::ChainArea area;
  const std::optional<Job> job = handed_job("VIMBRA", area);
  if (!job) return 2;
  std::string problem;
  const auto harbour = find_harbour(problem);
  if (!harbour) return build_fault(*job, output_lines(problem), "Compilation");

  const std::string source = job->file(".PRG");
  if (!platform::file_exists(source)) return build_fault(*job, {source + " not found"}, "Compilation");
  const std::filesystem::path object = platform::resolve_name(job->object_file());
  const bool compile = job->compile || job->compile_only || !std::filesystem::exists(object);
  // A compiled module of dialect "F" is itself the program its run-time
  // runs (that dialect has no link step): here that is the executable.
  const bool link = (job->link || job->dialect == Dialect::F) && !job->batch && !job->compile_only;
  const std::vector<std::string> flags = compiler_switches(job->switches).flags;
  const std::filesystem::path executable = platform::resolve_name(job->file(""));
  std::string message = job->object_file() + " compiled";
  if (compile && link) {
    // One run of the build tool compiles and links.
    BuildResult built = build_program(*harbour, platform::resolve_name(source), object, flags,
                                      extra_objects(*job), extra_libraries(*job), executable);
    if (!built.ok) return build_fault(*job, output_lines(built.output), "Compilation and link");
  } else if (compile) {
    BuildResult built = compile_object(*harbour, platform::resolve_name(source), object, flags);
    if (!built.ok) return build_fault(*job, output_lines(built.output), "Compilation");
  } else if (link) {
    std::vector<std::filesystem::path> objects = {object};
    for (const auto& extra : extra_objects(*job)) objects.push_back(extra);
    BuildResult linked = link_executable(*harbour, objects, extra_libraries(*job), executable);
    if (!linked.ok) return build_fault(*job, output_lines(linked.output), "Link");
  }
  if (link) message = job->program + " built: run it as " + shown_path(executable);
  platform::delete_file(job->file(".ERR"));
  return back_to_vandor(*job, false, message);
}

}  // namespace backend
