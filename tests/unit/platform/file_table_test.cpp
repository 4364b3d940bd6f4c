// Numbered files on real temporary folders: sequential text in and out,
// random-access records, the BASIC error numbers of failed operations, and
// close-on-exec descriptors.
#include "platform/file_table.h"

#include <gtest/gtest.h>

#include "tests/support/test_helpers.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_faults.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using platform::FileMode;
using platform::FileTable;

using testing_support::make_file;

using testing_support::contents;

// Stops at the first false from read_line, which can mean a read error as well as the end; the
// lines read before it are still returned.
std::vector<std::string> read_all_lines(FileTable& files, int number) {
  std::vector<std::string> lines;
  std::string line;
  while (files.read_line(number, line)) lines.push_back(line);
  return lines;
}

// Open flags of every descriptor of this process that points into `folder`.
std::vector<long> open_flags_under(const fs::path& folder) {
  std::vector<long> flags;
  // The descriptor links hold resolved paths, so the folder is resolved as well before the two are
  // compared.
  fs::path canonical = fs::canonical(folder);
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    fs::path target = fs::read_symlink(e.path(), ec);
    if (ec || target.parent_path() != canonical) continue;
    std::ifstream info(fs::path("/proc/self/fdinfo") / e.path().filename());
    std::string key;
    // The fdinfo file is read word by word until the key "flags:"; the word after it is the open
    // flags in octal, hence base 8 below.
    while (info >> key) {
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        flags.push_back(std::stol(octal, nullptr, 8));
      }
    }
  }
  return flags;
}

TEST(SequentialFiles, WriteCrLfLinesVisibleOnClose) {
  testing_support::TempDir dir;
  make_file("OUT.TXT", "OLD\r\n");
  FileTable files;
  ASSERT_EQ(files.open(1, "out.txt", FileMode::Output), 0);
  EXPECT_EQ(files.write_line(1, "ONE"), 0);
  // write adds no line ending, so "TW" and the "O" of the next write_line become the single line
  // "TWO".
  EXPECT_EQ(files.write(1, "TW"), 0);
  EXPECT_EQ(files.write_line(1, "O"), 0);
  EXPECT_EQ(contents("OUT.TXT"), "OLD\r\n");  // a crash now would leave the old file
  EXPECT_EQ(files.close(1), 0);
  EXPECT_EQ(contents("OUT.TXT"), "ONE\r\nTWO\r\n");
  // Counts the entries of the folder: one means that the temporary file has become "OUT.TXT" and
  // not stayed beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);

  ASSERT_EQ(files.open(2, "OUT.TXT", FileMode::Append), 0);
  EXPECT_EQ(files.write_line(2, "THREE"), 0);
  ASSERT_EQ(files.open(3, "NEW.TXT", FileMode::Append), 0);  // append creates
  // Must finish each file as close does: the appended line appears after the old text, and
  // "NEW.TXT" exists though nothing was written to it.
  files.close_all();
  EXPECT_EQ(contents("OUT.TXT"), "ONE\r\nTWO\r\nTHREE\r\n");
  EXPECT_TRUE(fs::exists("NEW.TXT"));
  EXPECT_FALSE(files.is_open(2));
}

TEST(SequentialFiles, ReadLfOrCrLfUntilEndMark) {
  // In the 0x1A case the string is split before "B" because B is a hexadecimal digit, and "\x1aB"
  // would be read as one escape. What follows the mark is not returned, even when it is a whole
  // line.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    const char* what;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}, "CR LF"},
      {"A\nB\n", {"A", "B"}, "LF"},
      {"A\r\nB", {"A", "B"}, "last line without ending"},
      {"A\r\n\x1a"
       "B\r\n",
       {"A"},
       "0x1A ends the file"},
      {"A\x1a", {"A"}, "0x1A ends the last line"},
      {"A\rB\r\n", {"A\rB"}, "a lone CR stays in the line"},
      {"\r\n\r\n", {"", ""}, "empty lines"},
      {"", {}, "empty file"},
  };
  for (const auto& c : cases) {
    testing_support::TempDir dir;
    make_file("IN.TXT", c.bytes);
    FileTable files;
    ASSERT_EQ(files.open(1, "in.txt", FileMode::Input), 0) << c.what;
    EXPECT_EQ(read_all_lines(files, 1), c.lines) << c.what;
    EXPECT_TRUE(files.at_end(1)) << c.what;
  }
}

TEST(SequentialFiles, LineEndSplitAcrossReadChunks) {
  testing_support::TempDir dir;
  // 65535 bytes of text put the CR at offset 65535 and the LF at offset 65536, on either side of a
  // 64 KiB boundary. The pair must still count as one line ending, with no CR left on the first
  // line.
  const std::string first(65535, 'x');
  make_file("BIG.TXT", first + "\r\nEND\r\n");
  FileTable files;
  ASSERT_EQ(files.open(4, "BIG.TXT", FileMode::Input), 0);
  EXPECT_FALSE(files.at_end(4));
  EXPECT_EQ(read_all_lines(files, 4), (std::vector<std::string>{first, "END"}));
}

