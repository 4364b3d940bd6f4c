// The utility routines: text formatting, DELAY on an injected clock, the
// directory search, KILLFILE, RENAMEFILE, OPENFILE and LASTDT on real
// temporary folders.
#include "framework/utilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

using testing_support::make_file;

// Exercises free functions that hand their results back through reference arguments: text
// formatting, delays, file search, file changes and file stamps. Outputs are often preset to a
// telltale value such as "junk" or -1, so a routine that leaves one untouched is noticed. DELAY
// takes its clock as an argument, and the waits are measured on that clock instead of in real
// time. The file tests set up a temporary folder first and then use relative names, often in
// another letter case than on disk, because lookup must ignore case. A Search object carries the
// state between FINDFIRST and FINDNEXT.
TEST(StrCentre, CentresInExactlyTheWidth) {
  // "ABC" in width 8 leaves 5 blanks: 5 / 2 gives 2 on the left and the other 3 go right. Width 0
  // empties the target.
  struct Case {
    std::string source;
    int width;
    std::string target;
  } cases[] = {
      {"ABC", 8, "  ABC   "},         // odd remainder to the right
      {"ABCDEFGHIJ", 8, "ABCDEFGH"},  // cut to the width
      {"ABCD", 8, "  ABCD  "},       {"", 3, "   "}, {"AB", 0, ""},
  };
  for (const auto& c : cases) {
    std::string target = "junk";
    framework::STRCENTRE(c.source, target, c.width);
    EXPECT_EQ(target, c.target) << '"' << c.source << "\" in " << c.width;
  }
}

TEST(StrCut, UpToTheFirstOccurrence) {
  // The code is a byte value from 0 to 255. Where char is signed, the byte FF reads as -1, so it
  // must be compared as unsigned to match 255. The literal for that case is split because a
  // following C would be taken as another hex digit.
  struct Case {
    std::string source;
    int code;
    std::string target;
  } cases[] = {
      {std::string("REPORT1\0\0\0", 10), 0, "REPORT1"},
      {"REPORT1", 0, "REPORT1"},
      {"A,B,C", ',', "A"},
      {",B", ',', ""},
      {std::string("AB\xff"
                   "C",
                   4),
       255, "AB"},
  };
  for (const auto& c : cases) {
    std::string target = "junk";
    framework::STRCUT(c.source, target, c.code);
    EXPECT_EQ(target, c.target) << c.source << " / " << c.code;
  }
}

TEST(StrPad, CutsToTheWidthThenFills) {
  std::string target;
  // 48 is the character code of '0'; two characters in width 5 get three zeros in front.
  framework::STRPADL("42", target, 5, 48);
  EXPECT_EQ(target, "00042");
  // Fill code 0 gives real zero bytes that count in the length, hence the comparison with a string
  // of three of them.
  framework::STRPADR("", target, 3, 0);
  EXPECT_EQ(target, std::string(3, '\0'));
  framework::STRPADR("AB", target, 4, ' ');
  EXPECT_EQ(target, "AB  ");
  framework::STRPADR("ABCDEF", target, 3, ' ');
  EXPECT_EQ(target, "ABC");
  // Padding on the left still cuts on the right: the first three characters stay, not the last
  // three.
  framework::STRPADL("ABCDEF", target, 3, '0');
  EXPECT_EQ(target, "ABC");
  framework::STRPADL("X", target, 0, '0');
  EXPECT_EQ(target, "");
}

// A clock whose waits return early, as a real sleep may.
class ShortWaitClock : public testing_support::VirtualClock {
 public:
  // Each wait lasts at most 0.3 seconds, so a caller that waits once and trusts it would come back
  // too soon.
  void wait(double seconds) override { VirtualClock::wait(std::min(seconds, 0.3)); }
};

TEST(Delay, WaitsWholeSecondsOnTheMonotonicClock) {
  testing_support::VirtualClock clock;
  // Zero and negative delays must return without calling the clock's wait at all.
  framework::DELAY(clock, 0);
  EXPECT_TRUE(clock.waits.empty());
  framework::DELAY(clock, -1);
  EXPECT_TRUE(clock.waits.empty());

  double start = clock.mono;
  framework::DELAY(clock, 3);
  EXPECT_DOUBLE_EQ(clock.mono - start, 3.0);
  start = clock.mono;
  framework::DELAY(clock, 15);  // beyond what the units digit could measure
  EXPECT_DOUBLE_EQ(clock.mono - start, 15.0);
}

