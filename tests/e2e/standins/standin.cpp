// The stand-ins' common work: the chain area read, the log line, the file
// each leaves behind and the program it hands over to.
#include "tests/e2e/standins/standin.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/chain_file.h"
#include "platform/dos_files.h"
#include "platform/program_replacement.h"

namespace standin {

namespace {

// Positions (from 0) of the hand-off values used here.
enum Value {
  kSystem = 1,
  kType = 2,
  kCodeSize = 3,
  kDirectory = 4,
  kProgram = 5,
  kBatchMode = 6,
  kRootMark = 7,
  kPrefix = 8,
  kBatchName = 9,
  kCompile = 12,
  kCompileOnly = 20,
  kTableSize = 31,
  // One more than the last position, 31 + 1 = 32, so a list of at least this size makes each index
  // above valid.
  kValueCount = 32,  // every value up to the table size
};

constexpr const char* kLog = "standins.log";

// Serves both the log and the generated source. O_APPEND puts the bytes after what is there; when
// the file cannot be opened the bytes are dropped and the caller is not told.
void append(const std::string& host_path, const std::string& bytes) {
  int fd = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = ::write(fd, bytes.data(), bytes.size());
  (void)written;
  ::close(fd);
}

void log_line(const std::string& line) { append(kLog, line + "\n"); }

// Replaces this program with `name` carrying `area`; returns only on failure.
int hand_over(const std::string& name, const std::filesystem::path& installation,
              const platform::ChainArea& area) {
  auto path = platform::find_program(name, installation);
  if (!path) {
    log_line("cannot find " + name);
    return 1;
  }
  // A successful exec does not come back, so the lines below run only on failure and their 1
  // becomes the exit status.
  int error = platform::exec_program(*path, area);
  log_line("cannot start " + name + ": error " + std::to_string(error));
  return 1;
}

}  // namespace

// Exit status 2 means the chain area was refused, 1 a missing source or a failed hand-over, 0 that
// the work ended here.
int run(Role role) {
  const std::string self = role == Role::CodeGenerator ? "VOSTIL" : "VIMBRA";
  std::string problem;
  platform::ChainArea area = platform::read_chain_area(self, &problem);
  // Must come before v is indexed: with 31 values, v[kTableSize] would read past the end.
  if (!problem.empty() || area.chain_indicator != 1 || area.handoff_values.size() < kValueCount) {
    log_line(self + " refused the chain area: indicator " + std::to_string(area.chain_indicator) + ", " +
             std::to_string(area.handoff_values.size()) + " values " + problem);
    std::fprintf(stderr, "%s: no hand-off from VANDOR\n", self.c_str());
    return 2;
  }
  const std::vector<std::string>& v = area.handoff_values;
  log_line(self + " " + v[kProgram] + " system=" + v[kSystem] + " type=" + v[kType] +
           " code_size=" + v[kCodeSize] + " batch=" + v[kBatchMode] + " batch_name=" + v[kBatchName] +
           " root=" + v[kRootMark] + " prefix=" + v[kPrefix] + " compile_only=" + v[kCompileOnly] +
           " tables=" + v[kTableSize]);

  // Joined without a separator, so the directory value must bring its own: "D/" and "CUST" give
  // "D/CUST".
  const std::string base = v[kDirectory] + v[kProgram];
  if (role == Role::CodeGenerator) {
    const std::string source = platform::resolve_name(base + ".PRG").string();
    // Checked first because append would create a missing file and hide that VANDOR made no
    // source.
    if (::access(source.c_str(), F_OK) != 0) {
      log_line("VOSTIL found no source " + base + ".PRG");
      return 1;
    }
    append(source, "* " + v[kProgram] + " completed by VOSTIL\r\n");
    // Leaves before the batch test below; VIMBRA gets the same area, batch mode included, and
    // makes the return to VANDOR itself.
    if (v[kCompile] == "Y") return hand_over("VIMBRA", platform::installation_folder(), area);
  } else {
    platform::write_whole_file(base + ".OBJ", "object of " + v[kProgram] + "\r\n");
  }
  // Reached by VIMBRA, and by VOSTIL when Compile is not "Y".
  if (v[kBatchMode] != "Y") return 0;
  // A fresh area: only the indicator is set, and the module's hand-off values are not passed back.
  platform::ChainArea back;
  back.chain_indicator = 1;
  return hand_over("VANDOR", platform::installation_folder(), back);
}

}  // namespace standin
