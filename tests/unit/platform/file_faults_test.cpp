// The error paths of the file services, reached through injected faults of
// the system calls: whole-file writes, renames, copies and numbered files
// that fail to open, write, flush, close or rename leave the old file as it
// was and no temporary file behind, and report the failure (the errno, or
// the BASIC error number the user is shown) instead of success.
#include "platform/file_faults.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/error_window.h"
#include "framework/frame.h"
#include "framework/main_menu.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "framework/text_items.h"
#include "painter/report_files.h"
#include "platform/dos_files.h"
#include "platform/file_table.h"
#include "programs/veskar.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using platform::FileCall;
using platform::FileFault;
using platform::FileMode;
using platform::FileTable;
using testing_support::contents;
using testing_support::make_file;

// Directory order is unspecified, so the names are sorted before they are compared with a literal
// list. A temporary file left behind shows up as an extra name and breaks the comparison.
std::vector<std::string> folder_listing() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Descriptors of this process open on entries of the current folder.
int descriptors_in_folder() {
  // The links under /proc/self/fd hold resolved absolute paths, so the folder must be canonical
  // too. Reached through a symbolic link, it would match nothing and the count would be 0 whatever
  // was open.
  const fs::path here = fs::canonical(".");
  int count = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    // A link that cannot be read is skipped instead of throwing. Pipes and sockets have targets
    // such as "pipe:[123]" with an empty parent path, so they do not count, and neither does a
    // descriptor open on the folder itself.
    std::error_code ec;
    fs::path target = fs::read_symlink(e.path(), ec);
    if (!ec && target.parent_path() == here) ++count;
  }
  return count;
}

// The fields not set here keep their defaults, which let the fault strike the first matching call,
// once. With an empty `path` it applies to whichever file the call is on.
FileFault fault(FileCall call, int error, std::string path = {}) {
  FileFault f;
  f.call = call;
  f.error = error;
  f.path_contains = std::move(path);
  return f;
}

// The write first takes just `bytes` bytes without an error, and the call that carries on with the
// rest fails with `error_after`. With 3 and ENOSPC, three bytes reach the temporary file before
// the disk is full.
FileFault short_write(long bytes, int error_after) {
  FileFault f = fault(FileCall::Write, error_after);
  f.short_write = bytes;
  return f;
}

const char* call_name(FileCall call) {
  switch (call) {
    case FileCall::Open:
      return "open";
    case FileCall::Read:
      return "read";
    case FileCall::Write:
      return "write";
    case FileCall::Fsync:
      return "fsync";
    case FileCall::Close:
      return "close";
    case FileCall::Rename:
      return "rename";
  }
  return "?";
}

// Members are destroyed in reverse order, so the faults are lifted before the temporary folder is
// cleared away. The tests use bare file names and count every entry, which relies on `dir` being a
// fresh current folder.
class FileFaults : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  platform::FileFaultScope faults;  // every fault is gone when a test ends
};

