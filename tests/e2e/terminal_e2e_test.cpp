// The real terminal in tmux: code page characters appear as Unicode box
// drawing (the bottom-right cell included, without scrolling), keys arrive
// as DOS key values, the command processor starts on a cleared screen, and
// the terminal is restored when the program ends by Esc or by any signal,
// which still ends it as that signal. A file-size limit makes writes fail
// instead of ending the program.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class TerminalE2E : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("quorva-term-e2e-" + std::to_string(rd()));
    fs::create_directories(dir_);
    // A line on the shell's screen before the probe starts; after the probe:
    // how it ended, then whether the terminal is back in line mode with
    // echo ("icanon echo"; "-icanon -echo" if left raw). The command
    // processor prompts with "$ ". LIMIT, when set, is
    // the file-size limit in the shell's blocks; no core files are written.
    std::ofstream(dir_ / "run_probe.sh")
        << "ulimit -c 0\n"
        << "[ -z \"$LIMIT\" ] || ulimit -f \"$LIMIT\"\n"
        << "PS1='$ '; export PS1\n"
        << "echo before the probe\n"
        // A sanitizer build would take the crash signals over itself; the
        // probe's own handlers are what is tested.
        << "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
           "handle_sigill=0:handle_abort=0\" SHELL=/bin/sh \"$1\" --wait\n"
        << "stty -a | tr ' ;' '\\n\\n' | grep -E -x -e '-?(icanon|echo)' | tr '\\n' ' '\n"
        << "echo\n"
        << "sleep 60\n";
    command_ = "sh run_probe.sh " + e2e::TmuxSession::quote(std::string(QUORVA_BIN_DIR) + "/terminal_probe");
  }
  void TearDown() override { e2e::remove_folder(dir_); }

  // The probe ended as `how` says ("with status 0", "by signal 15") and the
  // terminal is as the shell had it: line mode with echo, the normal
  // screen, the cursor shown, the keypad in its normal mode.
  void expect_restored(e2e::TmuxSession& s, const std::string& how) {
    ASSERT_TRUE(s.wait_for("probe ended ")) << s.capture();
    ASSERT_TRUE(s.wait_for("probe ended " + how + "\n")) << s.capture();
    ASSERT_TRUE(s.wait_for("icanon echo")) << s.capture();
    EXPECT_EQ(s.capture().find("-icanon"), std::string::npos) << s.capture();
    EXPECT_EQ(s.pane_value("#{alternate_on}"), "0");
    EXPECT_EQ(s.pane_value("#{cursor_flag}"), "1");
    EXPECT_EQ(s.pane_value("#{keypad_cursor_flag}"), "0");
    EXPECT_EQ(s.capture().find("QUORVA terminal probe"), std::string::npos) << s.capture();
  }

  // The probe's process id, which it records once it runs.
  pid_t probe_pid() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(dir_ / "probe_pid.txt");
      long pid = 0;
      if (in >> pid && pid > 0) return static_cast<pid_t>(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  fs::path dir_;
  std::string command_;
};

TEST_F(TerminalE2E, ShowsCodePageCharactersAsUnicode) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  auto rows = lines_of(s.capture());
  ASSERT_GE(rows.size(), 25u) << s.capture();
  EXPECT_EQ(rows[0], "╔" + repeat("═", 78) + "╗");
  EXPECT_EQ(rows[1].rfind("║ QUORVA terminal probe", 0), 0u) << rows[1];
  EXPECT_EQ(rows[1].substr(rows[1].size() - 3), "║");
  EXPECT_NE(rows[2].find("glyphs: ·↑↓→←░■⌂"), std::string::npos) << rows[2];
  EXPECT_EQ(rows[24], "╚" + repeat("═", 78) + "╝");
}

void expect_frame(e2e::TmuxSession& s) {
  auto rows = lines_of(s.capture());
  ASSERT_GE(rows.size(), 25u) << s.capture();
  EXPECT_EQ(rows[0], "╔" + repeat("═", 78) + "╗");
  EXPECT_EQ(rows[24], "╚" + repeat("═", 78) + "╝");
}

