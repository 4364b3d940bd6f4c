// The name prompt of the field dialog and what follows it: the keyed list
// of the system's fields, REPTOT, the lookup in the system, the reserved
// words, the array clash checks, the questions for a new and a found field
// and "Next field".
#include "painter/field_dialog_steps.h"

#include <cctype>

#include "framework/field_editor.h"
#include "framework/keyed_lists.h"
#include "framework/questions.h"
#include "painter/field_dialog_rules.h"

namespace painter::field_dialog {

namespace {

using framework::kFieldCapsDigits;

constexpr int kListTop = 2, kListLeft = 25, kListBottom = 17, kListRight = 79;
constexpr int kLongestArrayName = 9;

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

Step Dialog::name_prompt() {
  asked_.clear();
  p_.editor.list_key = true;
  std::optional<std::string> reply = ask_text(19, 11, kFieldCapsDigits, 10, f_.name, "");
  const bool list = p_.editor.list_asked;
  p_.editor.list_key = false;
  if (!reply) return Step::Abandon;
  const std::string name = *reply;
  if (list || name.empty()) return list_fields(name, "");
  // The file is known only for the name it belongs to.
  return take_name(name, name == f_.name ? f_.file : "");
}

// The keyed browse list of the system's fields; a choice is taken as the name.
Step Dialog::list_fields(const std::string& from, const std::string& file) {
  std::string name = from, chosen_file = file;
  framework::LISTAFD(p_, kListTop, kListLeft, kListBottom, kListRight, name, chosen_file, kSystemChannel);
  if (name.empty()) return Step::Name;
  show_at(19, 11, kFieldCapsDigits, 10, name);
  return take_name(name, chosen_file);
}

Step Dialog::take_name(const std::string& name, const std::string& file) {
  if (std::isdigit(static_cast<unsigned char>(name[0]))) {
    refuse(text::kFirstCharNumber);
    return Step::Name;
  }
  new_to_system_ = false;
  array_clash_ = false;
  report_total_ = name == kReportTotal;
  total_description_ = name == kTotalDescription;
  if (report_total_) {
    start_report_total();
    return Step::Description;
  }
  SystemField sf;
  bool ended_on_other = false;
  if (find_system_field(p_, name, file, sf, ended_on_other)) {
    take_system_field(sf);
    return found_question();
  }
  if (is_reserved_word(p_, name)) {
    refuse(text::kReservedWord);
    return Step::Name;
  }
  if (static_cast<int>(name.size()) <= kLongestArrayName) {
    array_clash_ = array_clash(name);
    if (clashes_with_array(name)) {
      refuse(text::kArrayNameClash);
      return Step::Name;
    }
  }
  return new_name_question(name, file);
}

// REPTOT: no system lookup, type NU, array of the 40 report totals.
void Dialog::start_report_total() {
  const bool own = amending_ && saved_.name == kReportTotal;
  if (!own) {
    f_ = FieldRecord{};
    f_.description = text::kReportSubTotal;
  } else {
    f_ = saved_;
  }
  f_.name = kReportTotal;
  f_.file.clear();
  f_.type = "NU";
  f_.right_justify = 'N';
  f_.fill = ' ';
  f_.array = 'Y';
  f_.index_name.clear();
  show_values();
}

// A fields named this name plus a number exist (the entry at or after
// name + "1" is one of them).
bool Dialog::array_clash(const std::string& name) {
  SystemField sf;
  bool ended_on_other = false;
  if (!find_system_field(p_, name + "1", "", sf, ended_on_other)) {
    if (!ended_on_other || !next_system_field(p_, true, sf)) return false;
  }
  if (sf.name.compare(0, name.size(), name) != 0) return false;
  const std::string rest = sf.name.substr(name.size());
  return all_digits(rest) && std::stol(rest) > 0;
}

// The name is an element of an array field: 1 or 2 trailing digits after the
// name of a field defined as an array.
bool Dialog::clashes_with_array(const std::string& name) {
  const std::size_t last = name.find_last_not_of("0123456789");
  if (last == std::string::npos) return false;
  const std::size_t stripped = name.size() - last - 1;
  if (stripped != 1 && stripped != 2) return false;
  SystemField sf;
  bool ended_on_other = false;
  return find_system_field(p_, name.substr(0, last + 1), "", sf, ended_on_other) && sf.array == 'Y';
}

Step Dialog::new_name_question(const std::string& name, const std::string& file) {
  refuse(text::kNotDefined);
  // Amending: the field's own details stay as the starting values.
  if (amending_) f_ = saved_;
  else f_ = FieldRecord{};
  f_.name = name;
  f_.file.clear();
  elements_ = 0;
  show_values();
  std::optional<char> reply = framework::ask_choice(p_, text::kNewFieldQuestion, "CCNLR", true);
  if (!reply || *reply == 'R') return Step::Name;
  if (*reply == 'N') {
    // The lookups of the clash checks moved on: search for the name again.
    SystemField sf;
    bool ended_on_other = false;
    find_system_field(p_, name, file, sf, ended_on_other);
    return next_field(ended_on_other);
  }
  if (*reply == 'L') return list_fields(name, file);
  new_to_system_ = true;
  f_.file = kTemporaryFile;
  if (total_description_ && f_.description.empty()) f_.description = text::kTotalDescriptionDefault;
  show_values();
  return Step::Description;
}

void Dialog::take_system_field(const SystemField& sf) {
  f_.name = sf.name;
  f_.file = sf.file;
  f_.description = sf.description;
  f_.type = sf.type;
  f_.width = sf.width;
  f_.decimals = sf.decimals;
  // NU, DA and MO are never stored right-justified.
  f_.right_justify = asks_right_justify(sf.type) ? sf.right_justify : 'N';
  f_.fill = f_.right_justify == 'Y' && !sf.fill.empty() ? sf.fill[0] : ' ';
  f_.array = sf.array;
  elements_ = sf.elements;
  if (f_.array != 'Y') {
    f_.element = 0;
    f_.index_name.clear();
  }
  f_.layout_width = sf.layout_width;
  f_.suffix = sf.suffix;
  if (amending_ && saved_.type == "MO" && f_.type == "MO") {
    f_.width = f_.layout_width = saved_.width;
    f_.decimals = saved_.decimals;
  }
  report_total_ = false;
  total_description_ = f_.name == kTotalDescription;
}

Step Dialog::found_question() {
  show_values();
  std::optional<char> reply = framework::ask_choice(p_, text::kFoundFieldQuestion, "CCNR", true);
  if (!reply || *reply == 'R') return Step::Name;
  if (*reply == 'N') return next_field(false);
  if (!fits_line(f_.layout_width)) {
    refuse(text::kWidthExceedsLine);
    return Step::Name;
  }
  if (overlaps(f_.layout_width)) {
    refuse(text::kFieldOverwrite);
    return Step::Name;
  }
  if (f_.type == "MO" && p_.config.code_family == "F") {
    refuse(text::kNoMemoFields);
    return Step::Name;
  }
  if (f_.type == "MO") return Step::Width;
  if (f_.array == 'Y') return Step::Element;
  return Step::Total;
}

Step Dialog::next_field(bool ended_on_other) {
  SystemField sf;
  if (!next_system_field(p_, ended_on_other, sf)) {
    refuse(text::kEndOfFile);
    return Step::Name;
  }
  new_to_system_ = false;
  array_clash_ = false;
  take_system_field(sf);
  return found_question();
}

}  // namespace painter::field_dialog
