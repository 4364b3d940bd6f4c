// The real terminal through ncursesw: locale and start-up, colours, drawing
// the changed cells, reading and decoding keys, the too-small notice, the
// command processor, and restoring the terminal on every way out. This is
// the one file that includes <curses.h>; it is included last so that its
// macros touch nothing declared before it.
#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/terminal_signals.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

// Of the terminal library's low-level interface, declared here: its header
// would bring a macro for every capability name into this file.
extern "C" {
struct term;
int setupterm(const char* term, int fd, int* failure);
struct term* set_curterm(struct term* terminal);
int del_curterm(struct term* terminal);
char* tigetstr(const char* name);
}

namespace platform {
namespace {

constexpr int kDefaultEscapeDelayMs = 25;
// Key codes we hand to define_key for sequences the terminal description
// lacks and that have no standard code; far above the library's own.
constexpr int kPrivateKeyBase = 0x6000;

// Escape sequences of common terminals that some descriptions lack, and the
// key each stands for (a standard key name, or an extended one).
struct FallbackKey {
  const char* sequence;
  const char* name;
};
constexpr FallbackKey kFallbackKeys[] = {
    {"\033[1~", "KEY_HOME"},  {"\033[7~", "KEY_HOME"},  {"\033[H", "KEY_HOME"},    {"\033OH", "KEY_HOME"},
    {"\033[4~", "KEY_END"},   {"\033[8~", "KEY_END"},   {"\033[F", "KEY_END"},     {"\033OF", "KEY_END"},
    {"\033[2~", "KEY_IC"},    {"\033[3~", "KEY_DC"},    {"\033[5~", "KEY_PPAGE"},  {"\033[6~", "KEY_NPAGE"},
    {"\033[A", "KEY_UP"},     {"\033[B", "KEY_DOWN"},   {"\033[C", "KEY_RIGHT"},   {"\033[D", "KEY_LEFT"},
    {"\033OA", "KEY_UP"},     {"\033OB", "KEY_DOWN"},   {"\033OC", "KEY_RIGHT"},   {"\033OD", "KEY_LEFT"},
    {"\033[Z", "KEY_BTAB"},   {"\033OP", "KEY_F(1)"},   {"\033OQ", "KEY_F(2)"},    {"\033OR", "KEY_F(3)"},
    {"\033OS", "KEY_F(4)"},   {"\033[11~", "KEY_F(1)"}, {"\033[12~", "KEY_F(2)"},  {"\033[13~", "KEY_F(3)"},
    {"\033[14~", "KEY_F(4)"}, {"\033[15~", "KEY_F(5)"}, {"\033[17~", "KEY_F(6)"},  {"\033[18~", "KEY_F(7)"},
    {"\033[19~", "KEY_F(8)"}, {"\033[20~", "KEY_F(9)"}, {"\033[21~", "KEY_F(10)"}, {"\033[1;5F", "kEND5"},
    {"\033[1;5H", "kHOM5"},   {"\033[1;5D", "kLFT5"},   {"\033[1;5C", "kRIT5"},    {"\033[5;5~", "kPRV5"},
    {"\033[6;5~", "kNXT5"},   {"\033[1;5A", "kUP5"},    {"\033[1;5B", "kDN5"},     {"\033[2;5~", "kIC5"},
    {"\033[3;5~", "kDC5"},    {"\033[4;5~", "kEND5"},   {"\033[1;5~", "kHOM5"},    {"\033Od", "kLFT5"},
    {"\033Oc", "kRIT5"},      {"\033[5^", "kPRV5"},     {"\033[6^", "kNXT5"},      {"\033[7^", "kHOM5"},
    {"\033[8^", "kEND5"},
};

// Standard key codes by name, for the fallbacks that have one.
struct StandardKey {
  const char* name;
  int code;
};
const StandardKey kStandardKeys[] = {
    {"KEY_HOME", KEY_HOME},   {"KEY_END", KEY_END},     {"KEY_IC", KEY_IC},     {"KEY_DC", KEY_DC},
    {"KEY_PPAGE", KEY_PPAGE}, {"KEY_NPAGE", KEY_NPAGE}, {"KEY_UP", KEY_UP},     {"KEY_DOWN", KEY_DOWN},
    {"KEY_LEFT", KEY_LEFT},   {"KEY_RIGHT", KEY_RIGHT}, {"KEY_BTAB", KEY_BTAB}, {"KEY_F(1)", KEY_F(1)},
    {"KEY_F(2)", KEY_F(2)},   {"KEY_F(3)", KEY_F(3)},   {"KEY_F(4)", KEY_F(4)}, {"KEY_F(5)", KEY_F(5)},
    {"KEY_F(6)", KEY_F(6)},   {"KEY_F(7)", KEY_F(7)},   {"KEY_F(8)", KEY_F(8)}, {"KEY_F(9)", KEY_F(9)},
    {"KEY_F(10)", KEY_F(10)},
};

Terminal* g_open_terminal = nullptr;

bool codeset_is_utf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs != nullptr && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

int escape_delay_ms() {
  if (const char* v = std::getenv("QUORVA_ESCDELAY"); v != nullptr && *v != '\0') {
    char* end = nullptr;
    long ms = std::strtol(v, &end, 10);
    if (*end == '\0' && ms >= 0 && ms <= 10000) return static_cast<int>(ms);
  }
  return kDefaultEscapeDelayMs;
}

double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A string capability of the terminal, empty when it has none.
std::string capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// The bytes that put a terminal of the current type back in its normal
// state after a program: attributes, cursor, keypad, screen.
std::string reset_sequence() {
  std::string reset;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) reset += capability(cap);
  return reset;
}

}  // namespace

