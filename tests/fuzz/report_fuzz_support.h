// What the report reader targets share: a VESKAR started on the test
// machine with a private folder that holds the installation files and the
// definition folder DEF, with the fuzz input written there as a file. A
// reader call either returns, or ends in the corruption stop: the message
// on the screen, then the fatal stop, which unwinds by ProgramEnd once the
// scripted "E" is read. A run-time error, a wait for a key outside the stop
// or any other exception is a fault of the reader.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "programs/veskar.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace fuzz_support {

inline const std::string kCorruption = "CORRUPTION of header record on file FIELD DEFINITIONS";

// The private folder, made once and removed at the end of the run. It is
// drive F: of the programs, and their definition folder is F:\DEF\. It is
// the current directory only while a program starts (the installation files
// are read from there), so that libFuzzer's own files (corpus, crash inputs)
// stay where it was started.
class Folder {
 public:
  Folder() {
    std::string templ = (std::filesystem::temp_directory_path() / "quorva-fuzz-XXXXXX").string();
    if (!::mkdtemp(templ.data())) __builtin_trap();
    path_ = templ;
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"})
      std::filesystem::copy_file(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, path_ / name);
    std::filesystem::create_directory(path_ / "DEF");
    ::setenv("QUORVA_DRIVE_F", path_.c_str(), 1);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const Folder& folder() {
  static const Folder f;
  return f;
}

inline constexpr const char* kDefinitionDirectory = "F:\\DEF\\";

// The host path of a file of the definition folder.
inline std::filesystem::path definition_path(const std::string& name) {
  return folder().path() / "DEF" / name;
}

// Notes, whenever the program waits for a key, whether row 24 shows the
// corruption message (the fatal stop's question clears it again).
struct CorruptionLog {
  const platform::Video& video;
  bool shown = false;
  void note() {
    if (video.row_text(24).find(kCorruption) != std::string::npos) shown = true;
  }
};

// One started program on a machine of its own.
struct Started {
  testing_support::TestMachine tm;
  CorruptionLog log{tm.video};
  testing_support::NotingKeyboard<CorruptionLog> keyboard{tm.keyboard, log};
  platform::Machine machine{tm.video, keyboard, tm.clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  Started() {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder().path());
    framework::start_up(p, programs::veskar_traits());
    std::filesystem::current_path(previous);
    p.config.definition_directory = kDefinitionDirectory;
  }
};

// Runs `call`: true when it returned, false when it ended in the
// corruption stop. Anything else traps.
inline bool returns_or_stops(Started& s, const std::function<void()>& call) {
  // The answer to the fatal stop, typed once for each program (a call that
  // returns reads no key). The pause keeps the "E" from the flush of
  // typed-ahead keys that the message does.
  constexpr std::size_t kAnswer = 3;
  if (s.tm.keyboard.pending() == 0) s.tm.keyboard.type("{Wait 1}E{Enter}");
  try {
    call();
  } catch (const framework::ProgramEnd& end) {
    if (end.kind != framework::ProgramEnd::Kind::ToSystem) __builtin_trap();
    if (!s.log.shown) __builtin_trap();
    return false;
  } catch (...) {
    __builtin_trap();
  }
  if (s.tm.keyboard.pending() != kAnswer || s.log.shown) __builtin_trap();
  return true;
}

}  // namespace fuzz_support
