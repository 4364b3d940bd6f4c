// The job a program of the build back end (VOSTIL, VIMBRA) receives from
// VANDOR: the hand-off values of the chain area read by position, and the
// files of the module they name. Pure values; no file is touched here.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace backend {

enum class Dialect { C, F };

struct Job {
  std::string system;
  int program_type = 0;  // 1-6
  std::string directory;
  std::string program;
  bool batch = false;
  std::string prefix;  // procedure-name prefix: empty or one letter
  std::string batch_name;
  bool generate = false, compile = false, link = false;
  std::string linker, switches, libraries, objects;
  bool compile_only = false;
  Dialect dialect = Dialect::C;

  // {directory}{program} with `extension` (".PRG"), as a DOS name.
  std::string file(const std::string& extension) const { return directory + program + extension; }
  // The object file the date rule looks for: ".OBJ" in dialect C, ".FOX" in F.
  std::string object_file() const { return file(dialect == Dialect::C ? ".OBJ" : ".FOX"); }
};

// Reads the hand-off values in their order (review flag, system, type, code
// size, directory, program, batch mode, root mark, prefix, batch name,
// reserved, the nine options, compile-only flag, the ten keywords, the table
// size, the tables). Nothing, with the reason in `problem`, when values are
// missing or one does not hold what it must (a type outside 1-6, a program
// or batch name that is no file name, a prefix of more than one letter).
std::optional<Job> read_job(const std::vector<std::string>& values, std::string& problem);

// The program type's name as the generator shows it ("Menu", "Report").
std::string type_name(int program_type);

}  // namespace backend
