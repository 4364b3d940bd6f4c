// Reading the hand-off values into a job.
#include "backend/job.h"

#include <array>

#include "platform/dos_files.h"

namespace backend {

namespace {

// Positions (from 0) of the hand-off values read here.
enum Position {
  // Turns the flat list of hand-off strings into a Job by fixed positions. read_job checks the
  // length first, then fills the fields in turn and stops with a reason at the first value it
  // cannot accept; type_name gives the display text for the checked type. The numbers in Position
  // are the contract with the sender, so a shifted value would be read as another field without
  // notice.
  kSystem = 1,
  kType = 2,
  kDirectory = 4,
  kProgram = 5,
  kBatchMode = 6,
  kPrefix = 8,
  kBatchName = 9,
  kGenerate = 11,
  kCompile = 12,
  kLink = 15,
  kLinker = 16,
  kSwitches = 17,
  kLibraries = 18,
  kObjects = 19,
  kCompileOnly = 20,
  kArrayKeyword = 22,  // "DECLARE" in dialect C, "DIMENSION" in F
  kTableSize = 31,
};

constexpr std::array<const char*, 6> kTypeNames = {"File Maintenance", "Inquiry", "Posting",
                                                   "Report",           "Menu",    "Batch"};

}  // namespace

std::string type_name(int program_type) {
  if (program_type < 1 || program_type > static_cast<int>(kTypeNames.size())) return "unknown";
  return kTypeNames[static_cast<std::size_t>(program_type - 1)];
}

std::optional<Job> read_job(const std::vector<std::string>& v, std::string& problem) {
  // The highest position is 31, so at least 32 values are needed; after this test each index below
  // is within the list.
  if (v.size() <= kTableSize) {
    problem = "the hand-off holds " + std::to_string(v.size()) + " values, fewer than " +
              std::to_string(kTableSize + 1);
    return std::nullopt;
  }
  Job job;
  job.system = v[kSystem];
  const std::string& type = v[kType];
  // Exactly one digit passes, so "07" and "" are refused and the subtraction below gives 1 to 6.
  if (type.size() != 1 || type[0] < '1' || type[0] > '6') {
    problem = "program type \"" + type + "\" is not 1-6";
    return std::nullopt;
  }
  job.program_type = type[0] - '0';
  job.directory = v[kDirectory];
  job.program = v[kProgram];
  if (!platform::is_family_name(job.program)) {
    problem = "program name \"" + job.program + "\" is not a file name of 1-8 letters and digits";
    return std::nullopt;
  }
  job.batch = v[kBatchMode] == "Y";
  job.batch_name = v[kBatchName];
  // Outside a batch the batch name is stored unchecked, as it may then be blank.
  if (job.batch && !platform::is_family_name(job.batch_name)) {
    problem = "batch name \"" + job.batch_name + "\" is not a file name of 1-8 letters and digits";
    return std::nullopt;
  }
  job.prefix = v[kPrefix];
  if (job.prefix.size() > 1 || (job.prefix.size() == 1 && (job.prefix[0] < 'A' || job.prefix[0] > 'Z'))) {
    problem = "procedure-name prefix \"" + job.prefix + "\" is not one letter";
    return std::nullopt;
  }
  job.generate = v[kGenerate] == "Y";
  job.compile = v[kCompile] == "Y";
  job.link = v[kLink] == "Y";
  job.linker = v[kLinker];
  job.switches = v[kSwitches];
  job.libraries = v[kLibraries];
  job.objects = v[kObjects];
  job.compile_only = v[kCompileOnly] == "1";
  // The array keyword doubles as the mark of the dialect: only the exact word "DIMENSION" selects
  // F, and other text falls to C.
  job.dialect = v[kArrayKeyword] == "DIMENSION" ? Dialect::F : Dialect::C;
  return job;
}

}  // namespace backend
