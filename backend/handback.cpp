// Fault files and the hand-over to the next program.
#include "backend/handback.h"

#include <cstdio>
#include <system_error>

#include "platform/dos_files.h"
#include "platform/program_replacement.h"

namespace backend {

namespace {

// Ends a back-end program: turns the chain area into a job, leaves faults as text files and
// replaces the process with the next program. The chain indicator steers both directions:
// handed_job reads a job only under kFamilyStart, and back_to_vandor picks the indicator the next
// start will see. Error files have to be written before hand_over, because a successful start does
// not come back.
constexpr std::size_t kMostLines = 200;
constexpr int kFamilyStart = 1;  // chain indicator: started by the family
constexpr int kReviewStart = 2;  // chain indicator: VANDOR opens with the error-file review

}  // namespace

std::optional<Job> handed_job(const char* self, platform::ChainArea& area) {
  std::string problem;
  area = platform::read_chain_area(self, &problem);
  std::optional<Job> job;
  if (area.chain_indicator == kFamilyStart) job = read_job(area.handoff_values, problem);
  if (!job)
    std::fprintf(stderr, "%s: no hand-off from VANDOR%s%s\n", self, problem.empty() ? "" : ": ",
                 problem.c_str());
  return job;
}

std::vector<std::string> output_lines(const std::string& output) {
  std::vector<std::string> lines = platform::split_text_lines(output);
  // Trimming comes first so that a line of blanks becomes empty and the loop below can drop it: "a
  // \r", "  ", "" ends as just "a".
  for (std::string& line : lines) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void write_error_file(const std::string& dos_name, const std::vector<std::string>& lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size() && i < kMostLines; ++i) bytes += lines[i] + "\r\n";
  platform::write_whole_file(dos_name, bytes);
}

void leave_fault(const Job& job, FaultFile file, const std::vector<std::string>& lines,
                 const std::string& batch_line) {
  write_error_file(job.file(file == FaultFile::Generation ? ".GEN" : ".ERR"), lines);
  if (job.batch) write_error_file(job.directory + job.batch_name + ".ERR", {batch_line});
}

int hand_over(const std::string& program, const platform::ChainArea& area) {
  auto path = platform::find_program(program);
  if (!path) {
    std::fprintf(stderr, "%s not found\n", program.c_str());
    return 1;
  }
  // A successful start replaces this process, so the lines below run only with an error number in
  // hand.
  const int error = platform::exec_program(*path, area);
  std::fprintf(stderr, "%s cannot be started: %s\n", program.c_str(),
               std::generic_category().message(error).c_str());
  return 1;
}

int back_to_vandor(const Job& job, bool fault, const std::string& message) {
  platform::ChainArea area;
  // The review start needs both a fault and no batch; a fault inside a batch goes on with 1, as a
  // success does.
  area.chain_indicator = job.batch || !fault ? kFamilyStart : kReviewStart;
  if (!job.batch && !fault && !message.empty()) area.handoff_values.push_back(message);
  return hand_over("VANDOR", area);
}

}  // namespace backend
