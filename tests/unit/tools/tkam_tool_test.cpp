// The built `tkam` program: dumps that round-trip every byte value, keys
// listed in unsigned byte order, and every bad input refused with a message
// and a non-zero exit status, leaving the file as it was; and a dump made
// while another program writes the file.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"
#include "tools/key_dump.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Runs tkam with `args` (already quoted where needed) and `input` on
// standard input, in the current folder.
ToolRun tkam(const std::string& args, const std::string& input = "") {
  write_file("stdin.txt", input);
  std::string command =
      std::string("'") + QUORVA_BIN_DIR + "/tkam' " + args + " <stdin.txt >stdout.txt 2>stderr.txt";
  int raw = std::system(command.c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = read_file("stdout.txt");
  run.err = read_file("stderr.txt");
  return run;
}

class TkamToolTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
};

TEST_F(TkamToolTest, DumpRoundTripsEveryKindOfByteInUnsignedOrder) {
  ASSERT_EQ(tkam("create BYTES.SY 6").status, 0);
  // Written in no particular order; the dump lists them by unsigned bytes.
  const std::string dump_in =
      "\\xFFtop\t-32768\n"
      "A\\x80\n"
      "A\\x7F\t32767\n"
      "A\\x00B\t0\n"
      "b\\\\sl\t2\n"
      "\\x00\n"
      "t\\x09\\x0D\t1\n"
      "~ lo\\x7fw\n";
  write_file("in.dump", dump_in);
  ToolRun load = tkam("load BYTES.SY in.dump");
  ASSERT_EQ(load.status, 0) << load.err;
  const std::string expected =
      "\\x00\n"
      "A\\x00B\t0\n"
      "A\\x7F\t32767\n"
      "A\\x80\n"
      "b\\\\sl\t2\n"
      "t\\x09\\x0D\n"
      "~ lo\\x7Fw\n"
      "\\xFFtop\t-32768\n";
  ToolRun dump = tkam("dump BYTES.SY");
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out, expected);

  // The dump loads (from standard input) into an equal file.
  ASSERT_EQ(tkam("create COPY.SY 6").status, 0);
  ASSERT_EQ(tkam("load COPY.SY", dump.out).status, 0);
  EXPECT_EQ(tkam("dump copy.sy").out, expected);
  EXPECT_EQ(tkam("info COPY.SY").out, "key length: 6\nduplicate flag: U\nkeys: 8\n");
}

TEST_F(TkamToolTest, DuplicateFileDumpsUserKeysInTheOrderAdded) {
  ASSERT_EQ(tkam("create DUP.PD 5 D").status, 0);
  ASSERT_EQ(tkam("load DUP.PD", "B\t1\nA\t7\nB\t3\nB\t2\n").status, 0);
  const std::string expected = "A\t7\nB\nB\t3\nB\t2\n";
  EXPECT_EQ(tkam("dump DUP.PD").out, expected);
  ASSERT_EQ(tkam("create AGAIN.PD 5 D").status, 0);
  ASSERT_EQ(tkam("load AGAIN.PD", expected).status, 0);
  EXPECT_EQ(tkam("dump AGAIN.PD").out, expected);
  EXPECT_EQ(tkam("info AGAIN.PD").out, "key length: 5\nduplicate flag: D\nkeys: 4\n");
}

