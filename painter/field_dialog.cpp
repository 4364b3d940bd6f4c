// Commands F (define or amend the field at the cursor) and C (cancel it), and
// the field picture they paint. The dialog's prompts are in
// field_dialog_steps.cpp, its form in field_dialog_form.cpp.
#include "painter/field_dialog_steps.h"

#include <algorithm>

#include "framework/messages.h"
#include "framework/questions.h"
#include "painter/field_dialog_rules.h"

namespace painter {

using namespace field_dialog;

namespace {

// An empty key item gives a blank, so a picture still has exactly one character for each cell.
char first_char(const std::string& item) { return item.empty() ? ' ' : item[0]; }

// The picture's cells back to blanks.
void blank_picture(Report& r, int line, int column, int layout_width) {
  // Columns are 1-based, so the last cell is column + layout_width - 1; a picture running past the
  // report width is cut there.
  for (int c = column; c < column + layout_width && c <= r.width; ++c) r.cell(line, c) = ' ';
}

}  // namespace

// Changes only the report's cells and last line, not the screen; the caller has to repaint, as
// Dialog::run() does once the dialog ends.
void paint_field_picture(Editor& e, int line, int column, const FieldRecord& f) {
  const framework::KeyDefinitions& k = e.p.key_definitions;
  const char start = first_char(k.item(kFieldStart));
  const char more = first_char(k.item(kFieldContinue));
  const char point = first_char(k.item(kDecimalPoint));
  const int width = std::max(1, f.layout_width);
  std::string picture(1, start);
  // The last test keeps the repeat count from going negative: width 3 with 2 decimals gives -1 and
  // takes the plain picture instead. Width 8 with 2 decimals gives the start, 4 continuations, the
  // point and 2 continuations, 8 cells in all.
  if (f.type == "NU" && f.decimals > 0 && f.width - f.decimals - 2 >= 0) {
    picture += std::string(f.width - f.decimals - 2, more) + point + std::string(f.decimals, more);
  } else {
    picture += std::string(width - 1, more);
  }
  Report& r = e.report;
  for (int i = 0; i < static_cast<int>(picture.size()) && column + i <= r.width; ++i)
    r.cell(line, column + i) = picture[i];
  // The last line only grows here; painting higher up leaves it alone.
  if (line > r.last_line) r.last_line = line;
}

void define_field(Editor& e) {
  const char here = e.report.cell(e.line, e.column);
  // A field is amended from its start character; on any other non-blank character the command is
  // refused before a dialog exists.
  if (here != ' ' && here != e.field_start() && here != kOldFieldStart) {
    framework::show_message(e.p, text::kDefinitionOverwrite, "");
    return;
  }
  Dialog dialog(e);
  dialog.run();
}

void cancel_field(Editor& e) {
  Report& r = e.report;
  const int k = r.placement_at(e.line, e.column);
  // Entry 0 means that no field is placed at the cursor.
  if (k == 0) {
    e.p.machine.sound.beep();
    return;
  }
  e.p.screen.COLNORMAL();
  e.p.screen.SCROLLWIN(24, 1, 25, 80, 0, 1);
  framework::free_message_rows(e.p.messages);
  const int record = r.placements[k].record;
  // Read before anything is cleared, because the question needs the name and the blanking needs
  // the layout width.
  const FieldRecord f = read_field_record(e.p, record);
  std::optional<char> reply = framework::ask_choice(e.p, text::kConfirmCancel + f.name, "NNY", false);
  // An empty reply also differs from 'Y', so leaving the question without an answer keeps the
  // field.
  if (reply != 'Y') return;
  r.placements[k] = Placement{};
  blank_picture(r, e.line, e.column, std::max(1, f.layout_width));
  e.repaint_line(e.line);
  --r.field_count;
  free_field_record(e.p, record);
}

namespace field_dialog {

Dialog::Dialog(Editor& e) : e_(e), p_(e.p), r_(e.report) {}

// Each step returns the next one until Place or Abandon comes up; the closing repaint then brings
// the layout back over the form.
void Dialog::run() {
  if (!start()) return;
  Step s = Step::Name;
  while (s != Step::Abandon && s != Step::Place) s = step(s);
  if (s == Step::Abandon) abandon();
  else place();
  e_.repaint();
}

// Step 2 and 3 of command F: the entry being amended or the first empty one,
// then the form with the values.
bool Dialog::start() {
  entry_ = r_.placement_at(e_.line, e_.column);
  amending_ = entry_ != 0;
  if (!amending_) {
    entry_ = r_.first_empty_placement();
    // A new field needs both a count below the limit and an empty placement entry.
    if (r_.field_count >= kMaxFields || entry_ == 0) {
      framework::show_message(p_, text::kNoMoreFields, "");
      e_.repaint();
      return false;
    }
    f_ = FieldRecord{};
  } else {
    // The entry is copied before its line is zeroed, since abandon() puts this copy back. The old
    // picture is blanked so that overlaps(), which looks at cells, does not meet the field being
    // amended.
    saved_entry_ = r_.placements[entry_];
    record_ = saved_entry_.record;
    saved_ = read_field_record(p_, record_);
    f_ = saved_;
    r_.placements[entry_].line = 0;
    blank_picture(r_, e_.line, e_.column, std::max(1, saved_.layout_width));
    e_.repaint_line(e_.line);
  }
  p_.editor.decimals = 0;
  p_.editor.right_justify = "0";
  draw_form();
  show_values();
  return true;
}

// The field back exactly as it was: its record read again, its picture and
// its placement entry.
void Dialog::abandon() {
  // For a new field start() has changed no placement, count or picture, so there is nothing to
  // undo.
  if (!amending_) return;
  const FieldRecord back = read_field_record(p_, record_);
  paint_field_picture(e_, saved_entry_.line, saved_entry_.column, back);
  r_.placements[entry_] = saved_entry_;
}

void Dialog::place() {
  f_.in_use = true;
  paint_field_picture(e_, e_.line, e_.column, f_);
  Placement& entry = r_.placements[entry_];
  entry.line = e_.line;
  entry.column = e_.column;
  if (amending_) {
    // An amended field keeps its sequence number and its record; the field count stays as it is.
    f_.sequence = saved_.sequence;
    entry.record = record_;
    write_field_record(p_, record_, f_);
    return;
  }
  ++r_.field_count;
  f_.sequence = ++r_.sequence;
  // The record is allocated only at this point, so a new field that is abandoned takes none up.
  entry.record = allocate_field_record(p_);
  write_field_record(p_, entry.record, f_);
}

Step Dialog::step(Step s) {
  switch (s) {
    case Step::Name:
      return name_prompt();
    case Step::Description:
      return description();
    case Step::Type:
      return type();
    case Step::Width:
      return width();
    case Step::Decimals:
      return decimals();
    case Step::Fit:
      return fit();
    case Step::Depth:
      return depth();
    case Step::RightJustify:
      return right_justify();
    case Step::Fill:
      return fill();
    case Step::Array:
      return array();
    case Step::Elements:
      return elements();
    case Step::AddToSystem:
      return add_to_system();
    case Step::Element:
      return element();
    case Step::IndexName:
      return index_name();
    case Step::TotalElementOfReportTotal:
      return report_total_element();
    case Step::Total:
      return total();
    case Step::TotalElement:
      return total_element();
    case Step::Place:
    // The two end steps have no prompt and come back unchanged; run() stops on them.
    case Step::Abandon:
      break;
  }
  return s;
}

// Escape: the prompt asked before this one on this path, else the name.
Step Dialog::back() {
  if (asked_.empty()) return Step::Name;
  Step s = asked_.back();
  asked_.pop_back();
  return s;
}

// Back to prompt `s` when it was asked on this path, else one prompt back.
Step Dialog::back_to(Step s) {
  // This test also guards the loop below, which would otherwise empty the path. With Name, Type,
  // Width asked, going back to Type drops Width and Type and leaves Name.
  if (std::find(asked_.begin(), asked_.end(), s) == asked_.end()) return back();
  while (asked_.back() != s) asked_.pop_back();
  asked_.pop_back();
  return s;
}

// At column 71 of an 80-column report a width of 10 ends on column 80 and fits; 11 does not.
bool Dialog::fits_line(int layout_width) const { return e_.column + layout_width - 1 <= r_.width; }

bool Dialog::overlaps(int layout_width) const {
  for (int c = e_.column; c < e_.column + layout_width && c <= r_.width; ++c)
    if (e_.is_field_char(r_.cell(e_.line, c))) return true;
  return false;
}

void Dialog::refuse(const std::string& text) { framework::show_message(p_, text, ""); }

}  // namespace field_dialog

}  // namespace painter