struct Terminal::Impl {
  const Video* video = nullptr;
  SCREEN* screen = nullptr;
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  int input_fd = -1;
  bool active = false;     // curses is set up (until shutdown)
  bool suspended = false;  // handed back to the shell for a while
  bool terminating = false;
  bool handle_signals = false;
  ColourScheme scheme;
  std::array<attr_t, 256> style_flags{};
  std::array<short, 256> style_pair{};
  std::array<Cell, kScreenCells> shown{};
  bool shown_valid = false;   // `shown` matches what is on the terminal
  bool notice_shown = false;  // the too-small notice is on the terminal
  int cursor_mode = -1;       // last curs_set value, -1 unknown
  KeyDecoder decoder;
  std::vector<std::string> private_key_names;
  std::function<void()> cleanup;
  SignalDispositions dispositions;

  bool too_small() const { return LINES < kScreenRows || COLS < kScreenCols; }
  void set_cursor_mode(int m) {
    if (m != cursor_mode) curs_set(m);
    cursor_mode = m;
  }
  void setup_colours();
  void build_styles();
  void follow_majority(const Video& v);
  void setup_fallback_keys();
  void install_signal_handlers() {
    if (handle_signals) dispositions.install();
  }
  void restore_signal_handlers() {
    if (handle_signals) dispositions.restore();
  }
  void draw_cells(const Video& v);
  void show_notice();
  std::string key_name(wint_t code) const;
};

void Terminal::Impl::setup_colours() {
  const char* no_colour = std::getenv("NO_COLOR");
  const bool without = (no_colour != nullptr && *no_colour != '\0') || !has_colors();
  scheme = choose_colour_scheme(0, 0, true);
  if (!without && start_color() == OK) scheme = choose_colour_scheme(COLORS, COLOR_PAIRS, false);
  if (scheme.mode != ColourMode::Monochrome && scheme.first_pair == 0)
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  const int first = scheme.first_pair;
  for (int p = std::max(first, 1); p < first + combinations(scheme.mode); ++p) {
    PairColours c = pair_colours(p, scheme);
    init_pair(static_cast<short>(p), static_cast<short>(c.foreground), static_cast<short>(c.background));
  }
  build_styles();
}

