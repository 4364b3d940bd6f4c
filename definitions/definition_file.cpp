// The definition directory prefix and the corruption stop.
#include "definitions/definition_file.h"

#include "framework/messages.h"
#include "framework/questions.h"

namespace definitions {

std::string definition_file(const framework::Program& p, const std::string& name, const std::string& ext) {
  return p.config.definition_directory + name + ext;
}

void corruption_stop(framework::Program& p, const std::string& file) {
  framework::show_message(p, "CORRUPTION of header record on file " + file, "");
  framework::fatal_stop(p);
}

void report_corruption(framework::Program& p) { corruption_stop(p, kFieldFileName); }

}  // namespace definitions
