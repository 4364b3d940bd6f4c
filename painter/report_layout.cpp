// The report layout file ".RL" (CR LF lines of exactly the line width), the
// save of a report (placement order, last-line count, report record,
// placement table, layout) and the journal of an edit: the backups ".brd" /
// ".brl" (or the mark ".bnr" of a new report), copied in process, renamed
// back over the originals when an edit is undone, and removed, once the
// saved files are on the disk, as the commit of a save. Only the steps
// whose order a crash could upset are forced to the disk.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/frame.h"
#include "framework/run_error.h"
#include "painter/report_files.h"
#include "platform/dos_files.h"
#include "platform/file_errors.h"
#include "platform/file_sync.h"

namespace painter {

namespace {

constexpr double kWriteLayoutLocation = 2220, kJournalLocation = 2230;
constexpr std::string_view kLineEnd = "\r\n";

using definitions::JournalChange;
using definitions::kBackups;
using definitions::kNewReportMark;
using definitions::remove_durably;

// The mark of a new report's edit; false (errno in `error`) when it cannot
// be made.
bool mark_new_report(framework::Program& p, const std::string& report, int* error) {
  return platform::write_whole_file(definition_file(p, report, kNewReportMark), "", error);
}

// Removes the journal: ".brl" (or the mark) first, on the disk before
// anything else: its removal ends the journal. The ".brd" left then is what a
// finished edit leaves; its own removal needs no forcing (see make_backups).
void remove_journal(framework::Program& p, const std::string& report) {
  for (const char* ext : {".brl", kNewReportMark}) remove_durably(definition_file(p, report, ext));
  platform::delete_file(definition_file(p, report, ".brd"));
}

}  // namespace

void write_layout(framework::Program& p, const Report& r) {
  if (!definitions::layout_valid(r)) report_corruption(p);
  std::string text;
  text.reserve(static_cast<std::size_t>(r.last_line) * (r.width + kLineEnd.size()));
  for (int n = 1; n <= r.last_line; ++n) {
    text += definitions::fitted_line(r.lines[n], r.width);
    text += kLineEnd;
  }
  const std::string name = definition_file(p, r.name, ".RL");
  int error = 0;
  if (!platform::write_whole_file(name, text, &error))
    framework::raise_file_error(error, name, kWriteLayoutLocation);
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

bool make_backups(framework::Program& p, const std::string& report, int* error) {
  bool made = true;
  int first_error = 0;
  // ".brd" first: a ".brd" without its ".brl" is what a finished edit
  // leaves, removed when the report is next named, and the files are not
  // yet changed. So a ".brd" that a save before left behind needs no
  // removal of its own: it is replaced whole here, and it is on the disk
  // (each copy forces itself and its folder) before the ".brl" that opens
  // the journal appears.
  for (const auto& [ext, backup] : kBackups) {
    int e = 0;
    if (!platform::copy_file(definition_file(p, report, ext), definition_file(p, report, backup), &e)) {
      if (made) first_error = e;
      made = false;
    }
  }
  if (error) *error = first_error;
  return made;
}

void start_edit_journal(framework::Program& p, const std::string& report, bool existed) {
  JournalChange change(p, report);
  int error = 0;
  if (existed ? make_backups(p, report, &error) : mark_new_report(p, report, &error)) return;
  remove_journal(p, report);
  throw framework::RuntimeError{platform::basic_file_error(error), kJournalLocation};
}

std::optional<std::string> linked_report_file(const framework::Program& p, const std::string& report) {
  for (const char* ext : {".RL", ".RD"})
    if (platform::is_linked_file(definition_file(p, report, ext))) return framework::upper_case(report) + ext;
  return std::nullopt;
}

void delete_backups(framework::Program& p, const std::string& report) {
  JournalChange change(p, report);
  remove_journal(p, report);
}

void commit_edit(framework::Program& p, const std::string& report) {
  // The ".RL" is only ever put in place whole (written or copied under a
  // temporary name, forced, renamed, its folder forced), and so is a
  // ".RD" copied from another report; a ".RD" created at the edit's start
  // is in its folder since the ".RL" was put in place. What is not yet on
  // the disk is the ".RD" written in place.
  const std::string definition = definition_file(p, report, ".RD");
  if (platform::file_exists(definition)) platform::sync_file(definition);
  JournalChange change(p, report);
  remove_journal(p, report);
}

}  // namespace painter
