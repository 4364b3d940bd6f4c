// VOLTRA3's body: the start from the chain area (or from the shell), then
// the four screens in their order. Kept apart from the rest of the stage so
// that a single screen links without the other three.
#include "framework/questions.h"
#include "progdef/stage.h"

namespace progdef {

void run_voltra3(framework::Program& p, const std::vector<std::string>& arguments) {
  // From here on the fatal stop, the keyed-file error display and the
  // run-time error trap end in the failure exit.
  p.after_exit = after_exit;
  if (!take_stage_values(p, arguments)) {
    // Nothing was handed over, so there is no stage to go back to.
    p.after_exit = nullptr;
    framework::fatal_stop(p);
  }
  Stage s(p);
  load_stage(s);
  run_stage(s, Screens{report_formats, report_loops, sub_totals, ranges});
}

}  // namespace progdef
