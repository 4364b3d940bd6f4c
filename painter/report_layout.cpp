// The report layout file ".RL" (CR LF lines of exactly the line width), the
// save of a report (placement order, last-line count, report record,
// placement table, layout) and the report backups ".brl" / ".brd", copied in
// process and renamed back over the originals when an edit is undone.
#include <string_view>
#include <system_error>
#include <utility>

#include "framework/frame.h"
#include "framework/run_error.h"
#include "painter/report_files.h"
#include "platform/dos_files.h"

namespace painter {

namespace {

constexpr double kWriteLayoutLocation = 2220;
constexpr std::string_view kLineEnd = "\r\n";

// The pairs of report file and backup extensions, as written when copying,
// renaming and deleting.
constexpr std::pair<const char*, const char*> kBackups[] = {{".rl", ".brl"}, {".rd", ".brd"}};

// The BASIC error number of a failed whole-file write.
int write_error_number(int error) {
  const std::error_condition e = std::generic_category().default_error_condition(error);
  if (e == std::errc::no_space_on_device || e == std::errc::file_too_large) return framework::kDiskFull;
  if (e == std::errc::permission_denied || e == std::errc::operation_not_permitted ||
      e == std::errc::read_only_file_system)
    return framework::kPermissionDenied;
  return framework::kPathFileAccessError;
}

std::string fitted(std::string_view line, int width) {
  std::string out(line.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

}  // namespace

void write_layout(framework::Program& p, const Report& r) {
  if (!definitions::layout_valid(r)) report_corruption(p);
  std::string text;
  text.reserve(static_cast<std::size_t>(r.last_line) * (r.width + kLineEnd.size()));
  for (int n = 1; n <= r.last_line; ++n) {
    text += fitted(r.lines[n], r.width);
    text += kLineEnd;
  }
  int error = 0;
  if (!platform::write_whole_file(definition_file(p, r.name, ".RL"), text, &error))
    throw framework::RuntimeError{write_error_number(error), kWriteLayoutLocation};
}

void sort_placements(Report& r) {
  auto& t = r.placements;
  for (int i = 1; i <= kMaxFields - 1; ++i) {
    if (!t[i].used()) continue;
    for (int j = i + 1; j <= kMaxFields; ++j) {
      if (!t[j].used()) continue;
      if (t[i].line > t[j].line || (t[i].line == t[j].line && t[i].column >= t[j].column))
        std::swap(t[i], t[j]);
    }
  }
}

int count_last_line(const Report& r) {
  for (int n = kLayoutLines; n >= 1; --n)
    if (!r.line_blank(n)) return n;
  return 0;
}

void save_report_files(framework::Program& p, Report& r) {
  sort_placements(r);
  r.last_line = count_last_line(r);
  int placed = 0;
  for (int k = 1; k <= kMaxFields; ++k) placed += r.placements[k].used() ? 1 : 0;
  r.field_count = placed;
  // The layout first: a layout that cannot be written leaves both files as
  // they were.
  write_layout(p, r);
  write_report_definition(p, r);
}

bool make_backups(framework::Program& p, const std::string& report) {
  bool made = true;
  for (const auto& [ext, backup] : kBackups)
    made = platform::copy_file(definition_file(p, report, ext), definition_file(p, report, backup)) && made;
  return made;
}

void delete_backups(framework::Program& p, const std::string& report) {
  for (const auto& [ext, backup] : kBackups) platform::delete_file(definition_file(p, report, backup));
}

void restore_backups(framework::Program& p, const std::string& report) {
  for (const auto& [ext, backup] : kBackups) {
    const std::string backup_name = definition_file(p, report, backup);
    if (!platform::file_exists(backup_name)) continue;  // the original is all there is
    const std::string original = definition_file(p, report, ext);
    // The original keeps the name it has on the disk (as the painter opened
    // it, in upper case, when it is gone).
    const std::string target = platform::file_exists(original)
                                   ? platform::resolve_name(original).string()
                                   : definition_file(p, report, framework::upper_case(ext));
    platform::delete_file(original);
    platform::rename_file(backup_name, target);
  }
}

}  // namespace painter
