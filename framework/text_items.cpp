// Lines and delimited items of the installation text files.
#include "framework/text_items.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "framework/run_error.h"
#include "platform/dos_files.h"

namespace framework {

// Cuts file text into lines, parses numbers and hands out delimited items one after another.
// ItemReader splits its bytes once, when it is built; line, item and line_item then share one
// cursor of line number and position, so calls to them can be mixed on one reader. An item that
// ends at a comma leaves the cursor on its line, and one that reaches the line's end moves it to
// the next. Failed file reads are raised as errors, while text that is no number simply reads as
// 0.
std::vector<std::string> installation_lines(std::string_view bytes) {
  if (auto eof = bytes.find('\x1a'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  // The first line break decides: the Return key's item is a CR of its own,
  // which in a file of LF lines would look like a CR LF further down.
  const std::size_t first_lf = bytes.find('\n');
  const bool crlf = first_lf != std::string_view::npos && first_lf > 0 && bytes[first_lf - 1] == '\r';
  const std::string_view end = crlf ? std::string_view("\r\n") : std::string_view("\n");
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A break at the very end adds no empty line: for "a\n" start becomes 2, the size, and the loop
  // ends with one line.
  while (start < bytes.size()) {
    std::size_t stop = bytes.find(end, start);
    if (stop == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, stop - start));
    start = stop + end.size();
  }
  return lines;
}

std::string read_installation_file(std::string_view name, double location) {
  int error = 0;
  if (auto bytes = platform::read_whole_file(name, &error)) return *bytes;
  raise_file_error(error, name, location);
}

void input_past_end(double location) { throw RuntimeError{kInputPastEndOfFile, location}; }

double parse_number(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  text.remove_prefix(i);
  bool negative = false;
  // std::from_chars accepts no plus sign, so the sign is taken off here and applied to the result.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads words such as "inf" and "nan", and reports numbers too large for a
  // double; all of these become 0.
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

int parse_integer(std::string_view text) {
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The limits are applied before
  // the cast, because converting a double outside the range of int is undefined.
  double value = std::round(parse_number(text));
  if (value < std::numeric_limits<short>::min()) return std::numeric_limits<short>::min();
  if (value > std::numeric_limits<short>::max()) return std::numeric_limits<short>::max();
  return static_cast<int>(value);
}

std::optional<std::string> ItemReader::line() {
  if (line_ >= lines_.size()) return std::nullopt;
  std::string rest = lines_[line_].substr(pos_);
  ++line_;
  pos_ = 0;
  return rest;
}

std::optional<std::string> ItemReader::item() {
  if (line_ >= lines_.size()) return std::nullopt;
  const std::string& text = lines_[line_];
  std::size_t i = pos_;
  while (i < text.size() && text[i] == ' ') ++i;

  // Where the item ends (exclusive) and where the next one begins.
  std::size_t content_start = i, content_end, next;
  auto after_blanks = [&](std::size_t k) {
    while (k < text.size() && text[k] == ' ') ++k;
    return k;
  };
  if (i < text.size() && text[i] == '"') {
    content_start = i + 1;
    // These values stand when no closing quote is found: the item then runs to the end of the
    // line.
    content_end = text.size();
    next = text.size();
    for (std::size_t q = content_start; q < text.size(); ++q) {
      if (text[q] != '"') continue;
      std::size_t k = after_blanks(q + 1);
      if (k == text.size() || text[k] == ',') {
        content_end = q;
        next = k;
        break;
      }
    }
  } else {
    content_end = text.find(',', i);
    if (content_end == std::string::npos) content_end = text.size();
    next = content_end;
  }

  std::string value = text.substr(content_start, content_end - content_start);
  // A comma in the last place still leaves the cursor on this line, so "a," gives "a" and then an
  // empty item.
  if (next < text.size()) {
    pos_ = next + 1;  // past the comma
  } else {
    ++line_;
    pos_ = 0;
  }
  return value;
}

std::optional<std::string> ItemReader::line_item() {
  auto rest = line();
  if (!rest) return std::nullopt;
  std::string_view text = *rest;
  // The length test keeps a line of one double quote, which is both front and back, from making
  // size() - 2 wrap around.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return std::string(text.substr(1, text.size() - 2));
  }
  return std::string(text.substr(0, text.find(',')));
}

}  // namespace framework
