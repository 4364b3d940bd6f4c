// How a program of the build back end ends: its faults left where the
// error-file review and the batch link look for them, and the next program
// started in its place (VIMBRA after VOSTIL, VANDOR after a module of a
// batch or to show what came of a single program).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend/job.h"
#include "platform/chain_file.h"

namespace backend {

// The job VANDOR handed to `self` (VOSTIL or VIMBRA) in the chain area,
// kept in `area` for the next program. Nothing, with a line on standard
// error, when the program was not started with a hand-off.
std::optional<Job> handed_job(const char* self, platform::ChainArea& area);

// The error files of a job's module.
enum class FaultFile { Generation, Compilation };

// Writes the error file `dos_name` anew with `lines`, CR LF each, at most
// the 200 the error-file review shows.
void write_error_file(const std::string& dos_name, const std::vector<std::string>& lines);

// Writes {dir}{program}.GEN (generation) or .ERR (compilation and link)
// anew with `lines` (CR LF each); in a batch also {dir}{batch}.ERR with
// `batch_line`, which stops the batch link. Lines are cut to 200.
void leave_fault(const Job& job, FaultFile file, const std::vector<std::string>& lines,
                 const std::string& batch_line);

// The lines of a tool's output, with empty lines at the end left out.
std::vector<std::string> output_lines(const std::string& output);

// Replaces this program with `program` of the installation carrying `area`.
// Returns only when it cannot be started, with a line on standard error;
// the result is then the exit status to end with.
int hand_over(const std::string& program, const platform::ChainArea& area);

// Back to VANDOR: in a batch with the chain indicator 1, so that the batch
// goes on with its next module; otherwise afresh, with the review of the
// error files when `fault`, else with `message` to show at its prompt.
int back_to_vandor(const Job& job, bool fault, const std::string& message);

}  // namespace backend