TEST_F(TerminalE2E, TooSmallTerminalShowsANoticeUntilEnlarged) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  ASSERT_EQ(s.run({"resize-window", "-t", s.name(), "-x", "70", "-y", "20"}), 0);
  EXPECT_TRUE(s.wait_for("QUORVA needs a terminal of at least 80 x 25; this one is 70 x 20")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Up"}));  // typed blind: dropped
  // Nothing on the screen shows the key was read; the probe must have read
  // it before the terminal grows again, or it would count as typed.
  ASSERT_TRUE(s.wait_input_read()) << "the probe does not read its keys";
  ASSERT_EQ(s.run({"resize-window", "-t", s.name(), "-x", "80", "-y", "25"}), 0);
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  expect_frame(s);
  ASSERT_TRUE(s.send_keys({"Down"}));
  EXPECT_TRUE(s.wait_for("key 1: 00 50 .")) << s.capture();
}

// The program's text (how to come back) on the top line of a cleared
// screen, whatever the shell's screen held before; the prompt below it.
void expect_shell_screen(e2e::TmuxSession& s) {
  ASSERT_TRUE(s.wait_for("TO RETURN TO THE PROBE ENTER 'EXIT'")) << s.capture();
  ASSERT_TRUE(s.wait_for("\n$\n")) << s.capture();  // the pane's lines lose their trailing blanks
  auto rows = lines_of(s.capture());
  ASSERT_GE(rows.size(), 2u) << s.capture();
  EXPECT_EQ(rows[0], "TO RETURN TO THE PROBE ENTER 'EXIT'") << s.capture();
  EXPECT_EQ(rows[1], "$") << s.capture();
  for (std::size_t r = 2; r < rows.size(); ++r)
    EXPECT_EQ(rows[r], "") << "row " << r + 1 << "\n" << s.capture();
}

TEST_F(TerminalE2E, CommandProcessorRunsAndTheScreenComesBack) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F2"}));
  expect_shell_screen(s);  // not under "before the probe"
  // The shell reads lines with echo, so the terminal is in its normal modes.
  ASSERT_TRUE(s.send_keys({"-l", "echo in-shell-$((40+2))"}));
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("in-shell-42")) << s.capture();
  // The program ignores SIGXFSZ; the command processor has its default back.
  ASSERT_TRUE(s.send_keys({"-l", "sh -c 'kill -s XFSZ $$; echo xfsz-ignored'; echo after-$?"}));
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("after-")) << s.capture();
  EXPECT_NE(s.capture().find("\nafter-153"), std::string::npos) << s.capture();
  ASSERT_TRUE(s.send_keys({"-l", "exit"}));
  ASSERT_TRUE(s.send_keys({"Enter"}));
  // The probe's screen is back whole, and keys are read raw again.
  ASSERT_TRUE(s.wait_for("key 1: 00 3C .")) << s.capture();
  expect_frame(s);
  EXPECT_EQ(s.capture().find("in-shell-42"), std::string::npos) << s.capture();
  ASSERT_TRUE(s.send_keys({"C-s"}));
  EXPECT_TRUE(s.wait_for("key 2: 13 .")) << s.capture();
  // Again: not under the text of the last session.
  ASSERT_TRUE(s.send_keys({"F2"}));
  expect_shell_screen(s);
}

TEST_F(TerminalE2E, SuspendHandsBackTheShellModesOnTheProgramScreenAndResumeRepaints) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F3"}));
  ASSERT_TRUE(s.wait_for("key 1: 00 3D .")) << s.capture();
  expect_frame(s);
  std::ifstream in(dir_ / "probe_suspended.txt");
  std::string modes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(modes, "icanon echo ");
  // The program that replaces this one draws over its screen: the shell's
  // screen does not show in between.
  std::ifstream alternate_file(dir_ / "probe_alternate.txt");
  std::string alternate((std::istreambuf_iterator<char>(alternate_file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(alternate, "1\n");
  ASSERT_TRUE(s.send_keys({"C-c"}));  // raw again: Ctrl+C is a character
  EXPECT_TRUE(s.wait_for("key 2: 03 .")) << s.capture();
}

TEST_F(TerminalE2E, KeysArriveAsDosKeyValuesAndEscEnds) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  struct KeyCase {
    std::vector<std::string> send;  // tmux key names
    const char* shown;
  };
  const KeyCase cases[] = {
      {{"Up"}, "00 48"},   {{"M-j"}, "00 24"},   {{"C-c"}, "03"},       {{"C-s"}, "13"},
      {{"C-q"}, "11"},     {{"C-z"}, "1A"},      {{"F1"}, "00 3B"},     {{"F10"}, "00 44"},
      {{"Home"}, "00 47"}, {{"End"}, "00 4F"},   {{"NPage"}, "00 51"},  {{"DC"}, "00 53"},
      {{"BTab"}, "00 0F"}, {{"C-End"}, "00 75"}, {{"C-Left"}, "00 73"}, {{"C-PPage"}, "00 84"},
      {{"M-h"}, "00 23"},  {{"M-1"}, "00 78"},   {{"BSpace"}, "08"},    {{"Enter"}, "0D"},
      {{"-l", "é"}, "82"},
  };
  int n = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(s.send_keys(c.send));
    const std::string want = "key " + std::to_string(++n) + ": " + c.shown + " .";
    EXPECT_TRUE(s.wait_for(want)) << c.send.back() << " should show " << want << "\n" << s.capture();
  }
  ASSERT_TRUE(s.send_keys({"Escape"}));
  expect_restored(s, "with status 0");
}

