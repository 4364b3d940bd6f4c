// The field definition dialog as a walk over its prompts: one field's values,
// the placement entry it fills, and the prompts asked on the way so that
// Escape goes back to the one asked before. The form on rows 18-23 is drawn
// by field_dialog_form.cpp, the name prompt and its questions are in
// field_dialog_name.cpp, the detail prompts in field_dialog_steps.cpp, the
// entry points (define, cancel, picture) in field_dialog.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "painter/editor.h"
#include "painter/report.h"
#include "painter/report_files.h"

namespace painter::field_dialog {

enum class Step {
  Name,
  Description,
  Type,
  Width,
  Decimals,
  Fit,
  Depth,
  RightJustify,
  Fill,
  Array,
  Elements,  // number of elements of an array new to the system
  AddToSystem,
  Element,  // element of an array field from the system
  IndexName,
  TotalElementOfReportTotal,  // REPTOT's own element
  Total,
  TotalElement,
  Place,
  Abandon,  // Escape at the name prompt
};

class Dialog {
 public:
  explicit Dialog(Editor& e);
  // Commands F from step 2 on: the cell under the cursor has been checked.
  void run();

 private:
  // Setting up and ending.
  bool start();    // false when no field may be defined here
  void abandon();  // Escape at the name prompt
  void place();
  Step step(Step s);  // runs one step, returns the next

  // The name prompt and what follows it (field_dialog_steps.cpp).
  Step name_prompt();
  Step take_name(const std::string& name, const std::string& file);
  Step new_name_question(const std::string& name, const std::string& file);
  Step found_question();
  Step next_field(bool ended_on_other);
  Step list_fields(const std::string& from, const std::string& file);
  void take_system_field(const SystemField& sf);
  void start_report_total();
  bool array_clash(const std::string& name);
  bool clashes_with_array(const std::string& name);

  // The detail prompts.
  Step description();
  Step type();
  Step width();
  Step decimals();
  Step fit();
  Step depth();
  Step right_justify();
  Step fill();
  Step array();
  Step elements();
  Step add_to_system();
  Step take_field_defined_meanwhile(const std::string& name);
  Step element();
  Step index_name();
  Step report_total_element();
  Step total();
  Step total_element();

  // Walking back and on.
  Step asked(Step s, Step next) {
    asked_.push_back(s);
    return next;
  }
  Step back();
  Step back_to(Step s);
  bool fits_line(int layout_width) const;
  bool overlaps(int layout_width) const;
  void refuse(const std::string& text);

  // The form (field_dialog_form.cpp).
  void draw_form();
  void show_values();
  void show_type_label();
  void show_width();
  void show_decimals();
  void show_element();
  void show_at(int row, int col, int type, int width, const std::string& value);
  void clear_cells(int row, int col, int count);
  std::optional<int> ask_number(int row, int col, int width, int value, const std::string& help);
  std::optional<std::string> ask_text(int row, int col, int type, int width, const std::string& value,
                                      const std::string& help);
  std::optional<char> ask_yes_no(int row, int col, char value, const std::string& help);
  int element_width() const;

  Editor& e_;
  framework::Program& p_;
  Report& r_;
  FieldRecord f_;  // the values being defined
  int entry_ = 0;  // placement entry being filled
  bool amending_ = false;
  int record_ = 0;     // the amended field's record
  FieldRecord saved_;  // the amended field's record as read
  Placement saved_entry_;
  int elements_ = 0;  // the system's number of elements, or of a new array
  bool new_to_system_ = false;
  bool report_total_ = false, total_description_ = false;
  bool array_clash_ = false;
  std::vector<Step> asked_;  // prompts asked on this path since the name prompt
};

}  // namespace painter::field_dialog
