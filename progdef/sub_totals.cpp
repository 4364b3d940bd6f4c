// The sub-totals screen: for every sequence of the report program, up to ten
// fields on whose change a sub-total is printed (or "REPORT" for the report
// total), each with the description printed with it, edited in a list of ten
// positions and saved as the sequence's "K" entries when the list is left
// with Return. Only a report whose layout has a total section gets it.
#include <array>
#include <string>
#include <vector>

#include "definitions/report.h"
#include "definitions/report_read.h"
#include "framework/field_editor.h"
#include "framework/messages.h"
#include "progdef/position_list.h"
#include "progdef/stage.h"

namespace progdef {

namespace {

using definitions::SystemField;
using framework::Program;
namespace list = position_list;

constexpr const char* kTitle = "PROGRAM DEFINITION - TOTALS";
constexpr const char* kColumns = "        FIELD NAME        DESCRIPTION";
constexpr const char* kWhat = "total";
constexpr int kSequenceWidth = 50;
constexpr int kCursorCol = 8, kNameCol = 9, kDescriptionCol = 27;
constexpr int kDescriptionWidth = 45;
constexpr int kSectionTagItem = 1;  // key definition: the tag that opens a layout section
constexpr std::size_t kTotalTagLength = 6;

constexpr const char* kNameHelp = "Enter a field on change of which a sub-total will be printed";
constexpr const char* kDescriptionHelp = "Enter a description for this sub-total";
constexpr const char* kUsedTwice = "The same field cannot be used twice";
constexpr const char* kEnteredTwice = "The same field cannot be entered twice";
constexpr const char* kNotOnSystem = "Field not on system definition";
constexpr const char* kNoReport = "No report layout defined";
constexpr const char* kReportMissing = "The report layout is not on the data disk";

constexpr const char* kReportTotal = "REPORT";
constexpr const char* kReportBase = "Report";
constexpr const char* kTotalFor = "Total for ";

// Sequence names of the single-sequence primary databases.
constexpr const char* kRecordSequence = "Record number";
constexpr const char* kSequentialSequence = "Sequential";

using SequenceNames = std::array<std::string, kKeyPaths + 1>;

// A layout line opening the total section: the section tag followed by
// "TOTAL" or "total", compared on the first six characters.
bool opens_total_section(const std::string& line, const std::string& tag) {
  const std::string head = line.substr(0, kTotalTagLength);
  return head == (tag + "TOTAL").substr(0, kTotalTagLength) ||
         head == (tag + "total").substr(0, kTotalTagLength);
}

// Whether the layout of report `r` has a total section.
bool has_total_section(Program& p, const definitions::Report& r) {
  const std::string& tag = p.key_definitions.item(kSectionTagItem);
  for (int n = 1; n <= r.last_line; ++n)
    if (opens_total_section(r.lines[n], tag)) return true;
  return false;
}

// Whether the program's report layout allows sub-totals; says why not when
// its report is missing.
bool report_has_totals(Program& p) {
  const ReportFormat format = load_report_format(p);
  if (format.report.empty()) {
    framework::show_message(p, kNoReport, "", true);
    return false;
  }
  const std::optional<definitions::Report> r = read_saved_report(p, format.report);
  if (!r) {
    framework::show_message(p, kReportMissing, "", true);
    return false;
  }
  return has_total_section(p, *r);
}

SequenceNames sequence_names(const Stage& s) {
  SequenceNames names{};
  if (s.primary_kind == kKindKeyed) names = s.key_paths;
  else if (s.primary_kind == kKindRelative) names[1] = kRecordSequence;
  else if (s.primary_kind == kKindSequential) names[1] = kSequentialSequence;
  return names;
}

constexpr list::PositionList::Layout kLayout{kTitle,     kColumns, kWhat, kSequenceWidth, kSubTotalPositions,
                                             kCursorCol, 1};

class TotalList : public list::PositionList {
 public:
  TotalList(Stage& s, int sequence) : PositionList(s, kLayout), sequence_(sequence) {}

 private:
  enum class Step { Name, Element, Describe, Description, Done, Abandon };

  void load() override { totals_ = load_sub_totals(p_, sequence_); }
  void save() override { save_sub_totals(p_, sequence_, totals_); }
  void show(int position) override;
  bool enter(int position) override;
  bool holds_field(int position) const override { return !totals_[position].field.empty(); }
  void move_down(int position) override { insert_position(totals_, position); }
  void move_up(int position) override { delete_position(totals_, position); }
  bool taken(int position, const std::string& field, int element) const;

  Step name_step(int position, const SubTotal& entry, SystemField& f, std::string& base);
  Step element_step(int position, const SystemField& f, std::string& base);
  Step description_step(int position, const SystemField& f);