// Every signal whose default action ends the program: the terminal comes
// back and the program still ends by that signal. TERM, HUP and INT close
// the files first (the cleanup runs); the others end it at once.
TEST_F(TerminalE2E, EverySignalThatEndsTheProgramRestoresTheTerminal) {
  struct SignalCase {
    const char* name;
    int signal;
    bool cleanup;
  };
  const SignalCase cases[] = {
      {"TERM", SIGTERM, true},      {"HUP", SIGHUP, true},    {"INT", SIGINT, true},
      {"QUIT", SIGQUIT, false},     {"SEGV", SIGSEGV, false}, {"ABRT", SIGABRT, false},
      {"BUS", SIGBUS, false},       {"FPE", SIGFPE, false},   {"ILL", SIGILL, false},
      {"USR1", SIGUSR1, false},     {"USR2", SIGUSR2, false}, {"ALRM", SIGALRM, false},
      {"VTALRM", SIGVTALRM, false}, {"XCPU", SIGXCPU, false}, {"RTMIN+3", SIGRTMIN + 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "probe_pid.txt");
    fs::remove(dir_ / "probe_cleanup.txt");
    e2e::TmuxSession s(command_, dir_.string());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("ready")) << s.capture();
    const pid_t pid = probe_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, c.signal), 0);
    expect_restored(s, "by signal " + std::to_string(c.signal));
    EXPECT_EQ(fs::exists(dir_ / "probe_cleanup.txt"), c.cleanup);
  }
}

// A crash of the program itself: a stack overflow (the handler has a stack
// of its own) and an abort.
TEST_F(TerminalE2E, ACrashRestoresTheTerminal) {
  struct CrashCase {
    const char* key;
    int signal;
  };
  for (const CrashCase c : {CrashCase{"F5", SIGSEGV}, CrashCase{"F6", SIGABRT}}) {
    SCOPED_TRACE(c.key);
    e2e::TmuxSession s(command_, dir_.string());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("ready")) << s.capture();
    ASSERT_TRUE(s.send_keys({c.key}));
    expect_restored(s, "by signal " + std::to_string(c.signal));
  }
}

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Past the file-size limit a write fails (a numbered file with "Disk full",
// the whole-file services with EFBIG), each keeps the old file, and the
// program goes on.
TEST_F(TerminalE2E, AFileSizeLimitIsAWriteError) {
  std::ofstream(dir_ / "NEW.TXT") << "old output\r\n";
  std::ofstream(dir_ / "OLD.TXT") << "old file\r\n";
  std::ofstream(dir_ / "COPY.TXT") << "old copy\r\n";
  std::ofstream(dir_ / "BIG.TXT") << std::string(128 * 1024, 'b');
  // At most 32 KiB, whether the shell counts in blocks of 512 or 1024 bytes.
  e2e::TmuxSession s("LIMIT=32 " + command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F4"}));
  ASSERT_TRUE(s.wait_for("key 1: 00 3E .")) << s.capture();
  EXPECT_NE(s.capture().find("print 61 replace EFBIG copy failed ."), std::string::npos) << s.capture();
  EXPECT_EQ(file_text(dir_ / "NEW.TXT"), "old output\r\n");
  EXPECT_EQ(file_text(dir_ / "OLD.TXT"), "old file\r\n");
  EXPECT_EQ(file_text(dir_ / "COPY.TXT"), "old copy\r\n");
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().extension(), ".tmp") << "a temporary file is left: " << e.path().filename();
  ASSERT_TRUE(s.send_keys({"Escape"}));
  expect_restored(s, "with status 0");
}

}  // namespace
