// The range criteria screen, VOLTRA3's last: for every sequence of the
// primary database that has a key path entry, up to five criteria the report
// program asks its operator for (field, operation, prompt and help), edited
// in a list of five positions and saved as the sequence's "L" and "L1"
// entries when the list is left with Return. A primary database without key
// paths (relative or sequential files) has no ranges.
#include <string>
#include <vector>

#include "framework/field_editor.h"
#include "framework/messages.h"
#include "progdef/position_list.h"
#include "progdef/stage.h"

namespace progdef {

namespace {

using definitions::SystemField;
using framework::Program;
namespace list = position_list;

constexpr const char* kTitle = "PROGRAM DEFINITION - REPORT RANGES";
constexpr const char* kColumns = "       FIELD NAME      OPERATION    PROMPT/MESSAGE";
constexpr const char* kWhat = "range";
constexpr int kSequenceWidth = 60;
constexpr int kNumberCol = 2, kCursorCol = 7, kNameCol = 8, kOperationCol = 27, kPromptCol = 37, kHelpCol = 8;
// These match the widths in the "L" and "L1" keys. A wider field here would accept text that is
// cut when the entry is stored.
constexpr int kOperationWidth = 3, kPromptWidth = 37, kHelpWidth = 70;

constexpr const char* kNameHelp = "Enter a field that the operator will use for range criteria at run time";
constexpr const char* kOperationHelp =
    "RNG=from/to range,  MAT=match,  MIN=minimum,  MAX=maximum,  QTN=question";
constexpr const char* kPromptHelp = "Enter a descriptive prompt for the operator";
constexpr const char* kHelpHelp = "If required, enter a message that will be displayed as a help";
constexpr const char* kNotDefined = "Field not defined on the system";
constexpr const char* kUnknownOperation = "Unknown operation";
constexpr const char* kNoRecordQuestion = "The QTN operation cannot be used with the record number";

// The pseudo field of the record number, and how it stands when the system
// has no field of that name.
constexpr const char* kRecordField = "REC";
constexpr const char* kRecordDescription = "Record number";

// The default prompt of each operation: its lead-in before the description.
struct OperationRule {
  const char* code;
  // An empty lead means the description alone is the prompt; nullptr means the wording depends on
  // the class of the field, and default_prompt chooses it.
  const char* lead;
};
// Also the list of operations the operator may enter: operation_step refuses a code that is not
// found here.
constexpr OperationRule kOperations[] = {
    {"RNG", "From "}, {"MAT", ""}, {"MIN", "Minimum "}, {"MAX", "Maximum "}, {"QTN", nullptr}};
constexpr const char* kBlankQuestion = "Print blank ";
constexpr const char* kZeroQuestion = "Print zero ";
constexpr const char* kLogicalHelp = "Enter Y for yes or N for No";
constexpr const char* kWildCardHelp = "Wild card (*,?) matching is allowed";
constexpr const char* kQuestionHelp = "Enter Y for yes or N for no";

// The code must match exactly. Empty or unknown text gives nullptr, so the result has to be tested
// before use.
const OperationRule* operation_rule(const std::string& code) {
  for (const OperationRule& r : kOperations)
    if (code == r.code) return &r;
  return nullptr;
}

std::string cut(const std::string& text, int width) {
  return text.substr(0, static_cast<std::size_t>(width));
}

// The field of the position being entered, as the dialog needs it.
struct Chosen {
  SystemField field;
  bool logical() const { return field.type == "LG"; }
  bool text_class() const { return field.suffix == '$'; }
  // Tells whether the element step puts a question to the operator. The later steps need it to
  // decide where Esc goes back to.
  bool asks_element() const { return !list::fixed_element(field).has_value(); }
};

constexpr list::PositionList::Layout kLayout{kTitle,          kColumns,   kWhat, kSequenceWidth,
                                             kRangePositions, kCursorCol, 2};

// Edits one sequence in the working copy ranges_. Inserting, deleting and the entry dialog change
// that copy alone; the file is read in load() and written in save().
class RangeList : public list::PositionList {
 public:
  RangeList(Stage& s, int sequence) : PositionList(s, kLayout), sequence_(sequence) {}

 private:
  // The first five are the steps of the dialog in their forward order; Done and Abandon are its
  // two ways out.
  enum class Step { Name, Element, Operation, Prompt, Help, Done, Abandon };

  void load() override { ranges_ = load_ranges(p_, sequence_); }
  void save() override { save_ranges(p_, sequence_, ranges_); }
  void show(int position) override;
  bool enter(int position) override;
  // An empty field name marks a free position, the same test by which save_ranges leaves positions
  // out.
  bool holds_field(int position) const override { return !ranges_[position].field.empty(); }
  // Moves the values but not the loaded keys, so save_ranges still knows which entries to delete.
  void move_down(int position) override { insert_position(ranges_, position); }
  void move_up(int position) override { delete_position(ranges_, position); }