  int sequence_;
  SubTotals totals_;
};

void TotalList::show(int position) {
  const SubTotal& t = totals_[position];
  const int at = row(position);
  std::string number = std::to_string(position);
  number = std::string(3 - number.size(), ' ') + number + ".";
  p_.screen.COLNORMAL();
  p_.screen.locate(at, 1);
  p_.screen.PRT(number);
  list::show_field_name(p_, at, kNameCol, t.field, t.element);
  framework::display_field(p_, at, kDescriptionCol, framework::kFieldText, kDescriptionWidth, t.description);
}

// Another position holds the same field with the same element.
bool TotalList::taken(int position, const std::string& field, int element) const {
  for (int q = 1; q <= kSubTotalPositions; ++q)
    if (q != position && totals_[q].field == field && totals_[q].element == element) return true;
  return false;
}

// The entry dialog of a position: field, element and description in turn.
// The duplicate test is made once the element is final, so that an array
// field is refused only for an element already used.
bool TotalList::enter(int position) {
  const SubTotal entry = totals_[position];
  SystemField f;
  std::string base;
  Step step = Step::Name;
  for (;;) {
    switch (step) {
      case Step::Name:
        step = name_step(position, entry, f, base);
        break;
      case Step::Element:
        step = element_step(position, f, base);
        break;
      case Step::Describe: {
        SubTotal& t = totals_[position];
        if (t.field != entry.field) {
          t.description = (kTotalFor + base).substr(0, kDescriptionWidth);
          framework::display_field(p_, row(position), kDescriptionCol, framework::kFieldText,
                                   kDescriptionWidth, t.description);
        }
        step = Step::Description;
        break;
      }
      case Step::Description:
        step = description_step(position, f);
        break;
      case Step::Done:
        return true;
      case Step::Abandon:
        totals_[position] = entry;
        show(position);
        return false;
    }
  }
}

TotalList::Step TotalList::name_step(int position, const SubTotal& entry, SystemField& f, std::string& base) {
  SubTotal& t = totals_[position];
  const int at = row(position);
  const list::FieldNameAnswer answer =
      list::ask_field_name(p_, at, kNameCol, t.field, entry.field, kNameHelp);
  if (answer.reply == list::NameReply::Escaped) return Step::Abandon;
  if (answer.reply == list::NameReply::ListLeft) {
    t.field = entry.field;
    return Step::Name;
  }
  const std::string& name = answer.name;
  t.field = name;
  f = SystemField{};
  if (name == kReportTotal) {
    base = kReportBase;
  } else if (!list::find_field(p_, name, f)) {
    framework::show_message(p_, "", kNotOnSystem);
    return Step::Name;
  } else if (!list::fixed_element(f)) {
    return Step::Element;
  } else {
    base = f.description;
  }
  const int element = name == kReportTotal ? 0 : *list::fixed_element(f);
  if (taken(position, name, element)) {
    framework::show_message(p_, "", kUsedTwice);
    return Step::Name;
  }
  t.element = element;
  list::show_field_name(p_, at, kNameCol, t.field, t.element);
  return Step::Describe;
}

TotalList::Step TotalList::element_step(int position, const SystemField& f, std::string& base) {
  SubTotal& t = totals_[position];
  for (;;) {
    std::optional<int> element = list::ask_element(p_, f.elements);
    if (!element) return Step::Name;
    if (taken(position, t.field, *element)) {
      framework::show_message(p_, kEnteredTwice, "");
      continue;
    }
    t.element = *element;
    break;
  }
  base = f.description;
  list::show_field_name(p_, row(position), kNameCol, t.field, t.element);
  return Step::Describe;
}

TotalList::Step TotalList::description_step(int position, const SystemField& f) {
  SubTotal& t = totals_[position];
  p_.editor.help1 = kDescriptionHelp;
  const framework::FieldResult res = framework::edit_field(
      p_, row(position), kDescriptionCol, framework::kFieldText, kDescriptionWidth, t.description);
  if (res.escaped) {
    const bool asked = t.field != kReportTotal && !list::fixed_element(f);
    return asked ? Step::Element : Step::Name;
  }
  t.description = res.text;
  return Step::Done;
}

// Where the step goes when it is not shown or is finished: back to VOLTRA2
// while backing out, else on to the ranges.
Leave step_exit(const Stage& s) { return s.values.back_out != 0 ? Leave::Back : Leave::Forward; }

}  // namespace

Leave sub_totals(Stage& s) {
  const int kind = s.primary_kind;
  const bool used = s.values.type_code == kTypeReport &&
                    (kind == kKindKeyed || kind == kKindRelative || kind == kKindSequential);
  if (!used) return s.values.back_out != 0 || s.p.editor.escaped ? Leave::Back : Leave::Forward;
  if (!report_has_totals(s.p)) return step_exit(s);

  const SequenceNames names = sequence_names(s);
  std::vector<int> sequences;
  for (int n = 1; n <= kKeyPaths; ++n)
    if (!names[n].empty()) sequences.push_back(n);
  const bool left_with_return = list::edit_sequences(
      sequences, [&](int sequence) { return TotalList(s, sequence).run(names[sequence]); });
  return left_with_return ? step_exit(s) : Leave::Back;
}

}  // namespace progdef