TEST_F(TkamToolTest, BadInputIsRefusedAndAddsNothing) {
  ASSERT_EQ(tkam("create KEYS.SY 4").status, 0);
  ASSERT_EQ(tkam("load KEYS.SY", "OLD\n").status, 0);
  write_file("TEXT.SY", "just text\n");
  std::filesystem::create_directory("FOLDER");
  struct Case {
    const char* args;
    const char* input;
    const char* message;  // part of the message on standard error
  } cases[] = {
      {"load KEYS.SY", "NEW\nOLD\n", "line 2"},    // already in the unique file
      {"load KEYS.SY", "NEW\nNEW\n", "line 2"},    // twice in the dump
      {"load KEYS.SY", "NEW\nFIVE5\n", "line 2"},  // longer than the key length
      {"load KEYS.SY", "NEW\nA\\x4\n", "line 2"},  // short escape
      {"load KEYS.SY", "NEW\nN\\q\n", "line 2"},   // unknown escape
      {"load KEYS.SY", "A\nB\nC\tx\n", "line 3"},  // record not a number
      {"load KEYS.SY", "A\tB\t3\n", "line 1"},     // two TABs
      {"load KEYS.SY", "A\t40000\n", "line 1"},    // record out of range
      {"load KEYS.SY", "A\n\nB\n", "line 2"},      // empty line
      {"load KEYS.SY", "A\n\tB\n", "line 2"},      // no key
      {"load KEYS.SY", "A\nraw\x80\n", "line 2"},  // raw byte outside 0x20-0x7E
      {"load TEXT.SY", "A\n", "not a keyed file"},
      {"dump TEXT.SY", "", "not a keyed file"},
      {"info TEXT.SY", "", "not a keyed file"},
      // The system's reason, where the system has one.
      {"info MISSING.SY", "", "tkam: MISSING.SY: cannot open: No such file or directory"},
      {"dump FOLDER", "", "tkam: FOLDER: cannot open: Is a directory"},
      {"load KEYS.SY NO.DUMP", "", "tkam: NO.DUMP: cannot read the dump: No such file or directory"},
      {"load KEYS.SY FOLDER", "", "tkam: KEYS.SY: cannot read the dump: Is a directory; nothing loaded"},
      {"create NO/NEW.SY 4", "", "tkam: NO/NEW.SY: cannot create: No such file or directory"},
      {"create KEYS.SY 4", "", "exists"},
      {"create NEW.SY 111", "", "NEW.SY"},
      {"create NEW.SY 0", "", "NEW.SY"},
      {"create NEW.SY 4 X", "", "NEW.SY"},
      {"create NEW.SY four", "", "four"},
      {"frobnicate", "", "frobnicate"},
      {"", "", "tkam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + std::string(" <<< ") + c.input);
    ToolRun run = tkam(c.args, c.input);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(tkam("dump KEYS.SY").out, "OLD\n");
  }
  // A raw NUL, and a line longer than any a key can make (110 bytes, each
  // written \xHH, a TAB and a record number).
  for (const std::string& input : {std::string("NEW\nN\0W\n", 8), "NEW\n" + std::string(449, 'L') + "\n"}) {
    SCOPED_TRACE(input.size());
    ToolRun run = tkam("load KEYS.SY", input);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    EXPECT_EQ(tkam("dump KEYS.SY").out, "OLD\n");
  }
  EXPECT_FALSE(std::filesystem::exists("NEW.SY"));
  EXPECT_EQ(read_file("TEXT.SY"), "just text\n");
}

// A dump large enough that the load's changes no longer fit SQLite's page
// cache and go to the file's log before the bad last line is read.
TEST_F(TkamToolTest, LoadThatFailsOnItsLastLineLeavesTheFileAsItWas) {
  ASSERT_EQ(tkam("create KEYS.SY 8").status, 0);
  ASSERT_EQ(tkam("load KEYS.SY", "OLD\n").status, 0);
  std::string keys;
  for (int n = 0; n < 100000; ++n)
    keys += "K" + std::to_string(1000000 + n) + "\t" + std::to_string(n % 500) + "\n";
  struct Case {
    const char* last_line;
    const char* message;
  } cases[] = {
      {"OLD\n", "line 100001: key already on file"},
      {"K1000007\n", "line 100001: key already on file"},
      {"BAD\\x\n", "line 100001: bad escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_line);
    write_file("big.dump", keys + c.last_line);
    for (bool from_standard_input : {false, true}) {
      SCOPED_TRACE(from_standard_input ? "standard input" : "named dump");
      ToolRun run =
          from_standard_input ? tkam("load KEYS.SY", keys + c.last_line) : tkam("load KEYS.SY big.dump");
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(tkam("dump KEYS.SY").out, "OLD\n");
    }
  }
  // Without the bad line the same dump loads whole.
  write_file("big.dump", keys);
  ASSERT_EQ(tkam("load KEYS.SY big.dump").status, 0);
  EXPECT_EQ(tkam("info KEYS.SY").out, "key length: 8\nduplicate flag: U\nkeys: 100001\n");
}

// A dump is the file as it stood when the dump began: keys another program
// adds while the dump is being written (here at its first block of text),
// before and after the keys written so far, are not in it.
TEST_F(TkamToolTest, ADumpIsTheFileAsItStoodWhenItBegan) {
  std::string keys, added;
  for (int i = 0; i < 20000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "KEY%06d", i);
    (i % 2 == 0 ? keys : added) += std::string(key) + "\n";
  }
  added += "ZZZ\n";
  write_file("keys.dump", keys);
  write_file("added.dump", added);
  ASSERT_EQ(tkam("create KEYS.SY 12").status, 0);
  ASSERT_EQ(tkam("load KEYS.SY keys.dump").status, 0);

  // The other program runs the moment the dump hands over its first text.
  class AddingBuffer : public std::stringbuf {
   protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      if (!added_) {
        added_ = true;
        loaded_ = tkam("load KEYS.SY added.dump").status;
      }
      return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
      xsputn("", 0);
      return std::stringbuf::overflow(c);
    }

   public:
    bool added_ = false;
    int loaded_ = -1;
  } buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  platform::KeyedEngine engine;
  EXPECT_EQ(tools::write_dump(engine, "KEYS.SY", out, err), 0) << err.str();
  ASSERT_EQ(buffer.loaded_, 0);
  EXPECT_TRUE(buffer.str() == keys) << "the dump holds keys added after it began";
  EXPECT_EQ(tkam("info KEYS.SY").out, "key length: 12\nduplicate flag: U\nkeys: 20001\n");
}

TEST_F(TkamToolTest, HelpAndVersion) {
  ToolRun help = tkam("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("tkam create FILE KEYLENGTH [U|D]"), std::string::npos);
  ToolRun version = tkam("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tkam 0.1.0\n");
}

}  // namespace