// Record n starts at byte (n - 1) * 4. Writing record 3 first fills bytes 8 to 11 and makes the
// file 12 bytes long, so the count is 3 although records 1 and 2 were never written.
TEST(RandomFiles, RecordsFromOneZeroPastTheEnd) {
  testing_support::TempDir dir;
  FileTable files;
  ASSERT_EQ(files.open(1, "R.RD", FileMode::Random, 4), 0);
  EXPECT_EQ(files.record_count(1), 0);
  EXPECT_EQ(files.put(1, 3, "CCCC"), 0);  // past the end extends the file
  EXPECT_EQ(files.put(1, 1, "A"), 0);     // short records are filled with zero bytes
  EXPECT_EQ(files.record_count(1), 3);
  std::string record;
  EXPECT_EQ(files.get(1, 1, record), 0);
  // The length is given because a string built from the bare literal would end at the first zero
  // byte.
  EXPECT_EQ(record, std::string("A\0\0\0", 4));
  EXPECT_EQ(files.get(1, 2, record), 0);
  EXPECT_EQ(record, std::string(4, '\0'));
  // Reading beyond the last record is not an error: the record comes back as zero bytes, and the
  // file stays at 12 bytes, as the contents below show.
  EXPECT_EQ(files.get(1, 9, record), 0);
  EXPECT_EQ(record, std::string(4, '\0'));
  files.close(1);
  EXPECT_EQ(contents("R.RD"), std::string("A\0\0\0\0\0\0\0CCCC", 12));

  ASSERT_EQ(files.open_existing(2, "r.rd", 4, false), 0);
  EXPECT_EQ(files.get(2, 3, record), 0);
  EXPECT_EQ(record, "CCCC");
  EXPECT_EQ(files.record_length(2), 4);
}

TEST(RandomFiles, OpenExistingNeverCreates) {
  testing_support::TempDir dir;
  FileTable files;
  // The last argument asks for read-only access, which is why the put further down gives 75. A
  // missing file gives 53 and is not created, whereas open in Random mode would make it.
  EXPECT_EQ(files.open_existing(1, "NONE.RD", 64, true), 53);
  EXPECT_FALSE(fs::exists("NONE.RD"));
  make_file("ONE.RD", std::string(64, 'Z'));
  ASSERT_EQ(files.open_existing(1, "one.rd", 64, true), 0);
  std::string record;
  EXPECT_EQ(files.get(1, 1, record), 0);
  EXPECT_EQ(record, std::string(64, 'Z'));
  EXPECT_EQ(files.put(1, 1, "X"), 75);  // read-only
  EXPECT_EQ(contents("ONE.RD"), std::string(64, 'Z'));
}

TEST(FileErrors, BasicErrorNumbers) {
  testing_support::TempDir dir;
  make_file("A.TXT", "x\r\n");
  fs::create_directory("FOLDER");
  FileTable files;
  std::string record;
  EXPECT_EQ(files.open(1, "MISSING.TXT", FileMode::Input), 53);
  EXPECT_EQ(files.open(1, "NODIR\\A.TXT", FileMode::Input), 76);
  EXPECT_EQ(files.open(1, "NODIR\\A.TXT", FileMode::Output), 76);
  EXPECT_EQ(files.open(0, "A.TXT", FileMode::Input), 52);
  EXPECT_EQ(files.open(256, "A.TXT", FileMode::Input), 52);
  EXPECT_EQ(files.open(1, "FOLDER", FileMode::Input), 75);
  EXPECT_EQ(files.open(1, "", FileMode::Input), 64);
  EXPECT_EQ(files.open(1, "B.RD", FileMode::Random, -1), 59);
  // None of the refused opens above may leave the number taken, or the next open of 1 would give
  // 55.
  EXPECT_FALSE(files.is_open(1));

  ASSERT_EQ(files.open(1, "A.TXT", FileMode::Input), 0);
  // "B.TXT" does not exist, yet the answer is 55 and not 53: the number is checked before the file
  // is looked for.
  EXPECT_EQ(files.open(1, "B.TXT", FileMode::Input), 55);   // number in use
  EXPECT_EQ(files.open(2, "a.txt", FileMode::Output), 55);  // file open elsewhere
  EXPECT_EQ(files.open(2, "a.txt", FileMode::Input), 0);    // reading twice is fine
  // 54 means that the number is open in a mode that does not allow the operation; 52, below, means
  // that it is not open at all.
  EXPECT_EQ(files.get(1, 1, record), 54);
  EXPECT_EQ(files.write_line(1, "no"), 54);
  EXPECT_EQ(files.get(9, 1, record), 52);
  EXPECT_EQ(files.write_line(9, "no"), 52);

  ASSERT_EQ(files.open(3, "B.RD", FileMode::Random, 8), 0);
  // Records count from 1, so 0 and -1 are refused with 63. Nine bytes for a record of 8 give 59
  // and are not cut to fit.
  EXPECT_EQ(files.get(3, 0, record), 63);
  EXPECT_EQ(files.put(3, -1, "x"), 63);
  EXPECT_EQ(files.put(3, 1, "123456789"), 59);
  EXPECT_FALSE(files.read_line(3, record));
  EXPECT_EQ(files.close(9), 0);
}

