// The batch link step: when every module of a batch has been worked on, the
// link command file {dir}{batch}.LNK (overlay directives, one module per
// section) and the command file "QUORVA1.BAT" with the compile-and-link
// command line are written, and the program ends so that the launcher runs
// that line. A batch with an error file, without a link, or in dialect "F"
// is not linked: the driver starts again with the error-file review.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator/batch_file.h"
#include "generator/options.h"

namespace framework {
struct Program;
}

namespace generator {

struct Generation;

// The command file the launcher carries out after the program has ended.
inline constexpr std::string_view kCommandFile = "QUORVA1.BAT";
// The compile-and-link command named in it.
inline constexpr std::string_view kCompileAndLink = "kestrun";

// {dir}{batch}.LNK
std::string link_file_name(std::string_view definition_directory, std::string_view batch);

// The text of the link command file, CR LF after every line: "batch",
// "uppercase", "file " + dir + root module (+ "," + Objects when not empty),
// "output " + dir + batch, "search " + Libraries, "beginarea", one section
// line per further module ("section into {dir}{name}.OVL file {dir}{name}"
// for an overlay file of its own, else "section file {dir}{name}"),
// "endarea". Objects and Libraries are written as given. `modules` holds at
// least the root module.
std::string link_command_text(std::string_view definition_directory, std::string_view batch,
                              const std::vector<BatchModule>& modules, const Options& options);

// The one line of the command file, with CR LF: "kestrun N {dir} {batch} Y
// PLINK86", the five arguments separated by single blanks (an empty
// directory leaves two blanks in a row).
std::string kestrun_line(std::string_view definition_directory, std::string_view batch);

// Why a batch cannot be linked whatever its options: a refused batch mode
// file, no module line, a batch name that is no valid name, or a definition
// directory text holding a blank (the command line could not carry it as
// one argument). Empty when the batch can be linked.
std::string link_refusal(std::string_view definition_directory, std::string_view batch,
                         const BatchFile& file);

// The batch link step for the batch `g` runs. Closes every file and deletes
// "bmf.$$$"; a batch mode file that cannot be linked (link_refusal) is
// refused with its message on row 25 and the step returns, having written
// nothing. Otherwise it ends the run by restarting the driver with the
// review flag set (dialect "F", Link "N", {dir}{batch}.ERR present, or a
// module whose source is unfinished, which writes {dir}{batch}.ERR), or
// it refuses a definition directory holding a blank and returns, or, after
// writing {dir}{batch}.LNK and then "QUORVA1.BAT", by ending the program to
// the launcher (ProgramEnd). A resumed batch (a last-started module) takes
// its options from the options file of that module's system. A file that
// cannot be written raises the run-time error of the failure.
void link_batch(framework::Program& p, const Generation& g);

}  // namespace generator