void Terminal::Impl::build_styles() {
  for (int a = 0; a < 256; ++a) {
    CellStyle s = style_for_attribute(static_cast<std::uint8_t>(a), scheme);
    style_pair[a] = static_cast<short>(s.pair);
    style_flags[a] = (s.bold ? A_BOLD : A_NORMAL) | (s.reverse ? A_REVERSE : A_NORMAL);
  }
}

// The library ends every update by returning the terminal to pair 0, and
// starts the next one by setting the colours of the first cell it draws.
// Pair 0 therefore shows the colour combination most of the screen has, so
// that text typed in it costs the character alone. It changes only when
// another combination clearly outnumbers it, so that two about as common
// do not take turns; cells whose pair changes are drawn again by the
// library, in the same colours.
void Terminal::Impl::follow_majority(const Video& v) {
  if (scheme.mode == ColourMode::Monochrome) return;
  std::array<int, 256> count{};
  for (const Cell& cell : v.cells) ++count[combination(cell.attr, scheme.mode)];
  const int most = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  const int held = scheme.pair_zero >= 0 ? scheme.pair_zero : (scheme.first_pair == 0 ? 0 : -1);
  if (most == held || (held >= 0 && count[most] <= count[held] + kScreenCells / 8)) return;
  ColourScheme next = scheme;
  next.pair_zero = most;
  for (int p = 0; p < next.first_pair + combinations(next.mode); ++p) {
    if (p > 0 && p < next.first_pair) continue;
    const PairColours now = pair_colours(p, next);
    if (held >= 0 && now == pair_colours(p, scheme)) continue;
    if (p == 0) assume_default_colors(now.foreground, now.background);
    else
      init_pair(static_cast<short>(p), static_cast<short>(now.foreground),
                static_cast<short>(now.background));
  }
  scheme = next;
  build_styles();
  shown_valid = false;
}

void Terminal::Impl::setup_fallback_keys() {
  for (const auto& f : kFallbackKeys) {
    if (key_defined(f.sequence) != 0) continue;  // known, or a prefix of a known key
    int code = 0;
    for (const auto& s : kStandardKeys)
      if (std::strcmp(s.name, f.name) == 0) code = s.code;
    if (code == 0) {
      code = kPrivateKeyBase + static_cast<int>(private_key_names.size());
      private_key_names.emplace_back(f.name);
    }
    define_key(f.sequence, code);
  }
}

std::string Terminal::Impl::key_name(wint_t code) const {
  const int c = static_cast<int>(code);
  if (c >= kPrivateKeyBase && c < kPrivateKeyBase + static_cast<int>(private_key_names.size()))
    return private_key_names[c - kPrivateKeyBase];
  const char* n = keyname(c);
  return n != nullptr ? n : "";
}

void Terminal::Impl::draw_cells(const Video& v) {
  follow_majority(v);
  if (!shown_valid) werase(stdscr);
  for (int i = 0; i < kScreenCells; ++i) {
    const Cell cell = v.cells[i];
    if (shown_valid && cell == shown[i]) continue;
    wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, style_flags[cell.attr], style_pair[cell.attr], nullptr);
    // With scrolling off, the bottom-right cell is stored (the call reports
    // that the cursor cannot advance) and the library writes it to the
    // terminal without scrolling.
    mvwadd_wch(stdscr, i / kScreenCols, i % kScreenCols, &cc);
    shown[i] = cell;
  }
  shown_valid = true;
  const int row = std::clamp(v.cursor_row, 1, kScreenRows);
  const int col = std::clamp(v.cursor_col, 1, kScreenCols);
  wmove(stdscr, row - 1, col - 1);
  const bool hidden = !v.cursor_visible || (v.cursor_top & 0x20) != 0;
  const bool block = v.cursor_bottom - v.cursor_top >= 3;
  set_cursor_mode(hidden ? 0 : (block ? 2 : 1));
}