// Files the user may not read or write, whoever runs the test (root reads
// any file, so the refusal comes from the system call itself).
TEST(FileErrors, PermissionDenied) {
  testing_support::TempDir dir;
  platform::FileFaultScope faults;
  make_file("LOCKED.TXT", "secret");
  FileTable files;
  // Every open is refused, not just the first, because Random mode tries again read-only and that
  // second try would otherwise succeed.
  faults.arm({platform::FileCall::Open, EACCES, 0, platform::kEveryCall, -1, "LOCKED.TXT"});
  EXPECT_EQ(files.open(1, "LOCKED.TXT", FileMode::Input), 70);
  EXPECT_EQ(files.open(1, "LOCKED.TXT", FileMode::Output), 70);
  EXPECT_EQ(files.open(1, "LOCKED.TXT", FileMode::Append), 70);
  EXPECT_EQ(files.open(1, "LOCKED.TXT", FileMode::Random, 6), 70);
  EXPECT_FALSE(files.is_open(1));
  EXPECT_EQ(contents("LOCKED.TXT"), "secret");
  platform::reset_file_faults();

  // Readable but not writable: random access opens it read-only.
  faults.arm({platform::FileCall::Open, EACCES, 0, 1, -1, "LOCKED.TXT"});
  ASSERT_EQ(files.open(1, "LOCKED.TXT", FileMode::Random, 6), 0);
  std::string record;
  EXPECT_EQ(files.get(1, 1, record), 0);
  EXPECT_EQ(record, "secret");
  EXPECT_EQ(files.put(1, 1, "public"), 75);
  EXPECT_EQ(files.close(1), 0);
  EXPECT_EQ(contents("LOCKED.TXT"), "secret");
}

TEST(FileTableState, NameModeAndSameFile) {
  testing_support::TempDir dir;
  make_file("Def/Report.RL", "");
  FileTable files;
  ASSERT_EQ(files.open(5, "DEF\\REPORT.RL", FileMode::Append), 0);
  // The name comes back as the caller spelled it, not as it stands on disk. is_open_on, by
  // contrast, ignores case and takes either slash, but the mode must match too.
  EXPECT_EQ(files.name_of(5), "DEF\\REPORT.RL");
  EXPECT_EQ(files.mode_of(5), FileMode::Append);
  EXPECT_TRUE(files.is_open_on(5, "def/report.rl", FileMode::Append));
  EXPECT_FALSE(files.is_open_on(5, "def/report.rl", FileMode::Output));
  EXPECT_FALSE(files.is_open_on(5, "def/other.rl", FileMode::Append));
  EXPECT_FALSE(files.is_open_on(6, "def/report.rl", FileMode::Append));
  EXPECT_FALSE(files.name_of(6));
}

TEST(FileTableState, EveryDescriptorIsCloseOnExec) {
  testing_support::TempDir dir;
  make_file("IN.TXT", "x");
  // O_CLOEXEC as Linux shows it in the octal flags of fdinfo. Without it, a program started by
  // exec would inherit the open files.
  constexpr long kCloseOnExec = 02000000;
  FileTable files;
  ASSERT_EQ(files.open(1, "IN.TXT", FileMode::Input), 0);
  ASSERT_EQ(files.open(2, "OUT.TXT", FileMode::Output), 0);
  ASSERT_EQ(files.open(3, "APP.TXT", FileMode::Append), 0);
  ASSERT_EQ(files.open(4, "R.RD", FileMode::Random, 10), 0);
  // Number 4 has just created "R.RD", so this must come after it; open_existing would otherwise
  // find no file.
  ASSERT_EQ(files.open_existing(5, "R.RD", 10, true), 0);
  auto flags = open_flags_under(dir.path());
  // One descriptor for each of the five open numbers. The check on the count keeps the loop below
  // from passing on an empty list.
  ASSERT_EQ(flags.size(), 5u);
  for (long f : flags) EXPECT_NE(f & kCloseOnExec, 0) << std::oct << f;
  files.close_all();
  EXPECT_TRUE(open_flags_under(dir.path()).empty());
}

}  // namespace
