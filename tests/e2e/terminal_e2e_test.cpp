// The real terminal in tmux: code page characters appear as Unicode box
// drawing (the bottom-right cell included, without scrolling), keys arrive
// as DOS key values, and the terminal is restored when the program ends by
// Esc or by SIGTERM (whose cleanup runs first).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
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
    // After the probe: its exit status, then whether the terminal is back in
    // line mode with echo ("icanon echo"; "-icanon -echo" if left raw).
    std::ofstream(dir_ / "run_probe.sh")
        << "SHELL=/bin/sh \"$1\"\n"
        << "echo \"probe ended $?\"\n"
        << "stty -a | tr ' ;' '\\n\\n' | grep -E -x -e '-?(icanon|echo)' | tr '\\n' ' '\n"
        << "echo\n"
        << "sleep 60\n";
    command_ = "sh run_probe.sh " + e2e::TmuxSession::quote(std::string(QUORVA_BIN_DIR) + "/terminal_probe");
  }
  void TearDown() override { e2e::remove_folder(dir_); }

  void expect_restored(e2e::TmuxSession& s, const std::string& status) {
    ASSERT_TRUE(s.wait_for("probe ended " + status)) << s.capture();
    ASSERT_TRUE(s.wait_for("icanon echo")) << s.capture();
    EXPECT_EQ(s.capture().find("-icanon"), std::string::npos) << s.capture();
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
  EXPECT_TRUE(s.wait_for("QUORVA needs a terminal of at least 80 x 25; this one is 70 x 20"))
      << s.capture();
  ASSERT_TRUE(s.send_keys({"Up"}));  // typed blind: dropped
  // Nothing on the screen shows the key was read; give the probe time to
  // read it before the terminal grows again, or it would count as typed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(s.run({"resize-window", "-t", s.name(), "-x", "80", "-y", "25"}), 0);
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  expect_frame(s);
  ASSERT_TRUE(s.send_keys({"Down"}));
  EXPECT_TRUE(s.wait_for("key 1: 00 50 .")) << s.capture();
}

TEST_F(TerminalE2E, CommandProcessorRunsAndTheScreenComesBack) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F2"}));
  ASSERT_TRUE(s.wait_for("TO RETURN TO THE PROBE ENTER 'EXIT'")) << s.capture();
  // The shell reads lines with echo, so the terminal is in its normal modes.
  ASSERT_TRUE(s.send_keys({"-l", "echo in-shell-$((40+2))"}));
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("in-shell-42")) << s.capture();
  ASSERT_TRUE(s.send_keys({"-l", "exit"}));
  ASSERT_TRUE(s.send_keys({"Enter"}));
  // The probe's screen is back whole, and keys are read raw again.
  ASSERT_TRUE(s.wait_for("key 1: 00 3C .")) << s.capture();
  expect_frame(s);
  EXPECT_EQ(s.capture().find("in-shell-42"), std::string::npos) << s.capture();
  ASSERT_TRUE(s.send_keys({"C-s"}));
  EXPECT_TRUE(s.wait_for("key 2: 13 .")) << s.capture();
}

TEST_F(TerminalE2E, SuspendHandsBackTheShellModesAndResumeRepaints) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F3"}));
  ASSERT_TRUE(s.wait_for("key 1: 00 3D .")) << s.capture();
  expect_frame(s);
  std::ifstream in(dir_ / "probe_suspended.txt");
  std::string modes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(modes, "icanon echo ");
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
      {{"Up"}, "00 48"},      {{"M-j"}, "00 24"},   {{"C-c"}, "03"},
      {{"C-s"}, "13"},        {{"C-q"}, "11"},      {{"C-z"}, "1A"},
      {{"F1"}, "00 3B"},      {{"F10"}, "00 44"},   {{"Home"}, "00 47"},
      {{"End"}, "00 4F"},     {{"NPage"}, "00 51"}, {{"DC"}, "00 53"},
      {{"BTab"}, "00 0F"},    {{"C-End"}, "00 75"}, {{"C-Left"}, "00 73"},
      {{"C-PPage"}, "00 84"}, {{"M-h"}, "00 23"},   {{"M-1"}, "00 78"},
      {{"BSpace"}, "08"},     {{"Enter"}, "0D"},    {{"-l", "é"}, "82"},
  };
  int n = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(s.send_keys(c.send));
    const std::string want = "key " + std::to_string(++n) + ": " + c.shown + " .";
    EXPECT_TRUE(s.wait_for(want, 5)) << c.send.back() << " should show " << want << "\n"
                                     << s.capture();
  }
  ASSERT_TRUE(s.send_keys({"Escape"}));
  expect_restored(s, "0");
}

TEST_F(TerminalE2E, SigtermRunsTheCleanupAndRestoresTheTerminal) {
  e2e::TmuxSession s(command_, dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("ready")) << s.capture();
  // The probe is the only child of the pane's shell.
  const std::string shell_pid = s.pane_value("#{pane_pid}");
  ASSERT_FALSE(shell_pid.empty());
  std::string probe_pid;
  if (std::FILE* p = popen(("pgrep -P " + shell_pid).c_str(), "r")) {
    char buf[64] = {};
    if (std::fgets(buf, sizeof buf, p) != nullptr) probe_pid = buf;
    pclose(p);
  }
  while (!probe_pid.empty() && probe_pid.back() == '\n') probe_pid.pop_back();
  ASSERT_FALSE(probe_pid.empty());
  ASSERT_EQ(std::system(("kill -TERM " + probe_pid).c_str()), 0);
  expect_restored(s, "143");
  EXPECT_TRUE(fs::exists(dir_ / "probe_cleanup.txt"));
}

}  // namespace
