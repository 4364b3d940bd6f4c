// The field editor's three operations. An edit is a small state machine over
// the buffer, the cursor position in the value and the window offset; keys
// are matched against the key table items by role. In overwrite mode a typed
// character is printed alone; everything else redraws the one field row.
#include "framework/field_editor.h"
#include "framework/frame.h"

#include <algorithm>

#include "framework/basic_number.h"
#include "framework/dates.h"
#include "framework/numeric_input.h"
#include "framework/program.h"
#include "framework/questions.h"

namespace framework {

namespace {

// Carries out one field request: a key loop for an edit, a single redraw for display and clear.
// The Edit object works on its own buffer; handle either types a key or passes it to special for
// its role, and normalize then brings cursor and window back into range before the row is drawn.
// Results go back in FieldResult, while the switches and indications in p.editor are shared with
// the callers and outlive the edit. Help texts must be set before the call, because the edit
// empties them when it ends.
constexpr int kDateEditWidth = 8;
constexpr int kDateShownWidth = 10;

// Dates share the digits item because they are edited as bare digits. The default serves plain
// text, kFieldCaps and any unknown type.
int allowed_item(int type) {
  switch (type) {
    case kFieldDigits:
    case kFieldDate:
      return kType2Chars;
    case kFieldLetters:
      return kType3Chars;
    case kFieldNumber:
      return kType4Chars;
    case kFieldCapsDigits:
      return kType6Chars;
    default:
      return kType1Chars;
  }
}

// The display character of a key table item (brackets, fill); blank if empty.
char display_char(const Program& p, int item) {
  const std::string& s = p.keys.item(item);
  return s.empty() ? ' ' : s[0];
}

// Pads to the full width, so writing it replaces whatever stood in the row. An odd blank goes to
// the right: 5 characters in 80 columns get 37 before and 38 after.
std::string centred(const std::string& text, int width) {
  std::string t = text.substr(0, width);
  int left = (width - static_cast<int>(t.size())) / 2;
  return std::string(left, ' ') + t + std::string(width - t.size() - left, ' ');
}

// Writes a field row; what falls left of column 1 or right of column 80 (a
// bracket) is not shown.
void write_at(Program& p, int row, int col, std::string text) {
  // A field in column 1 has its left bracket at column 0: one character is dropped and writing
  // starts at column 1. On the right, 4 characters at column 79 are cut to 2.
  if (col < 1) {
    text.erase(0, std::min<std::size_t>(text.size(), 1 - col));
    col = 1;
  }
  if (col + static_cast<int>(text.size()) - 1 > 80) text.resize(std::max(0, 81 - col));
  p.screen.locate(row, col);
  p.screen.PRT(text);
}

bool sign_before(const Program& p) { return p.keys.negative_sign == "B"; }

// Insert mode shows a tall cursor and overwrite mode an underline; the last scan line is 12 on a
// mono adapter and 7 on a colour one.
void set_cursor_shape(Program& p, bool insert) {
  bool mono = p.screen.ISCOLOUR() == 0;
  if (insert) p.screen.cursor_shape(1, mono ? 12 : 7);
  else p.screen.cursor_shape(mono ? 11 : 6, mono ? 12 : 7);
}

// The text a display shows between the brackets, and how wide it is.
std::string display_text(const Program& p, int type, int width, const std::string& value) {
  char fill = display_char(p, kFillChar);
  switch (type) {
    case kFieldDate: {
      // The value is a day number in text form. Day 0 has no display form and becomes ten blanks,
      // so the field keeps its size; the requested width is not used for dates.
      long n = static_cast<long>(basic_val(value));
      std::string t = date_display_form(n, p.keys.date_order);
      return t.empty() ? std::string(kDateShownWidth, ' ') : t;
    }
    case kFieldNumber: {
      std::string t = format_numeric(basic_val(value), width, p.editor.decimals, sign_before(p));
      return t.substr(0, width);
    }
    default: {
      std::string t = value.substr(0, width);
      return t + std::string(width - t.size(), fill);
    }
  }
}

// `col` is the first character of the value, so the brackets take one column on each side of the
// field.
void draw_bracketed(Program& p, int row, int col, const std::string& inside) {
  write_at(p, row, col - 1,
           std::string(1, display_char(p, kLeftBracket)) + inside + display_char(p, kRightBracket));
}

void clear_message_rows(Program& p) {
  int attribute = p.screen.attribute;
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(24, 1, 25, 80, 0, 1);
  p.screen.attribute = attribute;
}

// Holds the state of one edit. The request is kept by reference and must outlive the object, as it
// does in field_input.
class Edit {
 public:
  Edit(Program& p, const FieldRequest& rq) : p_(p), rq_(rq), ed_(p.editor) {
    type_ = rq.type;
    // A date ignores the requested width and length and is edited as 8 digits. For other types a
    // maximum length of 0 means the width, so the value does not scroll.
    width_ = type_ == kFieldDate ? kDateEditWidth : rq.width;
    max_ = type_ == kFieldDate ? kDateEditWidth : (rq.max_length > 0 ? rq.max_length : rq.width);
  }