TEST(Delay, KeepsWaitingWhenAWaitEndsEarly) {
  ShortWaitClock clock;
  // Half a second before the day's 86400 seconds are full; a delay measured by the time of day
  // would go wrong when it starts again at 0.
  clock.now = 86399.5;  // the time of day passes midnight meanwhile
  double start = clock.mono;
  framework::DELAY(clock, 2);
  EXPECT_GE(clock.mono - start, 2.0);
  // The limit leaves room for less than one extra wait of 0.3 seconds, so the loop must stop once
  // the 2 seconds are over.
  EXPECT_LT(clock.mono - start, 2.3);
}

TEST(Search, FindFirstThenFindNext) {
  testing_support::TempDir dir;
  // SUB.RL is a folder whose name fits *.RL; the search must pass over it. C.RD fits only the
  // second search.
  for (const char* name : {"B.RL", "a.rl", "C.RD", "SUB.RL/INNER"}) make_file(fs::path("Def") / name);
  framework::Search search;
  std::string filespec = "DEF\\*.RL";
  int found = -1;
  framework::FINDFIRST(search, filespec, found);
  // a.rl comes before B.RL, so the order ignores case: by plain byte values the capital B would
  // come first.
  EXPECT_EQ(found, 1);
  EXPECT_EQ(filespec, "a.rl");  // without its path, as stored
  std::string name = "unchanged";
  framework::FINDNEXT(search, name, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(name, "B.RL");
  // Set again so that the last FINDNEXT, which finds nothing, can be seen to leave the name alone.
  name = "unchanged";
  framework::FINDNEXT(search, name, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(name, "unchanged");

  filespec = "def/*.RD";  // a new search restarts
  framework::FINDFIRST(search, filespec, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(filespec, "C.RD");
  framework::FINDNEXT(search, name, found);
  EXPECT_EQ(found, 0);
}

TEST(Search, FailureLeavesTheSpecificationAlone) {
  testing_support::TempDir dir;
  make_file("A.RL");
  framework::Search search;
  std::string filespec = "A.RL";
  int found = 0;
  framework::FINDFIRST(search, filespec, found);
  ASSERT_EQ(found, 1);
  // The first specification names a missing folder, the second finds no match in an existing one.
  // The loop takes copies because FINDFIRST overwrites its argument on success.
  for (std::string missing : {"NOWHERE\\*.RL", "*.PD"}) {
    std::string before = missing;
    framework::FINDFIRST(search, missing, found);
    EXPECT_EQ(found, 0) << before;
    EXPECT_EQ(missing, before);
    std::string name;
    framework::FINDNEXT(search, name, found);  // nothing left from the search before
    EXPECT_EQ(found, 0) << before;
  }
}

TEST(Search, WholeSpecificationIsUsed) {
  testing_support::TempDir dir;
  // The folder part alone has 43 characters, so a specification cut at 39 would lose the file name
  // altogether.
  const std::string folder = "A-FOLDER-NAME-LONG-ENOUGH/AND-DEEPER-STILL/";
  make_file(folder + "REPORT1.RL");
  std::string filespec = folder + "REPORT1.RL";  // far beyond 39 characters
  ASSERT_GT(filespec.size(), 39u);
  framework::Search search;
  int found = 0;
  framework::FINDFIRST(search, filespec, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(filespec, "REPORT1.RL");
}

TEST(KillAndRename, DoneFlags) {
  testing_support::TempDir dir;
  make_file("R.RL", "layout");
  make_file("R.BRL", "backup");
  int done = -1;
  framework::KILLFILE("MISSING.RL", done);
  EXPECT_EQ(done, 0);
  // Both files exist here. The refusal must leave R.BRL in place, since the same rename is tried
  // again below once the name is free.
  framework::RENAMEFILE("r.brl", "R.RL", done);
  EXPECT_EQ(done, 0);  // the new name is taken
  framework::KILLFILE("r.rl", done);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(fs::exists("R.RL"));
  framework::RENAMEFILE("r.brl", "R.RL", done);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(fs::exists("R.RL"));
  // The source was renamed away just before, so a missing old name gives 0 as well.
  framework::RENAMEFILE("r.brl", "X.RL", done);
  EXPECT_EQ(done, 0);
}

TEST(OpenFile, ModesAndRecordLength) {
  testing_support::TempDir dir;
  make_file("IN.TXT", "line\r\n");
  platform::FileTable files;
  int error = -1;
  framework::OPENFILE(files, "MISSING.TXT", 1, "I", 0, error);
  EXPECT_EQ(error, 1);
  // Number 1 can be used again at once: the failed open before it did not take it.
  framework::OPENFILE(files, "in.txt", 1, "I", 0, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files.mode_of(1), platform::FileMode::Input);
  framework::OPENFILE(files, "OUT.TXT", 2, "O", 0, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files.mode_of(2), platform::FileMode::Output);
  framework::OPENFILE(files, "APP.TXT", 3, "A", 0, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files.mode_of(3), platform::FileMode::Append);
  framework::OPENFILE(files, "LOG.TXT", 4, "i", 0, error);  // anything but "I" and "O" appends
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files.mode_of(4), platform::FileMode::Append);
  // The length of 64 overrules mode "I". R.RD was not made beforehand, so a missing file is no
  // error here, unlike with a plain "I".
  framework::OPENFILE(files, "R.RD", 5, "I", 64, error);  // a record length means random
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files.mode_of(5), platform::FileMode::Random);
  EXPECT_EQ(files.record_length(5), 64);
}

TEST(OpenFile, NumberAlreadyOpenSucceedsOnlyOnTheSameFileAndMode) {
  testing_support::TempDir dir;
  make_file("IN.TXT", "line\r\n");
  platform::FileTable files;
  int error = -1;
  framework::OPENFILE(files, "IN.TXT", 1, "I", 0, error);
  ASSERT_EQ(error, 0);
  // Opening the same file again in the same mode counts as success, and the name is compared
  // without regard to case.
  framework::OPENFILE(files, "in.txt", 1, "I", 0, error);
  EXPECT_EQ(error, 0);
  framework::OPENFILE(files, "OTHER.TXT", 1, "O", 0, error);
  EXPECT_EQ(error, 1);
  // The refusal comes before anything is created; otherwise an output open would have left an
  // empty file behind.
  EXPECT_FALSE(fs::exists("OTHER.TXT"));
  framework::OPENFILE(files, "IN.TXT", 1, "A", 0, error);
  EXPECT_EQ(error, 1);
  // The file and the "I" are the same, but a record length asks for random mode, so the modes
  // differ.
  framework::OPENFILE(files, "IN.TXT", 1, "I", 32, error);
  EXPECT_EQ(error, 1);
  // None of the refused calls has closed or changed the first open.
  EXPECT_EQ(files.mode_of(1), platform::FileMode::Input);
}

using LastDt = testing_support::UtcZone;

TEST_F(LastDt, StampOfTheFirstMatchingFile) {
  testing_support::TempDir dir;
  make_file("Def/PROG1.PD");
  make_file("Def/PROG2.PD");
  // Worked out before the local variable seconds is declared, since that name then hides the
  // chrono type used here.
  sys_seconds when = sys_days{year{1990} / 3 / 1} + hours{10} + minutes{20} + seconds{31};
  // Only PROG1 gets the fixed time; PROG2 keeps the time it was made, so a stamp taken from the
  // wrong match would differ.
  fs::last_write_time("Def/PROG1.PD", file_clock::from_sys(when));

  std::uint16_t date = 1, time = 1;
  int found = 0;
  std::int64_t seconds = 0;
  framework::LASTDT("def\\*.PD", date, time, found, &seconds);
  EXPECT_EQ(found, 1);
  // Packed date: years since 1980 times 512, plus month times 32, plus day: 10 * 512 + 3 * 32 + 1
  // = 5217.
  EXPECT_EQ(date, 5217);
  // The packed time counts in steps of two seconds, so 31 becomes 15 and the odd second is lost;
  // the separate seconds value keeps it.
  EXPECT_EQ(time, 10 * 2048 + 20 * 32 + 15);
  EXPECT_EQ(seconds, when.time_since_epoch().count());

  // The outputs still hold the first stamp, so this shows that a miss sets them all to zero.
  framework::LASTDT("DEF\\NONE.PD", date, time, found, &seconds);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(date, 0);
  EXPECT_EQ(time, 0);
  EXPECT_EQ(seconds, 0);
}

TEST_F(LastDt, LeavesTheProgramsSearchAlone) {
  testing_support::TempDir dir;
  make_file("A.RL");
  make_file("B.RL");
  framework::Search search;
  std::string filespec = "*.RL";
  int found = 0;
  framework::FINDFIRST(search, filespec, found);
  ASSERT_EQ(filespec, "A.RL");
  std::uint16_t date, time;
  // Called between FINDFIRST and FINDNEXT on purpose: the search must still go on to B.RL. The
  // seconds argument may be left out.
  framework::LASTDT("A.RL", date, time, found);
  ASSERT_EQ(found, 1);
  std::string name;
  framework::FINDNEXT(search, name, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(name, "B.RL");
}

}  // namespace
