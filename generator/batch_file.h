// Batch mode files ".BMF" (versions 1 and 2.0) that list the modules of one
// application, and the batch progress file "bmf.$$$" of the current
// directory that carries a batch in progress from one run to the next.
// Reading checks every module line before the driver relies on the file;
// nothing here draws on the screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/options.h"

namespace generator {

// The version marker that opens a version 2.0 batch mode file.
inline constexpr std::string_view kBatchVersionMarker = "V2.0";
// Procedure-name prefixes "B".."Z" leave room for 26 modules in dialect "C".
inline constexpr int kMaxPrefixedModules = 26;

// One module line.
struct BatchModule {
  std::string name;   // item 1: the program, 1-8 of A-Z and 0-9
  std::string item2;  // items 2 and 3: carried along unchanged
  std::string item3;
  std::string overlay_kind;   // item 4: "E" = an overlay file of its own
  std::string process = "Y";  // item 5 (version 2.0): "N" = skip; "Y" for version 1

  bool own_overlay_file() const { return overlay_kind == "E"; }
  bool operator==(const BatchModule&) const = default;
};

// Why a batch mode file cannot be run.
enum class BatchFault {
  None,
  Unreadable,      // the file cannot be read
  BadLine,         // a module line with fewer items than its version needs
  BadName,         // a module name that is not 1-8 of A-Z and 0-9
  NoModule,        // no module line
  ModuleTwice,     // a module named on two lines
  TooManyModules,  // more modules than the procedure-name prefixes allow
};

struct BatchFile {
  int version = 1;                   // 1 or 2 (2.0)
  std::vector<BatchModule> modules;  // in file order; position = batch index - 1
  BatchFault fault = BatchFault::None;
  int fault_line = 0;      // line number (from 1) of a BadLine or BadName
  std::string fault_name;  // the module of a ModuleTwice or BadName

  // Every line was read and accepted.
  bool complete() const { return fault == BatchFault::None; }
};

// {dir}{batch}.BMF
std::string batch_file_name(std::string_view definition_directory, std::string_view batch);

// Reads the bytes of a batch mode file. The first item "V2.0" makes it a
// version 2.0 file (five items a line, the rest of that first line is
// ignored); otherwise it is read from its beginning as version 1 (four
// items a line, process flag "Y"). A line ends at CR LF, LF or a lone CR,
// as editors of any kind leave them; items are delimited (quoted or not);
// names are taken in capitals; blank lines are skipped. Reading stops at
// the first line that is short or names no valid module: `modules` then
// holds the lines before it. A file read to its end is then checked for a
// module named twice, for no module, and, in dialect "C", for more than 26
// modules (the first fault found is the one reported).
BatchFile parse_batch_file(std::string_view bytes, Dialect dialect);
// The batch mode file of the disk; Unreadable when it cannot be read.
BatchFile read_batch_file(std::string_view file_name, Dialect dialect);

// The message that refuses a batch mode file (empty for BatchFault::None),
// one line of at most 80 characters.
std::string batch_fault_message(const BatchFile& f);

// The version 2.0 form of the modules: a first line "V2.0", then one line
// per module of its five items, each in double quotes, separated by
// commas; CR LF after every line.
std::string encode_batch_file(const std::vector<BatchModule>& modules);

// The batch progress file (framework::kBatchProgressFile) of the current
// directory.
struct BatchProgress {
  std::string batch;        // the batch mode file's name
  std::string last_module;  // the module started last
  bool operator==(const BatchProgress&) const = default;
};

enum class ProgressState {
  Absent,   // no batch in progress
  Empty,    // the file exists and holds no line
  Damaged,  // the line does not hold two valid names
  Read,
};

struct ProgressRead {
  ProgressState state = ProgressState::Absent;
  BatchProgress progress;
};

// Parses the one line of two quoted items (ended as a batch mode file's).
ProgressRead parse_batch_progress(std::string_view bytes);
// Reads "bmf.$$$" of the current directory.
ProgressRead read_batch_progress();
// Writes "bmf.$$$" as a whole: "batch","module" CR LF, as a work file (not
// forced to the disk). False on failure.
bool write_batch_progress(const BatchProgress& progress, int* error = nullptr);
// Deletes "bmf.$$$" (nothing when it is not there).
void delete_batch_progress();

}  // namespace generator
