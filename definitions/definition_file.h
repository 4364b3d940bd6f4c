// Where the definition files of a development live (the definition directory
// of the configuration, kept as text until a file is opened), the rule a name
// read from a definition file must follow before it names a file, and the
// stop a damaged definition file ends in. Shared by every stage that reads
// reports, systems and program definitions.
#pragma once

#include <string>
#include <string_view>

#include "framework/program.h"

namespace definitions {

// The allocator's display name of the report definition file, and the file
// named by the corruption message of the ".RD", ".RL" and ".SY" readers.
constexpr const char* kFieldFileName = "FIELD DEFINITIONS";

// Definition directory + name + extension.
std::string definition_file(const framework::Program& p, const std::string& name, const std::string& ext);

// The family's name of a report, system, database, program, block or
// module: 1 to 8 characters, each A-Z or 0-9. Nothing else (no lower case,
// dot, separator or blank) may come from a file into a file name.
bool valid_name(std::string_view name);
// A database name: 1 to 10 characters, each A-Z or 0-9; it may fill all ten
// positions its entries give it (the "B" entries of a system and of a
// program, the program's "C" list).
bool valid_database_name(std::string_view name);

// "CORRUPTION of header record on file " + `file` on row 24, then the fatal
// stop. Never returns.
[[noreturn]] void corruption_stop(framework::Program& p, const std::string& file);
// corruption_stop(p, kFieldFileName): every range check of a report or of
// the system fields it places ends here.
[[noreturn]] void report_corruption(framework::Program& p);

}  // namespace definitions
