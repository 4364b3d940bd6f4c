// Where the support routines of the programs the back end makes are read
// from: prg in the installation's shared files (PREFIX/share/quorva/prg for
// programs in PREFIX/lib/quorva), else the source tree's backend/prg (a
// build that is not installed).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "backend/job.h"

namespace backend {

std::filesystem::path support_folder();

// The support routines of a menu program in `dialect`, or nothing with the
// file named in `problem`.
std::optional<std::string> menu_support(Dialect dialect, std::string& problem);

}  // namespace backend
