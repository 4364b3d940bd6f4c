// The field dialog's form in the box of rows 18-23: its labels, the values
// shown at their entry positions, and the prompt helpers that ask one entry
// with its help line.
#include "painter/field_dialog_steps.h"

#include <cmath>

#include "framework/field_editor.h"
#include "framework/messages.h"
#include "painter/field_dialog_rules.h"

namespace painter::field_dialog {

namespace {

using framework::kFieldCaps;
using framework::kFieldCapsDigits;
using framework::kFieldNumber;
using framework::kFieldText;

constexpr int kFormTop = 18, kFormBottom = 23, kLabelColumn = 4;
constexpr int kTypeLabelRow = 20, kTypeLabelColumn = 27;
constexpr int kWidestWidthEntry = 4, kWidestElementEntry = 4;

}  // namespace

void Dialog::draw_form() {
  framework::Screen& s = p_.screen;
  s.COLNORMAL();
  s.SCROLLWIN(kFormTop, 1, kFormBottom, 80, 0, 1);
  s.SCROLLWIN(24, 1, 25, 80, 0, 1);
  framework::free_message_rows(p_.messages);
  s.DRAWBOX(kFormTop, 1, kFormBottom, 80);
  const char* labels[] = {text::kFormRow19, text::kFormRow20, text::kFormRow21, text::kFormRow22};
  for (int i = 0; i < 4; ++i) {
    s.locate(19 + i, kLabelColumn);
    s.PRT(labels[i]);
  }
}

void Dialog::show_at(int row, int col, int type, int width, const std::string& value) {
  framework::display_field(p_, row, col, type, width, value);
}

// Blanks `count` cells from row/col (a bracket left by a wider entry).
void Dialog::clear_cells(int row, int col, int count) {
  p_.screen.COLNORMAL();
  p_.screen.locate(row, col);
  p_.screen.PRT(std::string(count, ' '));
}

void Dialog::show_type_label() {
  p_.screen.COLNORMAL();
  p_.screen.locate(kTypeLabelRow, kTypeLabelColumn);
  p_.screen.PRT(f_.type == "MO" ? text::kDepthLabel : text::kDecimalsLabel);
}

void Dialog::show_width() {
  clear_cells(20, 21, kWidestWidthEntry + 2);
  show_at(20, 22, kFieldNumber, f_.type == "NU" ? 3 : 4, std::to_string(f_.width));
}

// Decimals for NU, depth for MO, nothing for the other types.
void Dialog::show_decimals() {
  clear_cells(20, 36, 5);
  if (f_.type == "NU" || f_.type == "MO") show_at(20, 37, kFieldNumber, 3, std::to_string(f_.decimals));
}

int Dialog::element_width() const { return report_total_ ? 3 : element_digits(f_.name, f_.type) + 1; }

// The element number, or the number of elements of an array new to the system.
void Dialog::show_element() {
  clear_cells(21, 26, kWidestElementEntry + 2);
  show_at(21, 27, kFieldNumber, element_width(), std::to_string(new_to_system_ ? elements_ : f_.element));
}

void Dialog::show_values() {
  p_.editor.decimals = 0;
  show_at(19, 11, kFieldCapsDigits, 10, f_.name);
  show_at(19, 29, kFieldCapsDigits, 10, f_.file);
  show_at(19, 54, kFieldText, 25, f_.description);
  show_at(20, 10, kFieldCaps, 2, f_.type);
  show_width();
  show_type_label();
  show_decimals();
  show_at(20, 57, kFieldCaps, 1, f_.type == "NU" ? "Y" : std::string(1, f_.right_justify));
  show_at(20, 77, kFieldText, 1, std::string(1, f_.fill));
  show_at(21, 11, kFieldCaps, 1, std::string(1, f_.array));
  show_element();
  show_at(21, 51, kFieldCaps, 10, f_.index_name);
  show_at(22, 21, kFieldCaps, 1, std::string(1, f_.total));
  show_at(22, 55, kFieldNumber, 3, std::to_string(f_.total_element));
}

std::optional<int> Dialog::ask_number(int row, int col, int width, int value, const std::string& help) {
  p_.editor.help1 = help;
  p_.editor.decimals = 0;
  framework::FieldResult r = framework::edit_field(p_, row, col, kFieldNumber, width, std::to_string(value));
  if (r.escaped) return std::nullopt;
  return static_cast<int>(std::lround(r.number));
}

std::optional<std::string> Dialog::ask_text(int row, int col, int type, int width, const std::string& value,
                                            const std::string& help) {
  p_.editor.help1 = help;
  framework::FieldResult r = framework::edit_field(p_, row, col, type, width, value);
  if (r.escaped) return std::nullopt;
  return r.text;
}

// A Y/N entry, asked again after "Reply must be Yes or No".
std::optional<char> Dialog::ask_yes_no(int row, int col, char value, const std::string& help) {
  for (;;) {
    std::optional<std::string> reply = ask_text(row, col, kFieldCaps, 1, std::string(1, value), help);
    if (!reply) return std::nullopt;
    if (*reply == "Y" || *reply == "N") return (*reply)[0];
    refuse(text::kYesOrNo);
  }
}

}  // namespace painter::field_dialog