void Terminal::Impl::show_notice() {
  const std::string text = "QUORVA needs a terminal of at least 80 x 25; this one is " +
                           std::to_string(COLS) + " x " + std::to_string(LINES);
  werase(stdscr);
  // Word-wrap the notice into the width there is.
  std::vector<std::string> lines;
  std::string line, word;
  auto flush_word = [&] {
    if (word.empty()) return;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > COLS) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char ch : text) {
    if (ch == ' ') flush_word();
    else word += ch;
  }
  flush_word();
  if (!line.empty()) lines.push_back(line);
  // In light grey on black: pair 0 may be black on black.
  wattr_set(stdscr, style_flags[0x07], style_pair[0x07], nullptr);
  for (int i = 0; i < static_cast<int>(lines.size()) && i < LINES; ++i)
    mvwaddnstr(stdscr, i, 0, lines[i].c_str(), COLS);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  set_cursor_mode(0);
  notice_shown = true;
  shown_valid = false;
  wnoutrefresh(stdscr);
  doupdate();
}

namespace {

// Why a terminal type cannot show the screens ("" when it can): no
// description of it is installed, or it cannot put the cursor on a given
// row and column (a "dumb" terminal, a printing one), where every screen
// would run together into one line. The description is read without
// taking the terminal, so that nothing is sent to a terminal refused.
std::string cannot_drive(const char* type, int fd) {
  struct term* in_use = set_curterm(nullptr);
  int failure = 0;
  std::string why;
  if (setupterm(type, fd, &failure) != OK) {
    why = "no description of it is installed";
  } else {
    const char* address = tigetstr("cup");
    if (address == nullptr || address == reinterpret_cast<const char*>(-1))
      why = "it cannot move the cursor to a row and column";
    del_curterm(set_curterm(nullptr));
  }
  set_curterm(in_use);
  return why;
}

}  // namespace

Terminal::Terminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Terminal::~Terminal() { shutdown(); }

std::unique_ptr<Terminal> Terminal::open(const Video& video, std::string& error,
                                         const TerminalOptions& options) {
  if (g_open_terminal != nullptr) {
    error = "QUORVA: the terminal is already in use";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  if (!codeset_is_utf8()) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr || !codeset_is_utf8()) {
      error =
          "QUORVA needs a UTF-8 locale to draw its screens; none is available "
          "(set LANG, for example LANG=C.UTF-8)";
      return nullptr;
    }
  }
  std::setlocale(LC_NUMERIC, "C");

  auto impl = std::make_unique<Impl>();
  impl->video = &video;
  impl->input = options.input != nullptr ? options.input : stdin;
  impl->output = options.output != nullptr ? options.output : stdout;
  impl->input_fd = fileno(impl->input);
  const int output_fd = fileno(impl->output);
  if (!isatty(impl->input_fd) || !isatty(output_fd)) {
    error = "QUORVA must be run in a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "QUORVA cannot tell the terminal type: TERM is not set";
    return nullptr;
  }
  if (const std::string why = cannot_drive(term, output_fd); !why.empty()) {
    error = std::string("QUORVA cannot drive the terminal type \"") + term + "\": " + why;
    return nullptr;
  }
  struct termios shell_modes;
  const bool have_shell_modes = tcgetattr(output_fd, &shell_modes) == 0;
  impl->screen = newterm(nullptr, impl->output, impl->input);
  if (impl->screen == nullptr) {
    error = std::string("QUORVA cannot drive the terminal type \"") + term + "\"";
    return nullptr;
  }
  set_term(impl->screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // always finish drawing, even with keys waiting
  set_escdelay(escape_delay_ms());
  impl->setup_colours();
  impl->setup_fallback_keys();

  set_signal_terminal(output_fd, have_shell_modes ? &shell_modes : nullptr, reset_sequence());
  impl->handle_signals = options.handle_signals;
  impl->install_signal_handlers();
  impl->active = true;
  set_program_modes(true);

  auto terminal = std::unique_ptr<Terminal>(new Terminal(std::move(impl)));
  g_open_terminal = terminal.get();
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    at_exit_registered = true;
    std::atexit([] {
      if (g_open_terminal != nullptr) g_open_terminal->shutdown();
    });
  }
  return terminal;
}