  FieldResult run();

 private:
  Program& p_;
  const FieldRequest& rq_;
  FieldEditorState& ed_;
  int type_, width_, max_;
  std::string buf_;
  int pos_ = 1;  // cursor position in the value, from 1; at most max_ + 1
  int off_ = 1;  // first visible character, from 1
  bool insert_ = false;
  bool edited_ = false;

  // Only an item of exactly one character can match, so an empty item switches its role off. Items
  // that list several characters are tested with listed().
  bool is(char k, int item) const {
    const std::string& s = p_.keys.item(item);
    return s.size() == 1 && s[0] == k;
  }
  bool is(char k, int a, int b) const { return is(k, a) || is(k, b); }
  bool listed(char k, int item) const { return p_.keys.item(item).find(k) != std::string::npos; }
  void beep() { p_.machine.sound.beep(); }

  void show_help();
  void start();
  void normalize();
  void draw();
  // The cursor may stand one place past the value; for a field ending in column 80 that would be
  // column 81, so it is held at 80.
  void place_cursor() { p_.screen.locate(rq_.row, std::min(80, rq_.col + pos_ - off_)); }
  bool type_char(char c);
  void erase_last();
  enum class Step { Continue, Done };
  Step special(char k, FieldResult& out);
  Step handle(const std::string& key, FieldResult& out, bool& redraw);
  bool accept(FieldResult& out);
  void leave_with_entry(FieldResult& out);
};

void Edit::show_help() {
  wait_message_rule(p_, !ed_.help1.empty(), !ed_.help2.empty());
  p_.messages.row24_busy = p_.messages.row25_busy = false;
  int attribute = p_.screen.attribute;
  p_.screen.COLNORMAL();
  if (!ed_.help1.empty()) write_at(p_, 24, 1, centred(ed_.help1, 80));
  if (!ed_.help2.empty()) write_at(p_, 25, 1, centred(ed_.help2, 80));
  p_.screen.attribute = attribute;
}

// Also serves the restore key: the entry value is loaded again and edited_ is cleared, so the next
// typed character replaces the whole value once more.
void Edit::start() {
  ed_.escaped = ed_.form_exit = ed_.exited = ed_.list_asked = false;
  pos_ = off_ = 1;
  insert_ = edited_ = false;
  set_cursor_shape(p_, false);
  std::string value = rq_.value;
  if (type_ == kFieldDate) {
    value = date_edit_form(static_cast<long>(basic_val(value)), p_.keys.date_order);
  } else if (type_ == kFieldNumber && !value.empty() && value[0] == ' ') {
    // Drops the blank that stands in the sign position of a positive number, so " 123" is edited
    // as "123" with the cursor on the 1.
    value.erase(0, 1);
  }
  buf_ = value.substr(0, max_);
  if (ed_.clock_row > 0) {
    int attribute = p_.screen.attribute;
    p_.screen.COLNORMAL();
    write_at(p_, ed_.clock_row, ed_.clock_col, time_text(p_.machine.clock.time_of_day()));
    p_.screen.attribute = attribute;
  }
}

// Keeps the cursor in the window: past the last column the window follows it
// while it is within the maximum length; beyond it the cursor may stand on
// the right bracket.
void Edit::normalize() {
  // With width 10 and maximum 20, position 11 moves the window to start at 2. Position 21 needs
  // only a start of 11: characters 11 to 20 show and the cursor stands on the right bracket.
  pos_ = std::clamp(pos_, 1, std::min(max_ + 1, static_cast<int>(buf_.size()) + 1));
  if (pos_ <= max_) {
    if (pos_ - off_ + 1 > width_) off_ = pos_ - width_ + 1;
  } else if (pos_ - off_ > width_) {
    off_ = pos_ - width_;
  }
  if (pos_ < off_) off_ = pos_;
}

void Edit::draw() {
  std::string visible = off_ - 1 < static_cast<int>(buf_.size()) ? buf_.substr(off_ - 1, width_) : "";
  std::string inside = visible + std::string(width_ - visible.size(), display_char(p_, kFillChar));
  draw_bracketed(p_, rq_.row, rq_.col, inside);
  // The display form is two columns wider than the edit form, so its last digit and right bracket
  // would otherwise remain beside the field.
  if (type_ == kFieldDate) write_at(p_, rq_.row, rq_.col + width_ + 1, "  ");
  place_cursor();
}

// Types an allowed character at the cursor. Returns false when the field
// needs no redraw because only the character was printed.
bool Edit::type_char(char c) {
  int before_off = off_;
  bool redraw = insert_;
  if (insert_) {
    // A full buffer loses its last character to make room: with maximum 5, inserting X at position
    // 2 of "ABCDE" gives "AXBCD". The caller ensures pos_ <= max_, which keeps the insertion point
    // valid.
    if (static_cast<int>(buf_.size()) >= max_) {
      beep();
      buf_.pop_back();
    }
    buf_.insert(buf_.begin() + (pos_ - 1), c);
  } else if (pos_ - 1 < static_cast<int>(buf_.size())) {
    buf_[pos_ - 1] = c;
  } else {
    buf_.push_back(c);
  }
  int typed_at = pos_;
  ++pos_;
  // First-key rule: typing before any movement or editing replaces the value.
  if (pos_ == 2 && !edited_ && buf_.size() > 1) {
    buf_.resize(1);
    redraw = true;
  }
  normalize();
  if (redraw || off_ != before_off) return true;
  write_at(p_, rq_.row, rq_.col + typed_at - off_, std::string(1, c));
  place_cursor();
  return false;
}

void Edit::erase_last() {
  if (!buf_.empty()) buf_.pop_back();
  pos_ = static_cast<int>(buf_.size()) + 1;
  edited_ = true;
}

// Discards the buffer and hands back the entry value unchecked, redrawn with brackets in its
// display form.
void Edit::leave_with_entry(FieldResult& out) {
  out.text = rq_.value;
  out.number = (type_ == kFieldNumber || type_ == kFieldDate) ? basic_val(rq_.value) : 0;
  draw_bracketed(p_, rq_.row, rq_.col, display_text(p_, type_, rq_.width, rq_.value));
}

// Returns false when a check refuses the entry; the buffer is untouched, so the user can correct
// it. On success the brackets are overwritten with blanks and the message rows cleared.
bool Edit::accept(FieldResult& out) {
  std::string shown;
  out.text = buf_;
  int shown_width = rq_.width;
  if (type_ == kFieldNumber) {
    NumericCheck check = check_numeric(buf_, rq_.width, ed_.decimals, sign_before(p_));
    if (!check.ok) {
      show_message(p_, check.message, numeric_hint(rq_.width, ed_.decimals), true);
      return false;
    }
    out.number = check.value;
    shown = format_numeric(check.value, rq_.width, ed_.decimals, sign_before(p_));
  } else if (type_ == kFieldDate) {
    DateCheck check = check_date(buf_, p_.keys.date_order);
    if (check.limited) beep();
    if (!check.ok) {
      show_message(p_, "", check.message, true);
      return false;
    }
    out.text = shown = check.text;
    out.number = static_cast<double>(check.day_number);
    shown_width = kDateShownWidth;
  } else {
    const std::string& rj = ed_.right_justify;
    bool justified =
        type_ == kFieldText || type_ == kFieldDigits || type_ == kFieldLetters || type_ == kFieldCapsDigits;
    // With right_justify "1*" and width 5, "AB" becomes "***AB"; "1" alone pads with blanks. The
    // padding becomes part of the returned text.
    if (justified && !rj.empty() && rj[0] == '1' && static_cast<int>(out.text.size()) < rq_.width) {
      char fill = rj.size() > 1 ? rj[1] : ' ';
      out.text = std::string(rq_.width - out.text.size(), fill) + out.text;
    }
    // A scrolled value is returned whole, but only its first `width` characters stay on the
    // screen.
    shown = out.text.substr(0, rq_.width);
  }
  if (static_cast<int>(shown.size()) < shown_width) shown += std::string(shown_width - shown.size(), ' ');
  write_at(p_, rq_.row, rq_.col - 1, " " + shown + " ");
  clear_message_rows(p_);
  return true;
}

// The order of the tests decides when a key has several roles. The first two depend on the cursor
// position, so the same key can fall through to a later role. A role whose switch is off ends in
// the beep unless another one matches.
Edit::Step Edit::special(char k, FieldResult& out) {
  int len = static_cast<int>(buf_.size());
  if (listed(k, kRefusedKeys) && pos_ <= max_) {
    beep();
  } else if (listed(k, kEraseLastKeys) && pos_ > max_) {
    erase_last();
  } else if (is(k, kReturn, kDown)) {
    if (accept(out)) return Step::Done;
  } else if (ed_.form_keys && is(k, kFormKey1, kFormKey2)) {
    leave_with_entry(out);
    out.form_exit = true;
    ed_.form_keys = false;
    return Step::Done;
  } else if (is(k, kEnd, kEnd2)) {
    pos_ = len + 1;
    edited_ = true;
  } else if (is(k, kDeleteChar, kDeleteChar2)) {
    if (len > 0) {
      // Past the end, delete takes the last character: "ABC" with the cursor at 4 becomes "AB".
      if (pos_ > len) pos_ = len;
      buf_.erase(pos_ - 1, 1);
    }
    edited_ = true;
  } else if (is(k, kBackspace, kBackspace2)) {
    if (pos_ > 1) {
      buf_.erase(pos_ - 2, 1);
      --pos_;
    }
    edited_ = true;
  } else if (is(k, kRight, kRight2)) {
    if (pos_ <= len) ++pos_;
    edited_ = true;
  } else if (is(k, kLeft, kLeft2)) {
    if (pos_ > 1) --pos_;
    edited_ = true;
  } else if (is(k, kFirstPosition1, kFirstPosition2) && pos_ == 1) {
    edited_ = true;
  } else if (is(k, kInsert, kInsert2)) {
    insert_ = !insert_;
    set_cursor_shape(p_, insert_);
    edited_ = true;
  } else if (is(k, kDeleteToEnd, kDeleteToEnd2)) {
    if (pos_ - 1 < len) buf_.resize(pos_ - 1);
    edited_ = true;
  } else if (is(k, kHome, kHome2)) {
    pos_ = off_ = 1;
    edited_ = true;
  } else if (is(k, kTab1, kTab2)) {
    pos_ += 10;
    // With 25 characters the stops are 1, 11 and 21, and the next press returns to 1.
    if (pos_ > len + 1) pos_ = off_ = 1;
    edited_ = true;
  } else if (is(k, kRestore, kRestore2)) {
    start();
  } else if (is(k, kEscape, kUp)) {
    leave_with_entry(out);
    out.escaped = true;
    return Step::Done;
  } else if (ed_.list_key && is(k, kListKey, kListKey2)) {
    // Unlike escape, the list key returns what has been typed so far, without any check and with
    // number left at 0.
    out.text = buf_;
    out.list = true;
    ed_.list_key = false;
    return Step::Done;
  } else if (ed_.exit_key && is(k, kExitKey, kExitKey2)) {
    leave_with_entry(out);
    out.exited = true;
    ed_.exit_key = false;
    return Step::Done;
  } else {
    beep();
  }
  return Step::Continue;
}

Edit::Step Edit::handle(const std::string& key, FieldResult& out, bool& redraw) {
  redraw = true;
  // An extended key never types; it is reduced to its second character.
  if (key.size() != 1) return special(key.size() > 1 ? key[1] : '\0', out);
  char c = key[0];
  if (type_ == kFieldCapsDigits || type_ == kFieldCaps) c = upper_case(c);
  // Past the maximum length even an allowed character is not typed; it goes on to the tests below.
  if (pos_ <= max_ && listed(c, allowed_item(type_))) {
    redraw = type_char(c);
    return Step::Continue;
  }
  if (framework::is_control_char(c)) return special(c, out);
  // A printable character the type refuses never acts as the extended key
  // of the same code: only the erase-last keys apply to it.
  if (listed(c, kEraseLastKeys) && pos_ > max_) {
    erase_last();
  } else {
    beep();
    redraw = false;
  }
  return Step::Continue;
}

FieldResult Edit::run() {
  int attribute = p_.screen.attribute;
  bool cursor_was_shown = p_.screen.cursor_shown();
  show_help();
  p_.screen.COLINPUT();
  p_.screen.show_cursor(true);
  start();
  FieldResult out;
  bool redraw = true;
  for (;;) {
    normalize();
    if (redraw) draw();
    else place_cursor();
    std::string key;
    p_.reader.KBREAD(key, ed_.clock_row, ed_.clock_col, p_.keys.item(kInterruptKey),
                     p_.keys.item(kExecuteKey));
    if (handle(key, out, redraw) == Step::Done) break;
  }
  // Tells whether a movement or editing key was used, not whether the text changed: plain typing
  // leaves it false.
  ed_.edited = edited_;
  ed_.escaped = out.escaped;
  ed_.form_exit = out.form_exit;
  ed_.exited = out.exited;
  ed_.list_asked = out.list;
  ed_.help1.clear();
  ed_.help2.clear();
  set_cursor_shape(p_, false);
  p_.screen.show_cursor(cursor_was_shown);
  p_.screen.attribute = attribute;
  return out;
}

}  // namespace

FieldResult field_input(Program& p, const FieldRequest& rq) {
  FieldResult out;
  switch (rq.operation) {
    case kFieldEdit: {
      Edit edit(p, rq);
      return edit.run();
    }
    case kFieldDisplay:
      draw_bracketed(p, rq.row, rq.col, display_text(p, rq.type, rq.width, rq.value));
      out.text = rq.value;
      if (rq.type == kFieldNumber || rq.type == kFieldDate) out.number = basic_val(rq.value);
      return out;
    case kFieldClear: {
      int width = rq.type == kFieldDate ? kDateShownWidth : rq.width;
      draw_bracketed(p, rq.row, rq.col, std::string(width, display_char(p, kFillChar)));
      return out;
    }
    default:
      show_message(p, "INVALID INPUT/OUTPUT REQUEST", "SERIOUS ERROR");
      // No return follows, so this relies on fatal_stop not coming back.
      fatal_stop(p);
  }
}

FieldResult edit_field(Program& p, int row, int col, int type, int width, const std::string& value,
                       int max_length) {
  // The request is filled by position, so the order of the members of FieldRequest matters here
  // and in the two functions below.
  return field_input(p, FieldRequest{kFieldEdit, row, col, type, width, max_length, value});
}

void display_field(Program& p, int row, int col, int type, int width, const std::string& value) {
  field_input(p, FieldRequest{kFieldDisplay, row, col, type, width, 0, value});
}

void clear_field(Program& p, int row, int col, int type, int width) {
  field_input(p, FieldRequest{kFieldClear, row, col, type, width, 0, ""});
}

}  // namespace framework
