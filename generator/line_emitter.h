// The line emitter: the one path by which a generated line reaches the
// generated source. It numbers and indents each line, sets a comment in its
// column, turns brackets into the dialect's subscript characters, puts the
// procedure-name prefix into the procedure statement, counts the code size
// and shows it, and looks for the abort key after every line. It writes into
// a text buffer and reaches the screen and keyboard only through its hooks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "generator/options.h"

namespace generator {

// A generated text holding this character has a comment after it.
inline constexpr char kCommentMarker = static_cast<char>(254);
// Control key + I, the key that abandons a generation.
inline constexpr std::string_view kAbortKey = "\t";
// A comment stands in this column (from 0), after its code.
inline constexpr std::size_t kCommentColumn = 40;
inline constexpr std::string_view kCommentStart = "&&";
// The statement whose line takes the procedure-name prefix.
inline constexpr std::string_view kProcedureStatement = "PROCEDURE ";
// A line whose indented text begins so is a rule of asterisks: no code.
inline constexpr std::string_view kAsteriskRule = "***";
inline constexpr std::string_view kSourceLineEnd = "\r\n";
inline constexpr int kLineNumberDigits = 5;

struct EmitterHooks {
  // Shows the code size in thousands of characters each time that figure
  // grows. Unset: nothing shown.
  std::function<void(long thousands)> show_code_size;
  // One keystroke waiting, or nothing when none is; never waits. Unset: no
  // keystrokes.
  std::function<std::optional<std::string>()> poll_key;
};

class LineEmitter {
 public:
  // Lines are appended to `out`, each ended by CR LF. `prefix` is the
  // procedure-name prefix (empty for none).
  LineEmitter(std::string& out, Dialect dialect, std::string prefix, EmitterHooks hooks = {});

  void set_line_number(int number) { line_number_ = number; }
  int line_number() const { return line_number_; }
  void set_increment(int increment) { increment_ = increment; }
  // The blanks put in front of the next lines (below 0 counts as 0).
  void set_indent(int blanks) { indent_ = blanks; }
  int indent() const { return indent_; }
  void reset_code_size() { code_size_ = 0; }
  long code_size() const { return code_size_; }

  // Emits one line of generated text. Returns false, writing nothing, once
  // the abort key has been read; the line that was being emitted when it was
  // read is the last one written.
  bool emit(std::string_view text);
  bool aborted() const { return aborted_; }

 private:
  void write_numbered(std::string_view text);
  void count(const std::string& code);
  void look_for_abort();

  std::string& out_;
  Dialect dialect_;
  std::string prefix_;
  EmitterHooks hooks_;
  int line_number_ = 0;
  int increment_ = 2;
  int indent_ = 0;
  long code_size_ = 0;
  long shown_thousands_ = 0;
  bool aborted_ = false;
};

}  // namespace generator
