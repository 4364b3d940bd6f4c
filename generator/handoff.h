// What the generator hands to the code generator VOSTIL and the compile
// program VIMBRA: the hand-off values in the chain area, the root-module
// tables of the first module of a "C" batch, and the start of either program
// in place of VANDOR. Both programs are outside this system; when the one to
// start is absent the fault is left in the error files instead.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/program.h"
#include "generator/options.h"

namespace generator {

inline constexpr const char* kCodeGenerator = "VOSTIL";
inline constexpr const char* kCompileProgram = "VIMBRA";

// The number of database files the root-module tables hold at most, and the
// table size handed on when no collection took place.
inline constexpr int kRootModuleFileLimit = 50;
inline constexpr int kIndexesPerFile = 14;

struct RootIndex {
  std::string name;        // file name + index number ("CUST3")
  std::string expression;  // key expression
  std::string attribute;   // one character
  std::string used = "N";  // "Y" or "N"
};

struct RootFile {
  std::string name;                                // up to 10
  std::string attribute1, attribute2, attribute3;  // one character each
  int index_use = 0;                               // 0 = no index use record seen
  std::array<RootIndex, kIndexesPerFile> indexes;
};

struct RootTables {
  std::vector<RootFile> files;  // distinct database files, in the order first met
  bool too_many = false;        // more distinct files than kRootModuleFileLimit
};

// Everything handed on, by value.
struct Handoff {
  std::string system;
  int program_type = 0;
  float code_size = 0;
  std::string definition_directory;
  std::string program;
  bool batch = false;
  bool root_module = false;  // the root module of a dialect "C" batch
  std::string prefix;        // procedure-name prefix: empty or one letter
  std::string batch_name;
  Options options;
  bool compile_only = false;
  Dialect dialect = Dialect::C;
  // Table size and tables: set by a collection, else size 50 and no rows.
  bool collected = false;
  RootTables tables;
};

// The hand-off values in their order (see docs/chain-file.md): review flag
// 1, system, type, code size, directory, program, batch mode "Y"/"N",
// root-module mark, prefix, batch name, an empty reserved value, the options
// Generate, Compile, Networked, All Modules, Link, Linker, Switches,
// Libraries, Objects, the compile-only flag, the ten keywords, the table size
// and, after a collection, the rows of the tables: one empty row (empty texts,
// code 0, indexes not used) when no module uses a database file.
std::vector<std::string> handoff_values(const Handoff& h);

// Collects the root-module tables over every module of the batch: the file
// reference records "B" of each module's program definition in the
// definition directory (opened on channel 1 and closed again) and the index definitions "E" of the system
// definition open on channel 2, then each module's index use records "D".
// Keyed-file faults go to the keyed-file error handler and the collection
// goes on.
RootTables collect_root_tables(framework::Program& p, const std::vector<std::string>& modules);

// Starts `program` (VOSTIL or VIMBRA) in place of VANDOR with the hand-off
// values in the chain area and the chain indicator 1, after closing every
// file: raises ProgramEnd and does not return. When the program cannot be
// found it returns false and starts nothing.
bool start_generator(framework::Program& p, const std::string& program, const Handoff& h);

// The text of the fault of an absent program: "VOSTIL not found".
std::string not_found_text(const std::string& program);

}  // namespace generator
