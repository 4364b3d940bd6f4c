// Scripted keyboard, virtual clock, capturing printer and temporary folders
// for tests.
#include "tests/support/test_machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace testing_support {

// Moves the time of day and the monotonic count by the same step, but only the time of day wraps
// at midnight: 86399 plus 2 gives 1. A single day is subtracted, so a step must stay under 86400
// seconds to land in range.
void VirtualClock::advance(double seconds) {
  now += seconds;
  if (now >= 86400.0) now -= 86400.0;
  mono += seconds;
}

// Every request is noted, zero and negative ones too, but only a positive one moves time.
void VirtualClock::wait(double seconds) {
  waits.push_back(seconds);
  if (seconds > 0) advance(seconds);
}

namespace {

// The NUL is built by count because a plain "\0" literal would convert to an empty string, which
// the key queue takes as a pause.
platform::KeyValue extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Scan codes of the letters and digits, as Alt gives them.
int alt_scan(char c) {
  // Each string follows the keyboard's order, so a letter's position is added to its row's first
  // code: S is at 1 in the second row, giving 31.
  static const std::string row1 = "QWERTYUIOP", row2 = "ASDFGHJKL", row3 = "ZXCVBNM";
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto p = row1.find(c); p != std::string::npos) return 16 + static_cast<int>(p);
  if (auto p = row2.find(c); p != std::string::npos) return 30 + static_cast<int>(p);
  if (auto p = row3.find(c); p != std::string::npos) return 44 + static_cast<int>(p);
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  throw std::invalid_argument(std::string("no Alt form for ") + c);
}

const std::map<std::string, platform::KeyValue>& named_keys() {
  static const std::map<std::string, platform::KeyValue> keys = {
      {"Enter", "\r"},
      {"Esc", "\x1b"},
      {"Tab", "\t"},
      {"BS", "\b"},
      {"LBrace", "{"},
      {"Space", " "},
      {"Up", extended(72)},
      {"Down", extended(80)},
      {"Left", extended(75)},
      {"Right", extended(77)},
      {"Home", extended(71)},
      {"End", extended(79)},
      {"PgUp", extended(73)},
      {"PgDn", extended(81)},
      {"Ins", extended(82)},
      {"Del", extended(83)},
      {"ShiftTab", extended(15)},
      {"CtrlEnd", extended(117)},
      {"CtrlHome", extended(119)},
      {"CtrlLeft", extended(115)},
      {"CtrlRight", extended(116)},
      {"CtrlPgUp", extended(132)},
      {"CtrlPgDn", extended(118)},
      {"F1", extended(59)},
      {"F2", extended(60)},
      {"F3", extended(61)},
      {"F4", extended(62)},
      {"F5", extended(63)},
      {"F6", extended(64)},
      {"F7", extended(65)},
      {"F8", extended(66)},
      {"F9", extended(67)},
      {"F10", extended(68)},
  };
  return keys;
}

}  // namespace

std::vector<platform::KeyValue> parse_keys(const std::string& script) {
  std::vector<platform::KeyValue> out;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      out.emplace_back(1, script[i]);
      continue;
    }
    // A "}" with no brace open before it never gets here and is typed as itself.
    auto close = script.find('}', i);
    if (close == std::string::npos) throw std::invalid_argument("unclosed { in key script");
    std::string name = script.substr(i + 1, close - i - 1);
    i = close;
    if (name.rfind("Wait ", 0) == 0) {
      // No other branch yields an empty key, so type() can rely on it to find the seconds in the
      // next entry.
      out.push_back("");  // a pause marker; the seconds follow as text
      out.push_back(name.substr(5));
    } else if (name.rfind("Alt+", 0) == 0 && name.size() == 5) {
      out.push_back(extended(alt_scan(name[4])));
    } else if (name.rfind("Ctrl+", 0) == 0 && name.size() == 6) {
      // Both cases of a letter give the same control code: C or c becomes 3.
      out.emplace_back(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[5])) - 'A' + 1));
    } else if (auto it = named_keys().find(name); it != named_keys().end()) {
      out.push_back(it->second);
    } else {
      throw std::invalid_argument("unknown key {" + name + "}");
    }
  }
  return out;
}

// The whole script is parsed before anything is queued, so an unknown key name throws with the
// queue unchanged.
void ScriptedKeyboard::type(const std::string& script) {
  auto keys = parse_keys(script);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].empty()) {
      items_.push_back({"", std::stod(keys[i + 1])});
      ++i;
    } else {
      items_.push_back({keys[i], 0});
    }
  }
}

// A timeout of zero or less is a poll: it takes a waiting key, but neither uses up a pause nor
// throws on an empty queue.
std::optional<platform::KeyValue> ScriptedKeyboard::wait_key(double timeout) {
  if (items_.empty()) {
    if (timeout <= 0) return std::nullopt;
    throw ScriptExhausted();
  }
  Item& next = items_.front();
  if (next.key.empty()) {
    // A pause: time passes without a key.
    if (timeout <= 0) return std::nullopt;
    // A {Wait 5} met with timeouts of 2 takes three calls, advancing 2, 2 and 1 seconds. It calls
    // advance(), so these steps do not show in the clock's waits.
    double step = std::min(timeout, next.pause);
    clock_.advance(step);
    next.pause -= step;
    // The small tolerance drops a pause whose remainder is only floating-point rounding.
    if (next.pause <= 1e-9) items_.pop_front();
    return std::nullopt;
  }
  platform::KeyValue key = next.key;
  items_.pop_front();
  return key;
}

platform::PrinterResult CapturingPrinter::open() {
  using platform::PrinterResult;
  ++opens;
  // A print left open is ended first and counted in prints, even if this open then fails.
  if (open_) close();
  if (failing_opens > 0) {
    --failing_opens;
    return open_failure;
  }
  open_ = true;
  lines_of_print_ = 0;
  failure_ = PrinterResult::Ok;
  return PrinterResult::Ok;
}

platform::PrinterResult CapturingPrinter::write_line(std::string_view text) {
  using platform::PrinterResult;
  if (!open_) return PrinterResult::NotOpen;
  if (failure_ != PrinterResult::Ok) return failure_;
  // Counting starts at 1 in each print, so a failing_line of 0 never matches.
  if (++lines_of_print_ == failing_line) {
    failure_ = write_failure;
    return failure_;
  }
  lines.emplace_back(text);
  return PrinterResult::Ok;
}

platform::PrinterResult CapturingPrinter::form_feed() {
  using platform::PrinterResult;
  if (!open_) return PrinterResult::NotOpen;
  if (failure_ != PrinterResult::Ok) return failure_;
  // Counts lines over all prints since the last clear(), not just this one.
  form_feeds.push_back(lines.size());
  return PrinterResult::Ok;
}

platform::PrinterResult CapturingPrinter::close() {
  using platform::PrinterResult;
  if (!open_) return PrinterResult::NotOpen;
  open_ = false;
  ++prints;
  // An earlier write failure takes precedence over close_failure.
  return failure_ != PrinterResult::Ok ? failure_ : close_failure;
}

// An open print stays open, with its line count and any failure kept.
void CapturingPrinter::clear() {
  lines.clear();
  form_feeds.clear();
  opens = 0;
  prints = 0;
}

std::string TestMachine::dump() const {
  std::string out;
  for (int r = 1; r <= platform::kScreenRows; ++r) out += row(r) + "\n";
  return out;
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the template has to be a writable string.
  std::string templ = (std::filesystem::temp_directory_path() / "quorva-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

// Goes back to the earlier folder before deleting this one, and uses the error_code overloads so
// that a failed cleanup does not throw from the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
