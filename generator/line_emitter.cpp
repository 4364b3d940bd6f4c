// The line emitter's steps, in the order each line takes them.
#include "generator/line_emitter.h"

#include <cstdio>
#include <utility>

namespace generator {

LineEmitter::LineEmitter(std::string& out, Dialect dialect, std::string prefix, EmitterHooks hooks)
    : out_(out), dialect_(dialect), prefix_(std::move(prefix)), hooks_(std::move(hooks)) {}

bool LineEmitter::emit(std::string_view text) {
  if (aborted_) return false;
  if (indent_ < 0) indent_ = 0;

  std::string line(text);
  if (dialect_ == Dialect::F) {
    const std::string_view open = keyword(dialect_, Keyword::SubscriptOpen);
    const std::string_view close = keyword(dialect_, Keyword::SubscriptClose);
    std::string converted;
    converted.reserve(line.size());
    for (char c : line) {
      if (c == '[') converted += open;
      else if (c == ']') converted += close;
      else converted += c;
    }
    line = std::move(converted);
  }
  // Only the procedure statement itself is renamed, never a text that
  // happens to hold the word.
  if (!prefix_.empty() && line.starts_with(kProcedureStatement))
    line.insert(kProcedureStatement.size(), prefix_);

  line.insert(0, static_cast<std::size_t>(indent_), ' ');
  if (line.empty()) line = " ";  // no line of the source is empty

  const std::size_t marker = line.find(kCommentMarker);
  if (marker == std::string::npos) {
    write_numbered(line);
    count(line);
  } else {
    std::string code = line.substr(0, marker);
    const std::string comment = std::string(kCommentStart) + line.substr(marker + 1);
    if (code.size() < kCommentColumn) {
      std::string joined = code;
      joined.resize(kCommentColumn, ' ');
      write_numbered(joined + comment);
    } else {
      write_numbered(code);
      line_number_ += increment_;
      write_numbered(std::string(kCommentColumn, ' ') + comment);
    }
    count(code);
  }
  line_number_ += increment_;

  if (code_size_ / 1000 > shown_thousands_) {
    shown_thousands_ = code_size_ / 1000;
    if (hooks_.show_code_size) hooks_.show_code_size(shown_thousands_);
  }
  look_for_abort();
  return true;
}

void LineEmitter::write_numbered(std::string_view text) {
  char number[16];
  std::snprintf(number, sizeof number, "%0*d", kLineNumberDigits, line_number_);
  out_ += number;
  out_ += text;
  out_ += kSourceLineEnd;
}

// The characters of the code, its indentation left out; a rule of asterisks
// is no code.
void LineEmitter::count(const std::string& code) {
  if (code.starts_with(kAsteriskRule)) return;
  const std::size_t blanks = static_cast<std::size_t>(indent_);
  code_size_ += static_cast<long>(code.size() > blanks ? code.size() - blanks : 0);
}

// Every waiting keystroke is read, so type-ahead does not outlive the
// generation; one abort key among them abandons it.
void LineEmitter::look_for_abort() {
  if (!hooks_.poll_key) return;
  while (std::optional<std::string> key = hooks_.poll_key())
    if (*key == kAbortKey) aborted_ = true;
}

}  // namespace generator
