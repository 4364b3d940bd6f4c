// The entry stage of program definition, one program under the three names
// the family starts it by: VOLTRA (from the main menu, and after a failure
// of VOLTRA3), VOLTRA1 (a definition completed) and VOLTRA2 (going back).
// It reads no key definitions and falls into the main menu when it ends.
#pragma once

#include <string>
#include <string_view>

#include "framework/frame.h"
#include "framework/program_traits.h"
#include "progdef/entry_stage.h"
#include "progdef/stage.h"

namespace programs {

// The name the program runs under: the file name it was started by when
// that is one of its three names (compared without regard to case), else
// VOLTRA. The chain area is read for this name.
inline std::string voltra_identity(std::string_view started_as) {
  const std::size_t slash = started_as.rfind('/');
  if (slash != std::string_view::npos) started_as.remove_prefix(slash + 1);
  std::string name = framework::upper_case(started_as);
  for (const char* known : {progdef::kEntryStage, progdef::kFirstStage, progdef::kSecondStage})
    if (name == known) return name;
  return progdef::kEntryStage;
}

inline framework::ProgramTraits voltra_traits(std::string identity = progdef::kEntryStage) {
  framework::ProgramTraits t;
  t.identity = std::move(identity);
  if (t.identity == progdef::kFirstStage)
    t.summary = "program definition, entry stage (VOLTRA) after a complete definition";
  else if (t.identity == progdef::kSecondStage)
    t.summary = "program definition, entry stage (VOLTRA) going back from a stage";
  else t.summary = "program definition, entry stage (also started as VOLTRA1 and VOLTRA2)";
  t.body = progdef::run_entry_stage;
  t.after_exit = progdef::entry_stage_after_exit;
  return t;
}

}  // namespace programs
