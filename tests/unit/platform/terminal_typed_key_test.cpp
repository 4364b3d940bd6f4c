// The terminal's look at a key already typed, on a pseudo-terminal: it
// returns the key without showing the screen, where a key wait shows the
// changed screen first.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/terminal.h"

namespace {

class TerminalOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    setenv("TERM", "xterm-256color", 1);
    platform::TerminalOptions options;
    options.input = fdopen(dup(slave_), "r");
    options.output = fdopen(dup(slave_), "w");
    options.handle_signals = false;
    std::string error;
    terminal_ = platform::Terminal::open(video_, error, options);
    ASSERT_TRUE(terminal_) << error;
    terminal_->present();
    sent();
  }
  void TearDown() override {
    if (terminal_) terminal_->shutdown();
    close(master_);
    close(slave_);
  }

  // What the terminal sent since the last call: a marker is written after
  // it on the same terminal and everything before the marker is read.
  std::string sent() {
    const std::string marker = "\x01mark" + std::to_string(++marks_) + "\x01";
    EXPECT_EQ(write(slave_, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto at = output_.find(marker); at != std::string::npos) {
        std::string before = output_.substr(0, at);
        output_.erase(0, at + marker.size());
        return before;
      }
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) output_.append(buf, static_cast<std::size_t>(n));
      }
    }
    ADD_FAILURE() << "the marker never came";
    return {};
  }
  // Types `keys` and waits until the program side can read them.
  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    struct pollfd p = {slave_, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 10000), 0);
  }

  int master_ = -1, slave_ = -1, marks_ = 0;
  std::string output_;
  platform::Video video_;
  std::unique_ptr<platform::Terminal> terminal_;
};

TEST_F(TerminalOnPty, TypedKeyLeavesTheScreenAlone) {
  EXPECT_EQ(terminal_->typed_key(), std::nullopt);
  video_.at(10, 10).ch = 'Q';
  type("a");
  EXPECT_EQ(terminal_->typed_key(), std::optional<platform::KeyValue>("a"));
  EXPECT_EQ(sent().find('Q'), std::string::npos);
  // A key wait shows the changed screen first.
  EXPECT_EQ(terminal_->wait_key(0), std::nullopt);
  EXPECT_NE(sent().find('Q'), std::string::npos);
}

}  // namespace
