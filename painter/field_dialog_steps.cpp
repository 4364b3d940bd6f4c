// The detail prompts of the field dialog: description, type, width,
// decimals or depth, right justify and fill, array and elements of a field
// new to the system and its adding to the system, the element of an array
// field from the system, REPTOT's element and the totals. Each step returns
// the step to run next; Escape goes back to the prompt asked before it.
#include "painter/field_dialog_steps.h"

#include "framework/basic_str.h"
#include "framework/field_editor.h"
#include "framework/messages.h"
#include "painter/field_dialog_rules.h"

namespace painter::field_dialog {

namespace {

using framework::kFieldCaps;
using framework::kFieldText;

}  // namespace

// The first detail prompt, reached from the name prompt for REPTOT or after "Continue" on a name
// the system does not know. The reply is stored as it comes, an empty one included. Escape leaves
// f_.description unchanged.
Step Dialog::description() {
  std::optional<std::string> reply = ask_text(19, 54, kFieldText, 25, f_.description, "");
  if (!reply) return back();
  f_.description = *reply;
  return asked(Step::Description, Step::Type);
}

Step Dialog::type() {
  // These two names have a fixed type, so nothing is asked. The plain return keeps Type out of
  // asked_, and Escape at the width then goes to the description. Other steps that settle a value
  // without a prompt return the same way.
  if (report_total_ || total_description_) {
    f_.type = report_total_ ? "NU" : "AN";
    show_at(20, 10, kFieldCaps, 2, f_.type);
    return Step::Width;
  }
  p_.editor.help2 = text::kTypeHelp2;
  std::optional<std::string> reply = ask_text(20, 10, kFieldCaps, 2, f_.type, text::kTypeHelp1);
  if (!reply) return back();
  if (!known_type(*reply)) {
    refuse(text::kUnknownType);
    return Step::Type;
  }
  f_.type = *reply;
  show_type_label();
  return asked(Step::Type, Step::Width);
}

Step Dialog::width() {
  // Columns from the cursor to the right edge, the cursor's own included: width 80 and column 75
  // leave 6.
  const int remaining = r_.width - e_.column + 1;
  if (int fixed = fixed_width(f_.type); fixed > 0) {
    f_.width = fixed;
    show_width();
    return Step::Decimals;
  }
  const bool numeric = f_.type == "NU";
  // A numeric width is limited to 16 here even when fewer columns remain; fit() makes the check
  // against the line.
  const int largest = numeric ? 16 : remaining;
  const std::string help =
      numeric ? text::kNumericWidth : text::kCharactersPrefix + std::to_string(remaining);
  clear_cells(20, 21, 6);
  std::optional<int> n = ask_number(20, 22, numeric ? 3 : 4, f_.width, help);
  if (!n) return back();
  if (*n < 1 || *n > largest) {
    refuse(numeric ? text::kNumericWidthRange : text::kWidthRangePrefix + std::to_string(remaining));
    return Step::Width;
  }
  f_.width = *n;
  return asked(Step::Width, Step::Decimals);
}

Step Dialog::decimals() {
  // For MO, f_.decimals holds the depth asked in depth(), so it must not be cleared here. A
  // numeric field of width 1 has no room for a point and gets 0 decimals.
  if (f_.type != "NU" || f_.width <= 1) {
    if (f_.type != "MO") f_.decimals = 0;
    show_decimals();
    return Step::Fit;
  }
  // The point and one digit before it take two columns: width 6 allows 4 decimals, as in 9.9999,
  // and width 2 allows 0.
  const int most = f_.width - 2;
  std::optional<int> n = ask_number(
      20, 37, 3, f_.decimals, text::kDecimalsPrefix + framework::basic_str(most) + text::kDecimalsSuffix);
  if (!n) return back();
  if (*n < 0 || *n > most) {
    refuse(text::kDecimalsRangePrefix + framework::basic_str(most));
    return Step::Decimals;
  }
  f_.decimals = *n;
  return asked(Step::Decimals, Step::Fit);
}

// The field's cells from the cursor: on the line and free of other fields.
Step Dialog::fit() {
  // Measures the columns taken on the layout, which depend on the type as well as the width. A
  // plain return of Step::Width on failure would loop for a type of fixed width: width() would set
  // the same value without asking and the check would fail again.
  const int columns = layout_width_of(f_.type, f_.width);
  if (!fits_line(columns)) {
    refuse(text::kWidthExceedsLine);
    return back_to(Step::Width);
  }
  if (overlaps(columns)) {
    refuse(text::kFieldOverwrite);
    return back_to(Step::Width);
  }
  f_.layout_width = columns;
  return Step::Depth;
}

// Settles the suffix, which needs the final type, width and decimals, so it is computed on both
// paths. Only a memo field is asked for its depth, kept in f_.decimals.
Step Dialog::depth() {
  if (f_.type != "MO") {
    f_.suffix = type_suffix(f_.type, f_.width, f_.decimals, report_total_);
    return Step::RightJustify;
  }
  for (;;) {
    // A depth below 1 is offered as 1. A reply below 1 only beeps and asks again inside this step;
    // no upper limit is checked here.
    std::optional<int> n = ask_number(20, 37, 3, f_.decimals < 1 ? 1 : f_.decimals, text::kMemoDepth);
    if (!n) return back();
    if (*n >= 1) {
      f_.decimals = *n;
      break;
    }
    p_.machine.sound.beep();
  }
  f_.suffix = type_suffix(f_.type, f_.width, f_.decimals, report_total_);
  return asked(Step::Depth, Step::RightJustify);
}

Step Dialog::right_justify() {
  if (!asks_right_justify(f_.type)) {
    // NU is shown as justified but stored as not; DA and MO are never.
    f_.right_justify = 'N';
    f_.fill = ' ';
    show_at(20, 57, kFieldCaps, 1, f_.type == "NU" ? "Y" : "N");
    show_at(20, 77, kFieldText, 1, " ");
    return Step::Array;
  }
  std::optional<char> reply = ask_yes_no(20, 57, f_.right_justify, text::kRightJustify);
  if (!reply) return back();
  f_.right_justify = *reply;
  if (*reply == 'Y') return asked(Step::RightJustify, Step::Fill);
  // Clears a fill character left from an earlier answer, since a space stands for no fill.
  f_.fill = ' ';
  show_at(20, 77, kFieldText, 1, " ");
  return asked(Step::RightJustify, Step::Array);
}

Step Dialog::fill() {
  // A stored space is offered as an empty value, so the user has to enter a character; an empty
  // reply is refused below before its first character is read.
  const std::string value = f_.fill == ' ' ? "" : std::string(1, f_.fill);
  std::optional<std::string> reply = ask_text(20, 77, kFieldText, 1, value, text::kFillCharacter);
  if (!reply) return back();
  if (reply->empty()) {
    refuse(text::kDataRequired);
    return Step::Fill;
  }
  f_.fill = (*reply)[0];
  return asked(Step::Fill, Step::Array);
}

Step Dialog::array() {
  // A new field must be stored in the system before it can be placed; a memo field already there
  // goes straight on to the total.
  const Step after = new_to_system_ ? Step::AddToSystem : Step::Total;
  if (report_total_) {
    f_.array = 'Y';
    show_at(21, 11, kFieldCaps, 1, "Y");
    return Step::TotalElementOfReportTotal;
  }
  // A name of 10 characters leaves no room for element digits, so it cannot be an array; one of 8
  // leaves 2.
  if (total_description_ || element_digits(f_.name, f_.type) == 0) {
    f_.array = 'N';
    f_.element = elements_ = 0;
    show_at(21, 11, kFieldCaps, 1, "N");
    show_element();
    return after;
  }
  std::optional<char> reply = ask_yes_no(21, 11, f_.array, text::kArray);
  if (!reply) return back();
  // take_name() set array_clash_ when a numbered field such as TOT1 exists for the name TOT. Only
  // Y is refused; the name may still be used for a single field.
  if (*reply == 'Y' && array_clash_) {
    refuse(text::kArrayClash);
    return Step::Array;
  }
  f_.array = *reply;
  if (*reply == 'Y') return asked(Step::Array, new_to_system_ ? Step::Elements : Step::Element);
  f_.element = elements_ = 0;
  show_element();
  return asked(Step::Array, after);
}

Step Dialog::elements() {
  // The nines serve as both message text and limit: an 8-character name gives "99". array() comes
  // here only when there is at least one digit, which std::stoi below relies on.
  const std::string largest = nines(element_digits(f_.name, f_.type));
  std::optional<int> n = ask_number(21, 27, element_width(), elements_, text::kElementsPrefix + largest);
  if (!n) return back();
  if (*n < 1 || *n > std::stoi(largest)) {
    refuse(text::kElementRangePrefix + largest);
    return Step::Elements;
  }
  elements_ = *n;
  return asked(Step::Elements, Step::AddToSystem);
}

// The new field goes into the system definition under "TMPFLD"; the name
// prompt then takes it as a field of the system.
Step Dialog::add_to_system() {
  SystemField sf;
  sf.name = f_.name;
  sf.file = kTemporaryFile;
  sf.description = f_.description;
  sf.type = f_.type;
  sf.width = f_.width;
  sf.decimals = f_.decimals;
  sf.right_justify = f_.right_justify;
  // Without right justify the stored fill stays empty, which take_system_field() reads back as a
  // space.
  if (f_.right_justify == 'Y') sf.fill = std::string(1, f_.fill);
  sf.array = f_.array;
  sf.elements = f_.array == 'Y' ? elements_ : 0;
  sf.layout_width = f_.layout_width;
  sf.suffix = f_.suffix;
  switch (add_system_field(p_, sf)) {
    case FieldAdd::Failed:
      return Step::Name;
    case FieldAdd::DefinedMeanwhile:
      return take_field_defined_meanwhile(sf.name);
    case FieldAdd::Added:
      break;
  }
  framework::show_message(p_, text::kAddedToSystem, "", false, true);
  new_to_system_ = false;
  // The name prompt passes this file on when the name is left unchanged, so the lookup there asks
  // for the entry just added.
  f_.file = kTemporaryFile;
  f_.element = 0;
  return Step::Name;
}

// The name was new when it was typed, but another program has defined it
// since: its stored details replace the typed ones, and the dialog goes on
// as for a field found in the system.
Step Dialog::take_field_defined_meanwhile(const std::string& name) {
  SystemField stored;
  bool ended_on_other = false;
  if (!find_system_field(p_, name, kTemporaryFile, stored, ended_on_other)) return Step::Name;
  framework::show_message(p_, text::kDefinedMeanwhile, "", true);
  // Left set, this flag would send array() to AddToSystem again for a field that is already
  // stored.
  new_to_system_ = false;
  array_clash_ = false;
  take_system_field(stored);
  return found_question();
}

// ---- Array element and totals ------------------------------------------

Step Dialog::element() {
  const int limit = element_limit(element_digits(f_.name, f_.type));
  const std::string shown = std::to_string(limit);
  std::optional<int> n =
      ask_number(21, 27, element_width(), f_.element, text::kElementPrefix + shown + text::kElementSuffix);
  if (!n) return back();
  if (*n < 0 || *n > limit) {
    refuse(text::kElementRangePrefix + shown);
    return Step::Element;
  }
  // The range above comes from the length of the name, this one from the definition: with 12
  // elements defined, 13 is refused even though two digits fit.
  if (*n > elements_) {
    refuse(text::kDefinedArray + framework::basic_str(elements_));
    return Step::Element;
  }
  f_.element = *n;
  // Element 0 means that a field named by the user supplies the element number. Any other number
  // clears that name, so the two are not both set.
  if (*n == 0) return asked(Step::Element, Step::IndexName);
  f_.index_name.clear();
  show_at(21, 51, kFieldCaps, 10, "");
  return asked(Step::Element, Step::Total);
}

Step Dialog::index_name() {
  std::optional<std::string> reply = ask_text(21, 51, kFieldCaps, 10, f_.index_name, text::kIndexName);
  if (!reply) return back();
  if (reply->empty()) {
    refuse(text::kDataRequired);
    return Step::IndexName;
  }
  f_.index_name = *reply;
  return asked(Step::IndexName, Step::Total);
}

Step Dialog::report_total_element() {
  std::optional<int> n = ask_number(21, 27, 3, f_.element, text::kReportTotalElement);
  if (!n) return back();
  if (*n < 1 || *n > kTotalElements) {
    refuse(text::kReportTotalRange);
    return Step::TotalElementOfReportTotal;
  }
  f_.element = *n;
  return asked(Step::TotalElementOfReportTotal, Step::Total);
}

Step Dialog::total() {
  // Only numeric fields can be totalled. REPTOT is numeric too, so one report total can be added
  // into another.
  if (f_.type != "NU") {
    f_.total = 'N';
    f_.total_element = 0;
    show_at(22, 21, kFieldCaps, 1, "N");
    return Step::Place;
  }
  std::optional<char> reply = ask_yes_no(22, 21, f_.total, text::kTotalled);
  if (!reply) return back();
  f_.total = *reply;
  if (*reply == 'Y') return asked(Step::Total, Step::TotalElement);
  f_.total_element = 0;
  show_at(22, 55, framework::kFieldNumber, 3, "0");
  return asked(Step::Total, Step::Place);
}

Step Dialog::total_element() {
  std::optional<int> n = ask_number(22, 55, 3, f_.total_element, text::kTotalElement);
  if (!n) return back();
  if (*n < 1 || *n > kTotalElements) {
    refuse(text::kTotalRange);
    return Step::TotalElement;
  }
  f_.total_element = *n;
  // Only a warning: the same element, say 5 into 5, is kept and the dialog goes on to placing.
  if (report_total_ && *n == f_.element) refuse(text::kSameElement);
  return asked(Step::TotalElement, Step::Place);
}

}  // namespace painter::field_dialog
