// Finding and reading the support routines.
#include "backend/support_files.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/program_replacement.h"

namespace backend {

namespace fs = std::filesystem;

fs::path support_folder() {
  std::error_code ec;
  const fs::path installed = platform::shared_files_folder(platform::installation_folder()) / "prg";
  // With the error_code overload a failed check counts as false instead of throwing, so the source
  // tree is tried next.
  if (fs::is_directory(installed, ec)) return installed;
  // Returned unchecked: a missing folder shows only when menu_support opens its file.
  return fs::path(__FILE__).parent_path() / "prg";
}

std::optional<std::string> menu_support(Dialect dialect, std::string& problem) {
  const fs::path file = support_folder() / (dialect == Dialect::C ? "menu_c.prg" : "menu_f.prg");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  // An empty file passes, since inserting nothing sets failbit on `bytes`, not `in`.
  if (!in || in.bad()) {
    problem = "the support routines " + file.string() + " cannot be read";
    return std::nullopt;
  }
  return bytes.str();
}

}  // namespace backend
