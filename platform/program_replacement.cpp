// Finding and executing the next program of the family with execv.
#include "platform/program_replacement.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The set is built with an explicit length of 3 so that the NUL byte belongs to it; without the
// length it would end after the backslash. A name with a NUL inside would otherwise be cut short
// at c_str().
bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

namespace {
// A function-local static is constructed on first use, so a call made during static initialisation
// still finds it ready.
fs::path& installation_set() {
  static fs::path folder;
  return folder;
}
}  // namespace

void set_installation_folder(const fs::path& folder) { installation_set() = folder; }

bool is_executable_file(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

fs::path installation_folder() {
  if (!installation_set().empty()) return installation_set();
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read the result is empty, and find_program then looks in the current
  // directory alone.
  return ec ? fs::path() : self.parent_path();
}

fs::path programs_folder_beside(const fs::path& folder) {
  // Joined to an empty folder, the relative path below would be resolved against the current
  // directory.
  if (folder.empty()) return folder;
  std::error_code ec;
  const fs::path installed = folder / ".." / "lib" / "quorva";
  return fs::is_directory(installed, ec) ? installed.lexically_normal() : folder;
}

fs::path shared_files_folder(const fs::path& installation) {
  const fs::path folder = installation.lexically_normal();
  // A trailing slash leaves an empty last component, so one step up removes it: /usr/lib/quorva/
  // becomes /usr/lib/quorva and gives /usr/share/quorva, as /usr/bin does.
  const fs::path last = folder.has_filename() ? folder : folder.parent_path();
  const bool programs_of_prefix = last.filename() == "quorva" && last.parent_path().filename() == "lib";
  const fs::path prefix = programs_of_prefix ? last.parent_path().parent_path() : last.parent_path();
  return prefix / "share" / "quorva";
}

std::optional<fs::path> find_program(std::string_view name, const fs::path& installation) {
  if (!plain_name(name)) return std::nullopt;
  std::error_code ec;
  if (!installation.empty()) {
    fs::path installed = fs::absolute(installation, ec) / name;
    // The entry check below does not follow links, so a dangling link also counts as held and ends
    // the search.
    if (!ec) {
      if (is_executable_file(installed)) return installed.lexically_normal();
      // Held but not startable: never replaced by a file of the same name
      // elsewhere.
      if (fs::symlink_status(installed, ec).type() != fs::file_type::not_found) return std::nullopt;
    }
  }
  fs::path here = fs::current_path(ec);
  if (!ec && is_executable_file(here / name)) return (here / name).lexically_normal();
  return std::nullopt;
}

std::optional<fs::path> find_program(std::string_view name) {
  return find_program(name, installation_folder());
}

int exec_program(const fs::path& path, const ChainArea& chain) {
  if (!path.is_absolute()) return EINVAL;
  std::string name = path.filename().string();
  if (!plain_name(name)) return EINVAL;
  int error = 0;
  auto chain_path = write_chain_file(name, chain, &error);
  if (!chain_path) return error;
  // Must come before execv, which passes on the current environment.
  if (::setenv(kChainVariable, chain_path->c_str(), 1) != 0) {
    error = errno;
    remove_chain_file(*chain_path);
    return error;
  }
  ::fflush(nullptr);
  char* argv[] = {name.data(), nullptr};
  ::execv(path.c_str(), argv);
  // Reached only when execv failed; errno is saved first because the cleanup calls may overwrite
  // it.
  error = errno;
  ::unsetenv(kChainVariable);
  remove_chain_file(*chain_path);
  return error;
}

}  // namespace platform
