// Repeat field, which places copies of the field at the cursor across the
// line or down the layout, each with a field record of its own, and Repeat
// character, which writes one character over a run of cells.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/basic_str.h"
#include "framework/field_editor.h"
#include "painter/editor.h"
#include "painter/line_commands.h"
#include "painter/report_files.h"

namespace painter {

namespace {

using namespace line_commands;

constexpr int kFirstRow = 22, kSecondRow = 23;
constexpr int kGapTextColumn = 42;    // after the direction reply
constexpr int kLargestElement = 255;  // an element number is one byte

// The top left cell of one copy, in the 1-based lines and columns of the layout.
struct Copy {
  int line, column;
};

// What the repeat field prompts gathered.
struct Repeat {
  std::string direction;  // "A" or "D"
  // increment stays 0 for a field that is no array element: its prompt is skipped, and nothing
  // reads it when the element is 0.
  int gap = 0, count = 1, increment = 0;
  bool down() const { return direction == "D"; }
};

// `value` is the earlier reply, offered again when Escape at the gap prompt leads back here. Both
// rows are cleared because the gap and count prompts may still stand on them.
std::optional<std::string> ask_direction(Editor& e, const std::string& value) {
  while (true) {
    clear_prompt_rows(e, kFirstRow, kSecondRow);
    show_prompt(e, kFirstRow, 1, "COMMAND: Repeat field, Across or Down");
    e.p.editor.help1 = "Enter A for across or D for down. " + cancel_key(e) + " will cancel command";
    e.p.editor.help2.clear();
    framework::FieldResult reply = framework::edit_field(e.p, kFirstRow, 40, framework::kFieldCaps, 1, value);
    if (reply.escaped) return std::nullopt;
    if (reply.text == "A" || reply.text == "D") return reply.text;
    refuse(e, "ERROR: Reply must be A or D");
  }
}

// Direction, gap, count and (for an array element) the increment; Escape
// at a later prompt goes back one. False when Escape at the direction ends
// the command.
bool ask_repeat(Editor& e, const FieldRecord& f, Repeat& out) {
  // A small state machine: an accepted reply is stored in `out` and moves the step on, Escape
  // moves it back, and a refused reply leaves it alone so that the same prompt is asked again.
  // Stored replies serve as the defaults when a step is revisited.
  enum Step { kDirection, kGap, kCount, kIncrement, kDone };
  Step step = kDirection;
  while (step != kDone) {
    if (step == kDirection) {
      auto reply = ask_direction(e, out.direction);
      if (!reply) return false;
      out.direction = *reply;
      step = kGap;
    } else if (step == kGap) {
      // Only row 23 is cleared, since the direction reply must stay visible on row 22 to the left
      // of this question.
      clear_prompt_rows(e, kSecondRow, kSecondRow);
      const std::string word = out.down() ? "lines" : "spaces";
      const std::string text = "Number of " + word + "  ";
      show_prompt(e, kFirstRow, kGapTextColumn, text);
      // The input column follows the wording: "lines" puts it at 42 + 17 = 59, "spaces" at 60.
      auto reply = ask_count(e, kFirstRow, kGapTextColumn + static_cast<int>(text.size()), out.gap,
                             "Enter the number of " + word + " to be left between each field");
      if (!reply) {
        step = kDirection;
      } else if (*reply < 0) {
        refuse(e, "Number cannot be negative");
      } else {
        out.gap = *reply;
        step = kCount;
      }
    } else if (step == kCount) {
      clear_prompt_rows(e, kSecondRow, kSecondRow);
      show_prompt(e, kSecondRow, 1, "         Repeat how many times");
      auto reply = ask_count(e, kSecondRow, 33, out.count, "");
      if (!reply) {
        step = kGap;
      } else if (*reply < 1) {
        refuse(e, "ERROR: Must be at least once");
      } else if (*reply + e.report.field_count > kMaxFields) {
        refuse(e, "Repeat function will exceed the maximum no. of fields allowed");
      } else {
        out.count = *reply;
        step = f.element > 0 ? kIncrement : kDone;
      }
    } else {
      // Shares row 23 with the count reply, so nothing is cleared first; going back to the count
      // step wipes both.
      show_prompt(e, kSecondRow, 40, "Increment array no. by");
      auto reply = ask_count(e, kSecondRow, 63, std::max(out.increment, 1), "");
      if (!reply) {
        step = kCount;
      } else if (*reply < 1) {
        refuse(e, "ERROR: Must be at least 1");
      } else {
        out.increment = *reply;
        step = kDone;
      }
    }
  }
  return true;
}

// The array checks against the system's declaration of the field; false
// (after the message) when the copies would leave the array.
bool elements_allow(Editor& e, const FieldRecord& f, const Repeat& rp) {
  if (f.element <= 0) return true;
  // The element of the last copy: element 3 with increment 2 and count 4 gives 5, 7, 9 and 11, so
  // 11 is checked.
  int last_element = f.element + rp.increment * rp.count;
  // The declared size can be checked only when the field names a file and the report has a system.
  // A field the system does not declare falls through to the one-byte limit below.
  if (!f.file.empty() && !e.report.system.empty()) {
    SystemField declared;
    bool ended_on_other = false;
    if (find_system_field(e.p, f.name, f.file, declared, ended_on_other)) {
      if (declared.elements == 0) {
        refuse(e, "Field is not declared as an array");
        return false;
      }
      if (last_element > declared.elements) {
        refuse(e, "Repeat will exceed the no. of elements declared");
        return false;
      }
    }
  }
  if (last_element > kLargestElement) {
    refuse(e, "Repeat will exceed the no. of elements declared");
    return false;
  }
  return true;
}

// Where the copies go; empty (after the message) when one would leave the
// layout or cover a field character.
std::vector<Copy> place_copies(Editor& e, int line, int column, const FieldRecord& f, const Repeat& rp) {
  // Nothing is changed while the places are worked out, so a refusal at the last copy leaves the
  // layout as it was, with no partial repeat.
  const Report& r = e.report;
  std::vector<Copy> copies;
  for (int j = 1; j <= rp.count; ++j) {
    Copy c = rp.down() ? Copy{line + j * (rp.gap + 1), column}
                       : Copy{line, column + j * (f.layout_width + rp.gap)};
    if (rp.down() && c.line > kLayoutLines) {
      refuse(e, "Repeat function will exceed 100 lines");
      return {};
    }
    // The last cell of the copy must lie within the line: at width 80, a copy 8 wide may start at
    // column 73 but not at 74.
    if (!rp.down() && c.column + f.layout_width - 1 > r.width) {
      refuse(e, "Repeat function will exceed line width");
      return {};
    }
    // Must follow the two bounds checks, which keep the cells read here inside the layout.
    // Ordinary text does not stop a copy, only field characters do. Copies need no check against
    // each other, as a gap of at least 0 keeps them apart.
    for (int col = c.column; col < c.column + f.layout_width; ++col)
      if (e.is_field_char(r.cell(c.line, col))) {
        refuse(e, "Repeat function will overwrite existing information");
        return {};
      }
    copies.push_back(c);
  }
  return copies;
}

// Each copy gets a field record of its own, because drop_placement frees the record along with the
// placement; a shared record would be lost to the remaining copies.
void make_copies(Editor& e, const FieldRecord& f, const Repeat& rp, const std::vector<Copy>& copies) {
  Report& r = e.report;
  FieldRecord copy = f;
  copy.in_use = true;
  for (const Copy& c : copies) {
    int slot = r.first_empty_placement();
    if (slot == 0) break;  // the count check keeps this from happening
    // `copy` carries over from one pass to the next, so the increment adds up: 5, then 7, then 9
    // from element 3 by 2.
    if (copy.element > 0) copy.element += rp.increment;
    ++r.field_count;
    ++r.sequence;
    copy.sequence = r.sequence;
    int record = allocate_field_record(e.p);
    write_field_record(e.p, record, copy);
    r.placements[slot] = Placement{c.line, c.column, record};
    paint_field_picture(e, c.line, c.column, copy);
    // Copies placed downwards can land below the last line, and the line commands ignore whatever
    // lies beyond it.
    r.last_line = std::max(r.last_line, c.line);
  }
}

}  // namespace

void repeat_field(Editor& e) {
  int k = e.report.placement_at(e.line, e.column);
  if (k == 0) {
    e.p.machine.sound.beep();
    return;
  }
  const FieldRecord f = read_field_record(e.p, e.report.placements[k].record);
  if (f.type == "MO") {
    refuse(e, "Memo fields cannot be repeated");
    return;
  }
  Repeat rp;
  bool asked = ask_repeat(e, f, rp);
  // The prompts are painted over whether or not they were completed, before a check can show its
  // message.
  e.repaint_rows(kFirstRow, kSecondRow);
  if (!asked || !elements_allow(e, f, rp)) return;
  std::vector<Copy> copies = place_copies(e, e.line, e.column, f, rp);
  if (!copies.empty()) make_copies(e, f, rp, copies);
  e.repaint();
}

void repeat_character(Editor& e) {
  Report& r = e.report;
  // The cells from the cursor to the line end, cursor included: column 71 of 80 gives 10. It is
  // also the first default, so accepting it fills the rest of the line.
  const int limit = r.width - e.column + 1;
  std::string character;
  int count = limit;
  bool asking_character = true;
  while (true) {
    if (asking_character) {
      clear_prompt_rows(e, kSecondRow, kSecondRow);
      show_prompt(e, kSecondRow, 1, "COMMAND: Repeat character: ");
      e.p.editor.help1 = "Enter the character you wish to be repeated";
      e.p.editor.help2.clear();
      framework::FieldResult reply =
          framework::edit_field(e.p, kSecondRow, 29, framework::kFieldText, 1, character);
      if (reply.escaped) {
        e.repaint_rows(kSecondRow, kSecondRow);
        return;
      }
      if (reply.text.empty()) {
        refuse(e, "ERROR - A character must be entered");
        continue;
      }
      character = reply.text.substr(0, 1);
      asking_character = false;
    } else {
      show_prompt(e, kSecondRow, 28, "       for how many columns?");
      auto reply = ask_count(
          e, kSecondRow, 57, count,
          "Enter the number of times the character is to be repeated, 1 to" + framework::basic_str(limit));
      if (!reply) {
        asking_character = true;
        continue;
      }
      if (*reply < 1 || *reply > limit) {
        refuse(e, "ERROR - Must be in the range 1 to" + framework::basic_str(limit));
        continue;
      }
      count = *reply;
      break;
    }
  }
  e.repaint_rows(kSecondRow, kSecondRow);
  // A run over field cells, or of a field character itself, would leave
  // field cells that no placement owns.
  const std::string cells = r.lines[e.line].substr(e.column - 1, count);
  bool covers_field = std::any_of(cells.begin(), cells.end(), [&](char c) { return e.is_field_char(c); });
  if (covers_field || e.is_field_char(character[0])) {
    refuse(e, "ERROR - Function will overwrite a field definition. Command ignored");
    return;
  }
  // Replaces as many cells as it writes, so the line keeps its full width, which cell access and
  // the band commands rely on.
  r.lines[e.line].replace(e.column - 1, count, count, character[0]);
  // A run of blanks adds no text, so it does not raise the last line.
  if (character[0] != ' ') r.last_line = std::max(r.last_line, e.line);
  e.repaint_line(e.line);
}

}  // namespace painter