// The cases follow a whole-file write through its steps: open, write, fsync, close and rename.
// Whichever step fails, the caller must get the errno of that step and not one left by the
// clearing up after it.
TEST_F(FileFaults, WholeFileWriteKeepsTheOldFileAndReportsTheErrno) {
  const FileFault cases[] = {
      fault(FileCall::Open, ENOSPC), fault(FileCall::Open, EACCES),  fault(FileCall::Write, ENOSPC),
      fault(FileCall::Write, EFBIG), short_write(3, ENOSPC),         short_write(0, EDQUOT),
      fault(FileCall::Fsync, EIO),   fault(FileCall::Close, EDQUOT), fault(FileCall::Rename, EACCES),
  };
  for (const FileFault& c : cases) {
    SCOPED_TRACE(std::string(call_name(c.call)) + " errno " + std::to_string(c.error) + " short " +
                 std::to_string(c.short_write));
    make_file("X.RL", "old layout\r\n");
    // Drops what the round before left armed and sets the strike count back to 0, so that the
    // count checked below belongs to this case alone.
    platform::reset_file_faults();
    platform::arm_file_fault(c);
    int error = 0;
    // The lower-case name must find the existing "X.RL". A write that treated it as another file
    // would leave a second entry in the folder.
    EXPECT_FALSE(platform::write_whole_file("x.rl", "new layout, longer than the old\r\n", &error));
    EXPECT_EQ(error, c.error);
    // At least one, not exactly one: a short write counts as a strike by itself, and the error on
    // the following call is another.
    EXPECT_GE(platform::file_faults_struck(), 1);
    EXPECT_EQ(contents("X.RL"), "old layout\r\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"X.RL"});
    EXPECT_EQ(descriptors_in_folder(), 0);
  }
}

// The text is 16 bytes long and the first write takes 4, so the other 12 must be sent from where
// the disk stopped. Starting over would repeat "a wh", and giving up would cut the file short.
TEST_F(FileFaults, ShortWritesAreCarriedOnToTheEnd) {
  FileFault f = short_write(4, ENOSPC);
  f.times = 0;  // the disk takes the rest on the next call
  platform::arm_file_fault(f);
  ASSERT_TRUE(platform::write_whole_file("X.RL", "a whole layout\r\n"));
  EXPECT_EQ(platform::file_faults_struck(), 1);
  EXPECT_EQ(contents("X.RL"), "a whole layout\r\n");
}

TEST_F(FileFaults, FaultsCountOnlyTheirPathAndStrikeAfterTheCallsLetThrough) {
  // Renames count here when their path contains "B.TXT", so the three saves of A.TXT use up
  // nothing. The first two saves of B.TXT are let through, the third fails, and the fourth
  // succeeds because the fault strikes once.
  FileFault f = fault(FileCall::Rename, EACCES, "B.TXT");
  f.after = 2;
  platform::arm_file_fault(f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(platform::write_whole_file("A.TXT", "a"));
  EXPECT_TRUE(platform::write_whole_file("B.TXT", "1"));
  EXPECT_TRUE(platform::write_whole_file("B.TXT", "2"));
  EXPECT_FALSE(platform::write_whole_file("B.TXT", "3"));
  EXPECT_TRUE(platform::write_whole_file("B.TXT", "4"));  // one call only
  EXPECT_EQ(contents("B.TXT"), "4");

  // A fault that is armed but has not struck yet must go with the reset as well: the next write
  // succeeds and the count stays at 0.
  platform::arm_file_fault(fault(FileCall::Write, ENOSPC));
  platform::reset_file_faults();
  EXPECT_TRUE(platform::write_whole_file("B.TXT", "5"));
  EXPECT_EQ(platform::file_faults_struck(), 0);
}

// Each round starts with "R.BRL" alone in the folder, and after the refused rename it must still
// be alone, under its old name and with its old text.
TEST_F(FileFaults, RenameReportsTheErrnoAndMovesNothing) {
  struct Case {
    FileFault fault;
    int error;
  };
  for (const Case& c :
       {Case{fault(FileCall::Rename, EACCES), EACCES}, Case{fault(FileCall::Rename, EXDEV), EXDEV},
        Case{fault(FileCall::Rename, EROFS), EROFS}}) {
    SCOPED_TRACE(c.error);
    make_file("R.BRL", "backup");
    platform::reset_file_faults();
    platform::arm_file_fault(c.fault);
    int error = 0;
    EXPECT_FALSE(platform::rename_file("r.brl", "R.RL", &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"R.BRL"});
    EXPECT_EQ(contents("R.BRL"), "backup");
  }
  // Onto another file: refused without any fault, as on DOS.
  make_file("R.RL", "current");
  int error = 0;
  // "R.BRL" is still there from the rounds above, and their last fault is spent, so this refusal
  // comes from rename_file itself. The plain POSIX rename would replace "R.RL" without a word. The
  // target is spelled in lower case, so the check has to ignore case.
  EXPECT_FALSE(platform::rename_file("R.BRL", "r.rl", &error));
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(platform::basic_file_error(error), framework::kFileAlreadyExists);
  // Cleared so that the ENOENT below can come from this call alone, not from the EEXIST before it.
  error = 0;
  EXPECT_FALSE(platform::rename_file("GONE.BRL", "G.RL", &error));
  EXPECT_EQ(error, ENOENT);
}

// Source and destination are both opened and closed during a copy, so those cases name the file
// they mean: "A.RD" for the source, ".B.RD." for the temporary file beside the destination. Write,
// fsync and rename concern the destination alone and need no name.
TEST_F(FileFaults, CopyKeepsTheDestinationAndTheSourceAndReportsTheErrno) {
  const FileFault cases[] = {
      fault(FileCall::Open, EACCES, "A.RD"),    // the source
      fault(FileCall::Open, ENOSPC, ".B.RD."),  // the temporary destination
      fault(FileCall::Read, EIO, "A.RD"),
      fault(FileCall::Write, ENOSPC),
      short_write(5, EFBIG),
      fault(FileCall::Fsync, EIO),
      fault(FileCall::Close, EIO, ".B.RD."),
      fault(FileCall::Rename, EACCES),
  };
  for (const FileFault& c : cases) {
    SCOPED_TRACE(std::string(call_name(c.call)) + " errno " + std::to_string(c.error));
    make_file("A.RD", std::string(70000, 'S'));  // more than one read and write
    make_file("B.RD", "old destination");
    platform::reset_file_faults();
    platform::arm_file_fault(c);
    int error = 0;
    EXPECT_FALSE(platform::copy_file("a.rd", "b.rd", &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(contents("B.RD"), "old destination");
    EXPECT_EQ(contents("A.RD"), std::string(70000, 'S'));
    EXPECT_EQ(folder_listing(), (std::vector<std::string>{"A.RD", "B.RD"}));
    EXPECT_EQ(descriptors_in_folder(), 0);
  }
}

// A sequential output file written in two lines, with `f` armed after the
// open; what write_line and close return, and what the disk then holds.
struct OutputCase {
  // Armed after the open and the first line have succeeded, so it strikes in the second write_line
  // or in close.
  FileFault fault;
  int write_result;  // of the second write_line
  int close_result;
};

// A failed write is reported by write_line and again by close, although the fault strikes once.
// The number remembers its failure, and close must not put the incomplete text in place of the old
// file. Fsync, close and rename first happen inside close, so in those cases write_line still
// returns 0.
TEST_F(FileFaults, SequentialOutputThatFailsKeepsTheOldFile) {
  using namespace framework;
  for (const OutputCase& c : {
           OutputCase{fault(FileCall::Write, ENOSPC), kDiskFull, kDiskFull},
           OutputCase{fault(FileCall::Write, EFBIG), kDiskFull, kDiskFull},
           OutputCase{short_write(2, EDQUOT), kDiskFull, kDiskFull},
           OutputCase{fault(FileCall::Write, EIO), kDeviceIoError, kDeviceIoError},
           OutputCase{fault(FileCall::Fsync, EIO), 0, kDeviceIoError},
           OutputCase{fault(FileCall::Close, ENOSPC), 0, kDiskFull},
           OutputCase{fault(FileCall::Rename, EACCES), 0, kPermissionDenied},
       }) {
    SCOPED_TRACE(std::string(call_name(c.fault.call)) + " errno " + std::to_string(c.fault.error));
    make_file("OUT.TXT", "old\r\n");
    platform::reset_file_faults();
    FileTable files;
    ASSERT_EQ(files.open(1, "out.txt", FileMode::Output), 0);
    ASSERT_EQ(files.write_line(1, "first"), 0);
    platform::arm_file_fault(c.fault);
    EXPECT_EQ(files.write_line(1, "second"), c.write_result);
    EXPECT_EQ(files.close(1), c.close_result);
    // Even a close that reports an error gives the number up, so the program can open it again.
    EXPECT_FALSE(files.is_open(1));
    EXPECT_EQ(contents("OUT.TXT"), "old\r\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"OUT.TXT"});
    EXPECT_EQ(descriptors_in_folder(), 0);
  }
}

TEST_F(FileFaults, FailedOpensGiveTheBasicErrorAndOpenNothing) {
  using namespace framework;
  struct Case {
    FileMode mode;
    FileFault fault;
    int expected;
  };
  // Made once for all the cases: no failed open may empty or replace it, not even one for Output.
  make_file("DATA.TXT", "line\r\n");
  for (const Case& c : {
           Case{FileMode::Input, fault(FileCall::Open, EACCES), kPermissionDenied},
           Case{FileMode::Input, fault(FileCall::Open, EMFILE), kTooManyFiles},
           Case{FileMode::Input, fault(FileCall::Open, EIO), kDeviceIoError},
           Case{FileMode::Output, fault(FileCall::Open, EACCES), kPermissionDenied},
           Case{FileMode::Output, fault(FileCall::Open, ENOSPC), kDiskFull},
           Case{FileMode::Output, fault(FileCall::Open, EROFS), kPermissionDenied},
           Case{FileMode::Append, fault(FileCall::Open, EDQUOT), kDiskFull},
           Case{FileMode::Append, fault(FileCall::Open, EACCES), kPermissionDenied},
       }) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " errno " + std::to_string(c.fault.error));
    platform::reset_file_faults();
    platform::arm_file_fault(c.fault);
    FileTable files;
    EXPECT_EQ(files.open(1, "data.txt", c.mode), c.expected);
    EXPECT_FALSE(files.is_open(1));
    EXPECT_EQ(contents("DATA.TXT"), "line\r\n");
    EXPECT_EQ(folder_listing(), std::vector<std::string>{"DATA.TXT"});
    EXPECT_EQ(descriptors_in_folder(), 0);
  }
}

// read_line returns false both on an error and at the end of the file, and read_error tells the
// two apart: an error number for the first, 0 for the second.
TEST_F(FileFaults, AReadErrorEndsInputAndIsToldApartFromTheEnd) {
  make_file("IN.TXT", "one\r\ntwo\r\n");
  FileTable files;
  ASSERT_EQ(files.open(1, "IN.TXT", FileMode::Input), 0);
  ASSERT_EQ(files.open(2, "IN.TXT", FileMode::Input), 0);
  // Armed after both opens and good for one read. Number 1 reads first and takes the fault, so
  // number 2 finds the same file readable.
  platform::arm_file_fault(fault(FileCall::Read, EIO));
  std::string line;
  EXPECT_FALSE(files.read_line(1, line));
  EXPECT_EQ(files.read_error(1), framework::kDeviceIoError);
  // The other number reads the whole file and ends at its end.
  EXPECT_TRUE(files.read_line(2, line));
  EXPECT_EQ(line, "one");
  EXPECT_TRUE(files.read_line(2, line));
  EXPECT_FALSE(files.read_line(2, line));
  EXPECT_EQ(files.read_error(2), 0);
}

// 16 bytes at a record length of 8 make two records. Writing record 3 would extend the file, so
// after the failed put the count must still be 2 and the bytes unchanged.
TEST_F(FileFaults, RandomRecordsThatCannotBeWrittenOrReadGiveTheBasicError) {
  make_file("R.RD", std::string(16, 'A'));
  FileTable files;
  ASSERT_EQ(files.open(1, "R.RD", FileMode::Random, 8), 0);
  platform::arm_file_fault(fault(FileCall::Write, ENOSPC));
  EXPECT_EQ(files.put(1, 3, "new"), framework::kDiskFull);
  std::string record;
  // The write fault has been spent by the put above, so this one alone decides what the get
  // returns.
  platform::arm_file_fault(fault(FileCall::Read, EIO));
  EXPECT_EQ(files.get(1, 1, record), framework::kDeviceIoError);
  EXPECT_EQ(files.record_count(1), 2);
  // Unlike sequential output, a random file does not repeat an earlier failed put when it is
  // closed.
  EXPECT_EQ(files.close(1), 0);
  EXPECT_EQ(contents("R.RD"), std::string(16, 'A'));
}

// The painter's files on a disk that fails: a save that cannot be written
// raises the run-time error whose text the user sees and leaves the report
// as it was; a backup that cannot be made is not reported as made.
class PainterFileFaults : public FileFaults {
 protected:
  // The installation files and the "DEF" folder are in place before start_up runs. The base class
  // has already made the temporary folder, so they are copied there and not into the source tree.
  PainterFileFaults() {
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"})
      fs::copy_file(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, name);
    fs::create_directory("DEF");
    framework::start_up(p, programs::veskar_traits());
    p.config.definition_directory = "DEF\\";
  }
  static std::vector<std::string> def_listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("DEF")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before `p`, which is built from tm.machine. Members are made in this order and
  // destroyed in reverse, so the machine outlives the program that uses it.
  testing_support::TestMachine tm;
  framework::Program p{tm.machine};
};

// The faults name "REP.RL", so it is the layout that fails, not the definition in "REP.RD". Both
// must survive: a new definition beside an old layout would be a report that does not fit
// together.
TEST_F(PainterFileFaults, ASaveOnAFailingDiskRaisesItsErrorAndKeepsTheReport) {
  struct Case {
    FileFault fault;
    const char* description;
  };
  for (const Case& c : {Case{fault(FileCall::Write, ENOSPC, "REP.RL"), "Disk full"},
                        Case{fault(FileCall::Write, EFBIG, "REP.RL"), "Disk full"},
                        Case{fault(FileCall::Rename, EACCES, "REP.RL"), "Permission denied"},
                        Case{fault(FileCall::Close, ENOSPC, "REP.RL"), "Disk full"},
                        Case{fault(FileCall::Write, EDQUOT, "REP.RL"), "Disk full"},
                        Case{fault(FileCall::Fsync, EIO, "REP.RL"), "Device I/O error"}}) {
    SCOPED_TRACE(c.description);
    make_file("DEF/REP.RL", "OLD\r\n");
    painter::open_report_definition(p, "REP");
    painter::Report r;
    r.name = "REP";
    r.width = 3;
    r.description = "Old";
    painter::write_report_definition(p, r);
    // Taken after the first definition is written and before the description changes to "New". If
    // the failed save had touched "REP.RD", the two contents would differ.
    const std::string rd_before = contents("DEF/REP.RD");
    r.description = "New";
    r.clear_layout();
    r.lines[1] = "NEW";
    platform::reset_file_faults();
    // Armed right before the save, so that opening the report and writing its first definition go
    // through undisturbed.
    platform::arm_file_fault(c.fault);
    int number = testing_support::runtime_error_number([&] { painter::save_report_files(p, r); });
    painter::close_report_definition(p);
    EXPECT_STREQ(framework::error_description(number), c.description);
    EXPECT_EQ(contents("DEF/REP.RL"), "OLD\r\n");
    EXPECT_EQ(contents("DEF/REP.RD"), rd_before);
    EXPECT_EQ(def_listing(), (std::vector<std::string>{"REP.RD", "REP.RL"}));
    // The next round starts without a definition, as this one did. The layout needs no such step
    // because make_file writes it afresh.
    ASSERT_TRUE(platform::delete_file("DEF\\REP.RD"));
  }
}

// Either backup may be the one that fails, the definition's (brd) or the layout's (brl). In each
// case make_backups must return false and leave the originals alone.
TEST_F(PainterFileFaults, ABackupThatCannotBeCopiedIsNotMade) {
  for (const FileFault& f :
       {fault(FileCall::Open, ENOSPC, "REP.brd"), fault(FileCall::Write, ENOSPC, "REP.brl"),
        fault(FileCall::Rename, EACCES, "REP.brd")}) {
    SCOPED_TRACE(std::string(call_name(f.call)) + " errno " + std::to_string(f.error));
    make_file("DEF/REP.RL", "layout\r\n");
    make_file("DEF/REP.RD", "definition");
    platform::reset_file_faults();
    platform::arm_file_fault(f);
    EXPECT_FALSE(painter::make_backups(p, "REP"));
    EXPECT_EQ(platform::file_faults_struck(), 1);
    EXPECT_EQ(contents("DEF/REP.RL"), "layout\r\n");
    EXPECT_EQ(contents("DEF/REP.RD"), "definition");
    // The other backup may have been made before the failure, so the listing is not compared with
    // a fixed one. What it must not hold is a temporary file.
    std::vector<std::string> listing = def_listing();
    EXPECT_TRUE(std::none_of(listing.begin(), listing.end(),
                             [](const std::string& n) { return n.find(".tmp") != std::string::npos; }));
    painter::delete_backups(p, "REP");
  }
}

// What the user is shown: the description the error window gives the number
// an installation file's failure raises.
TEST_F(FileFaults, StartUpFileFailuresNameTheirCauseInTheErrorWindow) {
  struct Case {
    FileFault fault;
    bool folder;  // FD01 is a folder, no fault needed
    const char* description;
  };
  for (const Case& c : {Case{fault(FileCall::Open, EACCES, "FD01"), false, "Permission denied"},
                        Case{fault(FileCall::Read, EIO, "FD01"), false, "Device I/O error"},
                        Case{fault(FileCall::Open, EMFILE, "FD01"), false, "Too many files"},
                        Case{{}, true, "Path/File access error"}}) {
    SCOPED_TRACE(c.description);
    // A new folder for every round, because "FD01" is a file in some rounds and a folder in the
    // last, and one name cannot be both.
    testing_support::TempDir inner;
    if (c.folder) fs::create_directory("FD01");
    else make_file("FD01", "a configuration");
    platform::reset_file_faults();
    if (!c.folder) platform::arm_file_fault(c.fault);
    int number =
        testing_support::runtime_error_number([] { framework::read_installation_file("FD01", 1250); });
    EXPECT_STREQ(framework::error_description(number), c.description);
  }
  // The last round armed nothing, so this is a file that really is missing.
  EXPECT_EQ(testing_support::runtime_error_number([] { framework::read_installation_file("NONE", 1); }),
            framework::kFileNotFound);
}

// The whole way to the user: an installation file the program may not read
// stops the start-up with the error window naming it, whoever runs it.
TEST_F(FileFaults, TheErrorWindowNamesTheFailureOfAStartUpFile) {
  // All three files are present and readable, which leaves the fault on "FD01" as the one reason
  // for the start-up to stop.
  for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"})
    fs::copy_file(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, name);
  platform::arm_file_fault(fault(FileCall::Open, EACCES, "FD01"));
  testing_support::TestMachine m;
  m.keyboard.type("{Wait 1}x");  // any key but the space bar leaves the window
  framework::ProgramTraits traits;
  traits.identity = "VESKAR";
  traits.key_definition_count = 110;
  // Set by the program's body, which must not run when an installation file cannot be read.
  bool body_ran = false;
  traits.body = [&](framework::Program&) { body_ran = true; };
  framework::run_program(m.machine, traits);
  EXPECT_FALSE(body_ran);
  EXPECT_EQ(m.sound.beeps, 3);
  // The description is 17 characters long and starts at offset 5 of the row. On a mismatch the
  // whole screen is printed.
  EXPECT_EQ(m.row(11).substr(5, 17), "Permission denied") << m.dump();
}

// The end of the session on a full disk: the error the main menu raises, and
// no "QUORVA1.BAT" that could end the next session too early.
TEST_F(FileFaults, TheEndSessionFileOnAFullDisk) {
  for (const FileFault& f : {fault(FileCall::Write, ENOSPC), fault(FileCall::Open, EDQUOT)}) {
    SCOPED_TRACE(call_name(f.call));
    platform::reset_file_faults();
    platform::arm_file_fault(f);
    // Caught here and not through runtime_error_number, because the location is checked as well as
    // the number. ADD_FAILURE covers the case where nothing is raised.
    try {
      framework::write_end_session_file();
      ADD_FAILURE() << "no run-time error";
    } catch (const framework::RuntimeError& e) {
      EXPECT_STREQ(framework::error_description(e.number), "Disk full");
      EXPECT_EQ(e.location, 1710);
    }
    // An empty folder rules out both the batch file and a temporary one, whether the open or the
    // write failed.
    EXPECT_TRUE(folder_listing().empty());
  }
}

}  // namespace
