// The twelve built-in text blocks of the screen toolkit. Block 10 is the
// interrupt-key dialog and block 11 the execute-command-processor dialog of
// the key reader; blocks 0-9 are kept empty. A block is its lines joined by
// NUL characters, with a stored line count.
#include <array>
#include <cassert>
#include <string>
#include <vector>

#include "framework/screen.h"

namespace framework {
namespace {

constexpr int kBlockCount = 12;

const std::vector<std::string> kInterruptDialog = {
    "YOU HAVE PRESSED THE INTERRUPT KEY!!!",
    "",
    "DO YOU REALLY WISH TO INTERRUPT THIS PROGRAM?",
    "a) IF YOU DO, PRESS THE INTERRUPT KEY AGAIN AND THE PROGRAM WILL",
    "   CLOSE ALL FILES AND GIVE CONTROL TO THE OPERATING SYSTEM",
    "",
    "b) PRESS ANY OTHER KEY TO CONTINUE WITH THE PROGRAM",
    "",
};

const std::vector<std::string> kExecuteDialog = {
    "YOU HAVE PRESSED THE 'EXECUTE COMMAND PROCESSOR' KEY!!!",
    "",
    "DO YOU REALLY WISH TO ENTER SYSTEM COMMANDS?",
    "a) IF YOU DO, PRESS THE EXECUTE KEY AGAIN AND THE PROGRAM WILL",
    "   GIVE UP CONTROL TO THE OPERATING SYSTEM",
    "",
    "b) PRESS ANY OTHER KEY TO CONTINUE WITH THE PROGRAM",
    "",
    "TO RETURN TO THE CURRENT PROGRAM ENTER 'EXIT' AND PRESS THE RETURN KEY",
};

const std::vector<std::string>& lines_of(int block) {
  assert(block >= 0 && block < kBlockCount);
  static const std::vector<std::string> empty;
  if (block == 10) return kInterruptDialog;
  if (block == 11) return kExecuteDialog;
  return empty;
}

// The stored form: lines separated by NUL.
const std::string& bytes_of(int block) {
  static const std::array<std::string, kBlockCount> stored = [] {
    std::array<std::string, kBlockCount> out;
    for (int b = 0; b < kBlockCount; ++b) {
      const auto& lines = lines_of(b);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out[b] += '\0';
        out[b] += lines[i];
      }
    }
    return out;
  }();
  return stored[block];
}

}  // namespace

void Screen::MSGSIZE(int& count, int& length, int block) {
  count = static_cast<int>(lines_of(block).size());
  length = static_cast<int>(bytes_of(block).size());
}

void Screen::MSGCOPY(std::string& buffer, int block) { buffer = bytes_of(block); }

std::vector<std::string> Screen::block_lines(int block) { return lines_of(block); }

}  // namespace framework