void Terminal::suspend() {
  Impl& t = *impl_;
  if (!t.active || t.suspended) return;
  // The program that follows draws over this screen: the terminal stays on
  // it (no switch back to the shell's screen, nothing cleared), so that no
  // other screen shows in between. The cursor is shown and the keypad put
  // in its normal mode, as any program expects them, and the modes go back
  // to the shell's, which that program keeps as the ones to restore at its
  // end.
  present();
  t.set_cursor_mode(1);
  wnoutrefresh(stdscr);
  doupdate();
  keypad(stdscr, FALSE);
  def_prog_mode();
  reset_shell_mode();
  set_program_modes(false);
  t.restore_signal_handlers();
  t.suspended = true;
}

void Terminal::resume() {
  Impl& t = *impl_;
  if (!t.active || !t.suspended) return;
  t.suspended = false;
  t.install_signal_handlers();
  reset_prog_mode();
  keypad(stdscr, TRUE);
  set_program_modes(true);
  t.cursor_mode = -1;
  repaint();
  present();
}

void Terminal::shutdown() {
  Impl& t = *impl_;
  if (!t.active) return;
  t.active = false;
  if (!t.suspended) {
    t.set_cursor_mode(1);
    wnoutrefresh(stdscr);
    doupdate();
  }
  // Suspended, the modes and handlers are already handed back, but the
  // program screen is still shown: it is left here either way.
  endwin();
  set_program_modes(false);
  if (!t.suspended) t.restore_signal_handlers();
  t.suspended = false;
  delscreen(t.screen);
  t.screen = nullptr;
  clear_signal_terminal();
  if (g_open_terminal == this) g_open_terminal = nullptr;
}

void Terminal::set_cleanup(std::function<void()> cleanup) { impl_->cleanup = std::move(cleanup); }

ColourScheme Terminal::colour_scheme() const { return impl_->scheme; }

void Terminal::check_signals() {
  Impl& t = *impl_;
  const int sig = pending_termination_signal();
  if (sig == 0 || t.terminating) return;
  t.terminating = true;
  if (auto cleanup = std::move(t.cleanup)) cleanup();
  shutdown();
  std::fflush(nullptr);
  end_by_signal(sig);
}

void Terminal::present() { present(*impl_->video); }