  Step name_step(int position, const Range& entry, Chosen& c);
  Step element_step(int position, const Chosen& c);
  Step operation_step(int position, const Chosen& c, bool is_new);
  Step prompt_step(int position, const Chosen& c, bool is_new);
  Step help_step(int position);
  void default_prompt(Range& r, const Chosen& c);

  int sequence_;
  Ranges ranges_;
};

void RangeList::show(int position) {
  const Range& r = ranges_[position];
  const int at = row(position);
  std::string number = std::to_string(position);
  // Right-aligns the number in two columns, so 1 becomes " 1.". The subtraction is unsigned and
  // relies on numbers of at most two digits; positions run from 1 to 5.
  number = std::string(2 - number.size(), ' ') + number + ".";
  p_.screen.COLNORMAL();
  p_.screen.locate(at, kNumberCol);
  p_.screen.PRT(number);
  list::show_field_name(p_, at, kNameCol, r.field, r.element);
  framework::display_field(p_, at, kOperationCol, framework::kFieldCapsDigits, kOperationWidth, r.operation);
  framework::display_field(p_, at, kPromptCol, framework::kFieldText, kPromptWidth, r.prompt);
  // The help stands on the row below the other fields, so a position takes up two rows of the
  // screen.
  framework::display_field(p_, at + 1, kHelpCol, framework::kFieldText, kHelpWidth, r.help);
}

// The entry dialog of a position: field, element, operation, prompt and
// help in turn, Esc stepping back; Esc on the field puts the position back
// as it was.
bool RangeList::enter(int position) {
  // A copy, since the steps write straight into ranges_[position] and Abandon needs the old values
  // to put back.
  const Range entry = ranges_[position];
  // Settled once from the position as it was, so it stays true when the operator steps back and
  // picks another field or operation. The defaults are then made anew: a prompt "From Amount" set
  // for RNG becomes "Maximum Amount" after a change to MAX.
  const bool is_new = entry.field.empty();
  Chosen c;
  Step step = Step::Name;
  for (;;) {
    switch (step) {
      case Step::Name:
        step = name_step(position, entry, c);
        break;
      case Step::Element:
        step = element_step(position, c);
        break;
      case Step::Operation:
        step = operation_step(position, c, is_new);
        break;
      case Step::Prompt:
        step = prompt_step(position, c, is_new);
        break;
      case Step::Help:
        step = help_step(position);
        break;
      case Step::Done:
        return true;
      case Step::Abandon:
        ranges_[position] = entry;
        show(position);
        return false;
    }
  }
}

RangeList::Step RangeList::name_step(int position, const Range& entry, Chosen& c) {
  Range& r = ranges_[position];
  const list::FieldNameAnswer answer =
      list::ask_field_name(p_, row(position), kNameCol, r.field, entry.field, kNameHelp);
  if (answer.reply == list::NameReply::Escaped) return Step::Abandon;
  if (answer.reply == list::NameReply::ListLeft) {
    // Leaving the field list without a name puts back the field the position had on entry and asks
    // again.
    r.field = entry.field;
    return Step::Name;
  }
  const std::string& name = answer.name;
  r.field = name;
  // Starts from nothing, so no property of a field chosen before a step back is left in the new
  // choice.
  c = Chosen{};
  // The system's own fields come first; the pseudo field is tried when the system has no field of
  // that name.
  if (list::find_field(p_, name, c.field)) return Step::Element;
  if (name == kRecordField) {
    // The record number: not an array, not logical, not text.
    c.field.name = name;
    c.field.description = kRecordDescription;
    c.field.type = "NU";
    c.field.array = 'N';
    c.field.suffix = '#';
    return Step::Element;
  }
  framework::show_message(p_, "", kNotDefined);
  return Step::Name;
}

RangeList::Step RangeList::element_step(int position, const Chosen& c) {
  Range& r = ranges_[position];
  // A field whose element is already settled takes it without a question and goes straight on,
  // which is why later steps must not send Esc back here for such a field.
  if (std::optional<int> fixed = list::fixed_element(c.field)) {
    r.element = *fixed;
  } else {
    std::optional<int> element = list::ask_element(p_, c.field.elements);
    // Esc returns to the name and leaves the element as it was.
    if (!element) return Step::Name;
    r.element = *element;
  }
  list::show_field_name(p_, row(position), kNameCol, r.field, r.element);
  return Step::Operation;
}

RangeList::Step RangeList::operation_step(int position, const Chosen& c, bool is_new) {
  Range& r = ranges_[position];
  const int at = row(position);
  // A logical field allows matching alone, so the operation is set and shown without asking.
  if (c.logical()) {
    r.operation = "MAT";
    framework::display_field(p_, at, kOperationCol, framework::kFieldCapsDigits, kOperationWidth,
                             r.operation);
  } else {
    p_.editor.help1 = kOperationHelp;
    const framework::FieldResult res = framework::edit_field(
        p_, at, kOperationCol, framework::kFieldCapsDigits, kOperationWidth, r.operation);
    // Esc goes back to the last step that asked something. Returning to an element step without a
    // question would lead forward to this one at once, and the operator could not get back to the
    // name.
    if (res.escaped) return c.asks_element() ? Step::Element : Step::Name;
    if (!operation_rule(res.text)) {
      framework::show_message(p_, "", kUnknownOperation);
      return Step::Operation;
    }
    if (res.text == "QTN" && r.field == kRecordField) {
      framework::show_message(p_, "", kNoRecordQuestion);
      return Step::Operation;
    }
    // Stored after both checks, so a refused answer leaves the earlier operation in place for the
    // next try.
    r.operation = res.text;
  }
  // A position that already held a field keeps its own prompt, even when its operation is changed.
  if (is_new) {
    default_prompt(r, c);
    framework::display_field(p_, at, kPromptCol, framework::kFieldText, kPromptWidth, r.prompt);
  }
  return Step::Prompt;
}

void RangeList::default_prompt(Range& r, const Chosen& c) {
  const OperationRule* rule = operation_rule(r.operation);
  if (!rule) return;
  const std::string& d = c.field.description;
  // With the description "Amount", RNG gives "From Amount" and MAT gives "Amount". For QTN a text
  // field gives "Print blank Amount" and others "Print zero Amount". The cut to 37 leaves 25
  // characters of the description after "Print blank ".
  if (rule->lead) r.prompt = cut(rule->lead + d, kPromptWidth);
  else r.prompt = cut((c.text_class() ? kBlankQuestion : kZeroQuestion) + d, kPromptWidth);
}

RangeList::Step RangeList::prompt_step(int position, const Chosen& c, bool is_new) {
  Range& r = ranges_[position];
  const int at = row(position);
  p_.editor.help1 = kPromptHelp;
  const framework::FieldResult res =
      framework::edit_field(p_, at, kPromptCol, framework::kFieldText, kPromptWidth, r.prompt);
  if (res.escaped) {
    // The operation step of a logical field asks nothing and would come straight back here, so Esc
    // passes over it to the element or the name.
    if (!c.logical()) return Step::Operation;
    return c.asks_element() ? Step::Element : Step::Name;
  }
  r.prompt = res.text;
  // The help gets a default under the same rule as the prompt, for new positions alone. RNG, MIN
  // and MAX set none and leave the help as it stands.
  if (is_new) {
    if (c.text_class() && r.operation == "MAT") r.help = c.logical() ? kLogicalHelp : kWildCardHelp;
    else if (r.operation == "QTN") r.help = kQuestionHelp;
    framework::display_field(p_, at + 1, kHelpCol, framework::kFieldText, kHelpWidth, r.help);
  }
  return Step::Help;
}

RangeList::Step RangeList::help_step(int position) {
  Range& r = ranges_[position];
  p_.editor.help1 = kHelpHelp;
  const framework::FieldResult res =
      framework::edit_field(p_, row(position) + 1, kHelpCol, framework::kFieldText, kHelpWidth, r.help);
  // Esc goes back to the prompt without taking over what was typed here.
  if (res.escaped) return Step::Prompt;
  // An empty help is accepted; save_ranges then stores no "L1" entry for the position.
  r.help = res.text;
  return Step::Done;
}

}  // namespace

Leave ranges(Stage& s) {
  const int kind = s.primary_kind;
  const bool has_step = kind == kKindKeyed || kind == kKindRelative || kind == kKindSequential;
  // For the remaining kinds of primary database, an Esc still standing in the editor is passed on
  // as a step back.
  if (!has_step && s.p.editor.escaped) return Leave::Back;
  // Ranges go with key paths: only a keyed primary database has sequences.
  std::vector<int> sequences;
  // The numbers of the key paths are kept, not renumbered: descriptions at 1, 2 and 5 give the
  // sequences 1, 2 and 5. For other kinds the list stays empty.
  if (kind == kKindKeyed)
    for (int n = 1; n <= kKeyPaths; ++n)
      if (!s.key_paths[n].empty()) sequences.push_back(n);
  // Each call makes a new RangeList, so no working copy or loaded key passes from one sequence to
  // another.
  const bool left_with_return = list::edit_sequences(
      sequences, [&](int sequence) { return RangeList(s, sequence).run(s.key_paths[sequence]); });
  return left_with_return ? Leave::Forward : Leave::Back;
}

}  // namespace progdef
