// The batch link step: the link command file and the command line for the
// launcher, or a restart into the error-file review.
#include "generator/batch_link.h"

#include <optional>

#include "definitions/definition_file.h"
#include "framework/messages.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "generator/driver.h"
#include "generator/module_selection.h"
#include "platform/dos_files.h"

namespace generator {

namespace {

// Where the error window places a failed write of the two files.
constexpr double kLinkFileLocation = 4300, kCommandFileLocation = 4310;

// The options of the system of `module`: its program definition's header
// names the system whose options file is read.
Options options_of_module(framework::Program& p, const std::string& dir, const std::string& module) {
  std::string system;
  const std::string pd = dir + module + ".PD";
  if (platform::file_exists(pd)) {
    if (const std::optional<ProgramHeader> header = read_program_header(p, pd)) system = header->system;
    p.close_all_files();
  }
  if (!system.empty() && !definitions::valid_name(system)) system.clear();
  // As the user left them: an Objects option emptied on purpose stays empty.
  return load_options(options_file_name(dir, system));
}

// The refusal stands its full time before the caller draws its next screen.
void refuse(framework::Program& p, const std::string& text) {
  framework::show_message(p, "", text);
  framework::wait_message_rule(p, true, true);
}

// The first module whose generated source is unfinished (a generation cut
// short), or nothing.
std::optional<std::string> unfinished_module(const std::string& dir,
                                             const std::vector<BatchModule>& modules) {
  std::vector<std::string> sources;
  for (const BatchModule& m : modules) sources.push_back(dir + m.name + ".PRG");
  const auto stamps = platform::file_stamps(sources);
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (stamps[i] && unfinished_source(stamps[i]->seconds)) return modules[i].name;
  return std::nullopt;
}

BatchFile fault_only(BatchFault fault) {
  BatchFile f;
  f.fault = fault;
  return f;
}

}  // namespace

std::string link_file_name(std::string_view definition_directory, std::string_view batch) {
  return std::string(definition_directory) + std::string(batch) + ".LNK";
}

std::string link_command_text(std::string_view dir, std::string_view batch,
                              const std::vector<BatchModule>& modules, const Options& options) {
  const std::string d(dir);
  std::string text = "batch\r\nuppercase\r\n";
  text += "file " + d + modules.front().name;
  if (!options.objects.empty()) text += "," + options.objects;
  text += "\r\n";
  text += "output " + d + std::string(batch) + "\r\n";
  text += "search " + options.libraries + "\r\n";
  text += "beginarea\r\n";
  for (std::size_t i = 1; i < modules.size(); ++i) {
    const BatchModule& m = modules[i];
    if (m.own_overlay_file()) text += "section into " + d + m.name + ".OVL file " + d + m.name + "\r\n";
    else text += "section file " + d + m.name + "\r\n";
  }
  text += "endarea\r\n";
  return text;
}

std::string kestrun_line(std::string_view dir, std::string_view batch) {
  return std::string(kCompileAndLink) + " N " + std::string(dir) + " " + std::string(batch) + " Y " +
         std::string(kPlink86) + "\r\n";
}

std::string link_refusal(std::string_view dir, std::string_view batch, const BatchFile& file) {
  if (!definitions::valid_name(batch)) return "Batch mode file name " + std::string(batch) + " is not valid";
  if (!file.complete()) return batch_fault_message(file);
  if (file.modules.empty()) return batch_fault_message(fault_only(BatchFault::NoModule));
  if (dir.find(' ') != std::string_view::npos)
    return "Batch " + std::string(batch) + " not linked: the definition directory name holds a blank";
  return {};
}

void link_batch(framework::Program& p, const Generation& g) {
  p.close_all_files();
  delete_batch_progress();
  const std::string dir = p.config.definition_directory;
  const std::string& batch = g.run.name;

  const BatchFile file = definitions::valid_name(batch)
                             ? read_batch_file(batch_file_name(dir, batch), g.dialect)
                             : fault_only(BatchFault::Unreadable);
  // Nothing of a batch without a valid module list can be linked.
  if (std::string refusal = link_refusal("", batch, file); !refusal.empty()) return refuse(p, refusal);

  Options o = g.run.last_started.empty() ? g.options : options_of_module(p, dir, g.run.last_started);
  if (g.dialect == Dialect::F || o.link == "N") restart_vandor(p, kReviewFlagSet);
  if (platform::file_exists(dir + batch + ".ERR")) restart_vandor(p, kReviewFlagSet);
  // A module whose generation was cut short (the program ended on the way)
  // left no fault behind: the batch is not linked around its source.
  if (const auto module = unfinished_module(dir, file.modules)) {
    platform::write_whole_file(dir + batch + ".ERR",
                               "Generation of " + *module + " did not complete: generate it again\r\n");
    restart_vandor(p, kReviewFlagSet);
  }
  if (std::string refusal = link_refusal(dir, batch, file); !refusal.empty()) return refuse(p, refusal);

  o.linker = std::string(kPlink86);
  apply_list_separator(o);

  int error = 0;
  const std::string lnk = link_file_name(dir, batch);
  if (!platform::write_whole_file(lnk, link_command_text(dir, batch, file.modules, o), &error))
    framework::raise_file_error(error, lnk, kLinkFileLocation);
  // The command line last: the launcher never finds it without its link file.
  if (!platform::write_whole_file(kCommandFile, kestrun_line(dir, batch), &error))
    framework::raise_file_error(error, kCommandFile, kCommandFileLocation);
  p.close_all_files();
  p.screen.locate(24, 1);
  throw framework::ProgramEnd{framework::ProgramEnd::Kind::ToSystem, {}};
}

}  // namespace generator
