// VOSTIL: completes the source of a module. A menu program's numbered menu
// lines become the finished program; other program types are not generated
// by this system and leave a generation fault. Then on to VIMBRA when the
// module is to be compiled or linked, else back to VANDOR.
#include "backend/handback.h"
#include "backend/job.h"
#include "backend/menu_completion.h"
#include "backend/programs.h"
#include "backend/support_files.h"
#include "framework/config.h"
#include "framework/key_table.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"

namespace backend {

namespace {

constexpr int kMenuType = 5;

int generation_fault(const Job& job, const std::string& text) {
  // Nothing half-made stays behind to pass as the module's source.
  platform::delete_file(job.file(".PRG"));
  leave_fault(job, FaultFile::Generation, {text}, "Generation of " + job.program + " failed");
  return back_to_vandor(job, true, "");
}

MenuSettings settings_of_disk() {
  MenuSettings s;
  try {
    const framework::Config config = framework::read_config();
    s.title = config.installation_title;
    s.foreground = config.foreground;
    s.background = config.background;
  } catch (const framework::RuntimeError&) {
    // A disk without a readable configuration keeps the plain colours.
  }
  try {
    s.date_format = date_format_of(framework::read_key_table().date_order);
  } catch (const framework::RuntimeError&) {
    // Without a key table the language's own date format stands.
  }
  return s;
}

}  // namespace

int run_vostil() {
  platform::ChainArea area;
  const std::optional<Job> job = handed_job("VOSTIL", area);
  if (!job) return 2;
  std::string problem;
  if (job->program_type != kMenuType)
    return generation_fault(*job,
                            "Programs of type " + type_name(job->program_type) + " are not generated yet");

  const std::string source = job->file(".PRG");
  int error = 0;
  const auto numbered = platform::read_whole_file(source, &error);
  if (!numbered)
    return generation_fault(*job, source + " cannot be read: " + std::generic_category().message(error));
  const auto support = menu_support(job->dialect, problem);
  if (!support) return generation_fault(*job, problem);
  const Completion done = complete_menu_program(*job, *numbered, settings_of_disk(), *support);
  if (!done.fault.empty()) return generation_fault(*job, done.fault);
  if (!platform::write_whole_file(source, done.source, &error))
    return generation_fault(*job, source + " cannot be written: " + std::generic_category().message(error));

  if (job->compile || job->link || job->compile_only) {
    hand_over("VIMBRA", area);
    // Only when VIMBRA could not be started: the review says so.
    leave_fault(*job, FaultFile::Compilation, {"VIMBRA not found or cannot be started"},
                "Compilation of " + job->program + " failed");
    return back_to_vandor(*job, true, "");
  }
  return back_to_vandor(*job, false, source + " generated");
}

}  // namespace backend