void Terminal::present(const Video& video) {
  Impl& t = *impl_;
  if (!t.active || t.suspended) return;
  check_signals();
  t.video = &video;
  if (t.too_small()) {
    t.show_notice();
    return;
  }
  if (t.notice_shown) {
    t.notice_shown = false;
    t.shown_valid = false;
  }
  t.draw_cells(video);
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::repaint() {
  Impl& t = *impl_;
  if (!t.active || t.suspended) return;
  t.shown_valid = false;
  clearok(curscr, TRUE);
}

std::optional<KeyValue> Terminal::wait_key(double seconds) {
  Impl& t = *impl_;
  if (!t.active || t.suspended) return std::nullopt;
  present();
  return read_key(seconds);
}

std::optional<KeyValue> Terminal::typed_key() {
  Impl& t = *impl_;
  if (!t.active || t.suspended) return std::nullopt;
  return read_key(0);
}

std::optional<KeyValue> Terminal::read_key(double seconds) {
  Impl& t = *impl_;
  const double deadline = monotonic_seconds() + std::max(seconds, 0.0);
  for (;;) {
    check_signals();
    if (auto key = t.decoder.next()) {
      if (!t.too_small()) return key;
      continue;  // typed blind: dropped
    }
    wint_t ch = 0;
    wtimeout(stdscr, 0);
    const int got = wget_wch(stdscr, &ch);
    if (got == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        t.shown_valid = false;
        present();
      } else {
        t.decoder.feed({RawInput::Kind::FunctionKey, 0, t.key_name(ch)});
      }
      continue;
    }
    if (got == OK) {
      t.decoder.feed({RawInput::Kind::Character, static_cast<char32_t>(ch), {}});
      continue;
    }
    if (t.decoder.pending()) {
      t.decoder.end_of_input();
      continue;
    }
    const double remaining = deadline - monotonic_seconds();
    if (remaining <= 0) return std::nullopt;
    struct pollfd fds[2] = {{t.input_fd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    const int nfds = signal_wake_fd() >= 0 ? 2 : 1;
    poll(fds, nfds, static_cast<int>(std::ceil(std::min(remaining, 3600.0) * 1000.0)));
    drain_signal_wake();
    // The terminal went away without a hangup signal: end as on one.
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) note_hangup();
  }
}

void Terminal::beep() {
  if (impl_->active && !impl_->suspended) ::beep();
}

void Terminal::run_shell() {
  Impl& t = *impl_;
  if (!t.active || t.suspended) return;
  present();
  def_prog_mode();
  endwin();
  set_program_modes(false);
  // Show what the program left on its screen (how to come back) from the
  // top line of a cleared screen, above the command processor's prompt.
  std::fputs(capability("clear").c_str(), t.output);
  int last = 0;
  for (int r = 1; r <= kScreenRows; ++r)
    if (t.video->row_text(r).find_first_not_of(std::string(" \0", 2)) != std::string::npos) last = r;
  for (int r = 1; r <= last; ++r) {
    std::string line;
    for (int c = 1; c <= kScreenCols; ++c) {
      char32_t u = cp437_to_unicode(t.video->at(r, c).ch);
      char buf[MB_LEN_MAX];
      std::mbstate_t st{};
      std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(u), &st);
      if (n != static_cast<std::size_t>(-1)) line.append(buf, n);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(t.output, "%s\n", line.c_str());
  }
  std::fflush(t.output);

  struct sigaction ignore {
  }, old_int, old_quit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";
  const pid_t pid = fork();
  if (pid == 0) {
    // The dispositions from before open (an ignored SIGPIPE or SIGXFSZ
    // would outlive the exec), with the keyboard and termination signals
    // at their defaults.
    t.restore_signal_handlers();
    for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    char* argv[] = {const_cast<char*>(shell), nullptr};
    execvp(shell, argv);
    char* fallback[] = {const_cast<char*>("/bin/sh"), nullptr};
    execv("/bin/sh", fallback);
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  reset_prog_mode();
  set_program_modes(true);
  t.cursor_mode = -1;
  repaint();
  present();
}

std::optional<TerminalSnapshot> snapshot_terminal() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    TerminalSnapshot snapshot;
    if (!isatty(fd) || tcgetattr(fd, &snapshot.modes) != 0) continue;
    snapshot.fd = fd;
    // The type's description is read without taking the terminal: the
    // programs run on it take it themselves.
    const char* type = std::getenv("TERM");
    int failure = 0;
    if (struct term* in_use = set_curterm(nullptr); in_use != nullptr) {
      set_curterm(in_use);
      snapshot.reset = reset_sequence();
    } else if (type != nullptr && *type != '\0' && setupterm(type, fd, &failure) == OK) {
      snapshot.reset = reset_sequence();
      del_curterm(set_curterm(nullptr));
    }
    return snapshot;
  }
  return std::nullopt;
}

void restore_terminal(const TerminalSnapshot& snapshot) {
  for (std::size_t sent = 0; sent < snapshot.reset.size();) {
    ssize_t n = write(snapshot.fd, snapshot.reset.data() + sent, snapshot.reset.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  tcsetattr(snapshot.fd, TCSAFLUSH, &snapshot.modes);
}

}  // namespace platform
