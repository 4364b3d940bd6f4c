// Reading and writing batch mode files and the batch progress file.
#include "generator/batch_file.h"

#include <set>

#include "definitions/definition_file.h"
#include "framework/frame.h"
#include "framework/main_menu.h"
#include "framework/text_items.h"
#include "platform/dos_files.h"

namespace generator {

namespace {

// The delimited items of one line.
std::vector<std::string> line_items(const std::string& line) {
  std::vector<std::string> items;
  // The reader sees this one line as its whole file, so it runs out of items at the line's end.
  framework::ItemReader reader(line);
  while (auto item = reader.item()) items.push_back(*item);
  return items;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

std::string in_quotes(std::string_view text) { return '"' + std::string(text) + '"'; }

}  // namespace

std::string batch_file_name(std::string_view definition_directory, std::string_view batch) {
  return std::string(definition_directory) + std::string(batch) + ".BMF";
}

BatchFile parse_batch_file(std::string_view bytes, Dialect dialect) {
  BatchFile f;
  const std::vector<std::string> lines = platform::split_lines_any_ending(bytes);
  std::size_t at = 0;
  while (at < lines.size() && blank(lines[at])) ++at;
  if (at < lines.size()) {
    auto first = line_items(lines[at]);
    if (!first.empty() && first[0] == kBatchVersionMarker) {
      f.version = 2;
      ++at;
    }
  }
  const std::size_t needed = f.version == 2 ? 5 : 4;
  for (; at < lines.size(); ++at) {
    if (blank(lines[at])) continue;
    auto items = line_items(lines[at]);
    const int line_number = static_cast<int>(at) + 1;
    if (items.size() < needed) {
      f.fault = BatchFault::BadLine;
      f.fault_line = line_number;
      return f;
    }
    BatchModule m{framework::upper_case(items[0]), items[1], items[2], items[3], "Y"};
    if (f.version == 2) m.process = framework::upper_case(items[4]);
    if (!definitions::valid_name(m.name)) {
      f.fault = BatchFault::BadName;
      f.fault_line = line_number;
      f.fault_name = items[0].substr(0, 20);
      return f;
    }
    f.modules.push_back(std::move(m));
  }

  std::set<std::string> seen;
  for (const BatchModule& m : f.modules) {
    if (!seen.insert(m.name).second) {
      f.fault = BatchFault::ModuleTwice;
      f.fault_name = m.name;
      return f;
    }
  }
  if (f.modules.empty()) f.fault = BatchFault::NoModule;
  else if (dialect == Dialect::C && f.modules.size() > static_cast<std::size_t>(kMaxPrefixedModules))
    f.fault = BatchFault::TooManyModules;
  return f;
}

BatchFile read_batch_file(std::string_view file_name, Dialect dialect) {
  auto bytes = platform::read_whole_file(file_name);
  if (!bytes) {
    BatchFile f;
    f.fault = BatchFault::Unreadable;
    return f;
  }
  return parse_batch_file(*bytes, dialect);
}

std::string batch_fault_message(const BatchFile& f) {
  switch (f.fault) {
    case BatchFault::None:
      return "";
    case BatchFault::Unreadable:
      return "Batch mode file cannot be read";
    case BatchFault::BadLine:
      return "Batch mode file line " + std::to_string(f.fault_line) + " does not hold all module items";
    case BatchFault::BadName:
      return "Batch mode file line " + std::to_string(f.fault_line) + " names no valid module";
    case BatchFault::NoModule:
      return "Batch mode file holds no module line";
    case BatchFault::ModuleTwice:
      return "Batch mode file names module " + f.fault_name + " twice";
    case BatchFault::TooManyModules:
      return "Batch mode file holds more than " + std::to_string(kMaxPrefixedModules) + " modules";
  }
  // Each enumerator returns above, so this serves only a value outside them. As the switch has no
  // default, a compiler can warn when a new fault lacks its message.
  return "";
}

std::string encode_batch_file(const std::vector<BatchModule>& modules) {
  // Without this line parse_batch_file would read the result as version 1, ignore the fifth item
  // and set every process flag to "Y".
  std::string out = in_quotes(kBatchVersionMarker) + "\r\n";
  for (const BatchModule& m : modules) {
    out += in_quotes(m.name) + ',' + in_quotes(m.item2) + ',' + in_quotes(m.item3) + ',' +
           in_quotes(m.overlay_kind) + ',' + in_quotes(m.process) + "\r\n";
  }
  return out;
}

ProgressRead parse_batch_progress(std::string_view bytes) {
  ProgressRead r;
  const std::vector<std::string> lines = platform::split_lines_any_ending(bytes);
  if (lines.empty() || (lines.size() == 1 && blank(lines[0]))) {
    r.state = ProgressState::Empty;
    return r;
  }
  auto items = line_items(lines[0]);
  if (items.size() < 2 || !definitions::valid_name(items[0]) || !definitions::valid_name(items[1])) {
    r.state = ProgressState::Damaged;
    return r;
  }
  r.state = ProgressState::Read;
  r.progress = {items[0], items[1]};
  return r;
}

ProgressRead read_batch_progress() {
  // Testing for the file first keeps two cases apart: no file gives the default state Absent,
  // while a file that exists but cannot be read is Damaged.
  if (!platform::file_exists(framework::kBatchProgressFile)) return {};
  auto bytes = platform::read_whole_file(framework::kBatchProgressFile);
  if (!bytes) return {ProgressState::Damaged, {}};
  return parse_batch_progress(*bytes);
}

bool write_batch_progress(const BatchProgress& progress, int* error) {
  // A crash may lose the last change: the batch then resumes at the module
  // named before, or ends; neither links a module that was not worked on.
  return platform::write_work_file(framework::kBatchProgressFile,
                                   in_quotes(progress.batch) + ',' + in_quotes(progress.last_module) + "\r\n",
                                   error);
}

// link_batch calls this without asking whether a batch was in progress; the result of the delete
// is not passed on.
void delete_batch_progress() { platform::delete_file(framework::kBatchProgressFile); }

}  // namespace generator
