// kestrun: links a batch from its link command file into one executable,
// every module's object (the root module first), as the launcher runs it
// from the command file the batch link leaves: kestrun N DIR BATCH Y
// LINKER. Faults go into {dir}{batch}.ERR, where VANDOR's review, which the
// session goes on to, shows them.
#include <cstdio>
#include <system_error>

#include "backend/handback.h"
#include "backend/harbour.h"
#include "backend/link_file.h"
#include "backend/programs.h"
#include "platform/dos_files.h"

namespace backend {

namespace {

int link_fault(const std::string& error_file, const std::vector<std::string>& lines) {
  write_error_file(error_file, lines);
  std::fprintf(stderr, "kestrun: the batch was not linked; see %s\n", error_file.c_str());
  return 1;
}

}  // namespace

int run_kestrun(const std::vector<std::string>& arguments) {
  if (arguments.size() != 5 || arguments[0] != "N" || arguments[3] != "Y" ||
      !platform::is_family_name(arguments[2]) || arguments[2].find('.') != std::string::npos) {
    std::fprintf(stderr, "usage: kestrun N DIRECTORY BATCH Y LINKER\n");
    return 2;
  }
  const std::string& dir = arguments[1];
  const std::string& batch = arguments[2];
  const std::string error_file = dir + batch + ".ERR";
  int error = 0;
  const auto text = platform::read_whole_file(dir + batch + ".LNK", &error);
  if (!text)
    return link_fault(error_file, {"The link command file " + dir + batch +
                                   ".LNK cannot be read: " + std::generic_category().message(error)});
  std::string problem;
  const auto commands = read_link_commands(*text, problem);
  if (!commands) return link_fault(error_file, {problem});
  std::vector<std::filesystem::path> objects;
  std::vector<std::string> missing;
  for (const std::string& module : commands->modules) {
    const std::string object = module + ".OBJ";
    if (platform::file_exists(object)) objects.push_back(platform::resolve_name(object));
    else missing.push_back("The object file " + object + " of the batch " + batch + " is missing");
  }
  if (!missing.empty()) return link_fault(error_file, missing);
  const auto harbour = find_harbour(problem);
  if (!harbour) return link_fault(error_file, output_lines(problem));
  for (const std::string& name : commands->objects) {
    if (platform::file_exists(dir + name + ".OBJ"))
      objects.push_back(platform::resolve_name(dir + name + ".OBJ"));
  }
  std::vector<std::string> libraries;
  for (const std::string& name : commands->libraries)
    if (!dos_library(name)) libraries.push_back(name);
  const std::filesystem::path executable = platform::resolve_name(commands->output);
  const BuildResult linked = link_executable(*harbour, objects, libraries, executable);
  if (!linked.ok) {
    std::vector<std::string> lines = {"Link of " + batch + " failed"};
    for (const std::string& line : output_lines(linked.output)) lines.push_back(line);
    return link_fault(error_file, lines);
  }
  platform::delete_file(error_file);
  std::printf("kestrun: %s linked into %s\n", batch.c_str(), executable.c_str());
  return 0;
}

}  // namespace backend
