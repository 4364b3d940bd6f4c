// DOS file services on real temporary folders: names resolved without regard
// to case, wildcard search, stamp words, delete, rename, whole-file writes,
// copies and the splitting of text into lines.
#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_table.h"
#include "tests/support/child_check.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

using testing_support::make_file;

using testing_support::contents;

// Exercises the DOS-style file services on real files, so that names in any case, with backslashes
// or a drive letter, have to reach the entries as the host stores them. Cases that touch files
// first create a TempDir, because the relative names they use are looked up from the current
// folder. Files are then laid out, a service is called with a differently spelled name, and the
// result is compared with the folder's real contents, often through the sorted listing below. The
// pure text rules, such as wildcards, name checks and line splitting, run from tables without
// files. Stamp cases use a fixture that pins the time zone, since date and time words are built
// from local time.
std::vector<std::string> folder_listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The file clock may count from another epoch than the system clock, so the time is converted and
// not merely cast.
void set_mtime(const fs::path& p, sys_seconds when) { fs::last_write_time(p, file_clock::from_sys(when)); }

// File times are finer than a second; floor brings them down to whole seconds, without which they
// would not convert to sys_seconds or equal a time given to set_mtime.
sys_seconds mtime(const fs::path& p) { return floor<seconds>(file_clock::to_sys(fs::last_write_time(p))); }

// Stamps are local time; the tests pin the zone.
using UtcZone = testing_support::UtcZone;

TEST(ResolveName, MatchesEveryComponentWithoutRegardToCase) {
  testing_support::TempDir dir;
  make_file("Def/Sub/Report.RL");
  // The expected path carries the stored spelling, so a lookup that merely turned backslashes into
  // slashes would fail here.
  EXPECT_EQ(platform::resolve_name("DEF\\SUB\\REPORT.rl"), fs::path("Def/Sub/Report.RL"));
  EXPECT_EQ(platform::resolve_name("def/sub/report.rl"), fs::path("Def/Sub/Report.RL"));
  // From the first missing component on, the name is kept as written.
  EXPECT_EQ(platform::resolve_name("def\\New\\X.rl"), fs::path("Def/New/X.rl"));
  // DEF and SUB are found and take their stored case; only the absent last component stays as
  // typed.
  EXPECT_EQ(platform::resolve_name("DEF\\SUB\\NEW.RD"), fs::path("Def/Sub/NEW.RD"));
  // An empty name stays empty and does not turn into the current folder.
  EXPECT_EQ(platform::resolve_name(""), fs::path());
}

TEST(ResolveName, TrailingDotMeansNoExtension) {
  testing_support::TempDir dir;
  // Stored without a dot, so "reserved." can reach it only if the trailing dot is dropped before
  // the comparison.
  make_file("RESERVED");
  EXPECT_EQ(platform::resolve_name("reserved."), fs::path("RESERVED"));
  EXPECT_TRUE(platform::file_exists("RESERVED."));
}

TEST(ResolveName, DriveMapsToItsFolderOrIsDropped) {
  testing_support::TempDir dir;
  make_file("drive-b/Def/R.RL");
  make_file("Def/Local.RL");
  // setenv copies the value, so the path built inside this call need not outlive it; the final 1
  // replaces a value already in the environment.
  setenv("QUORVA_DRIVE_B", (fs::path(dir.path()) / "drive-b").c_str(), 1);
  EXPECT_EQ(platform::resolve_name("B:\\DEF\\r.rl"), fs::path(dir.path()) / "drive-b/Def/R.RL");
  // Without a backslash after the colon the rest still starts at the drive's folder, so both
  // spellings name one file.
  EXPECT_EQ(platform::resolve_name("b:DEF\\R.RL"), fs::path(dir.path()) / "drive-b/Def/R.RL");
  // The drive must be unmapped before the next lookups: with no folder set for it, "B:" is dropped
  // and DEF\LOCAL.RL is looked up from the current folder. In "C:\" the backslash remains after
  // the drop and means the host's root.
  unsetenv("QUORVA_DRIVE_B");
  EXPECT_EQ(platform::resolve_name("B:DEF\\LOCAL.RL"), fs::path("Def/Local.RL"));
  EXPECT_EQ(platform::resolve_name("C:\\"), fs::path("/"));
}

// The part before the dot and the part after it are compared on their own. "*" therefore misses
// "A.RL", whose extension the pattern lacks, while "*.*" also takes "ARL". A "?" may stand for
// nothing at the end of a part, so "AB?.RL" takes "AB.RL", but not in the middle, so "A?C.*"
// refuses "AC.PD". Whatever follows a "*" within its part is ignored: "R*X.RL" takes "RABC.RL"
// although it has no X.
TEST(DosWildcard, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.RL", "A.RL", true},
      {"*.RL", "ARL", false},
      {"*.RL", "REPORT1.rl", true},
      {"*.RL", "A.RLX", false},
      {"*.*", "ARL", true},
      {"*.*", "A.RL", true},
      {"*", "ARL", true},
      {"*", "A.RL", false},
      {"A?C.*", "ABC.PD", true},
      {"A?C.*", "AC.PD", false},
      {"AB?.RL", "AB.RL", true},
      {"?.RL", "AB.RL", false},
      {"R*X.RL", "RABC.RL", true},
      {"*.R", "A.RL", false},
      {"*.R?", "A.R", true},
      {"????????.???", "ABCDEFGH.XYZ", true},
      {"REPORT1.RD", "report1.rd", true},
      {"REPORT1.RD", "REPORT2.RD", false},
      {"BMF.$$$", "bmf.$$$", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::dos_wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(FamilyName, OneToEightThenUpToThree) {
  // "RESERVED." passes because the extension may be empty even when the dot is written.
  for (const char* good : {"A", "REPORT12", "report1.rl", "X.A", "SYS1.SY", "RESERVED."})
    EXPECT_TRUE(platform::is_family_name(good)) << good;
  // Dollar signs are accepted in this extension, while "$$$.RL" in the list below is refused for
  // having them in the name part.
  EXPECT_TRUE(platform::is_family_name("bmf.$$$"));
  for (const char* bad : {"", ".RL", "REPORT123.RL", "A.RLXX", "A-B.RL", "A.B.C", "A B.RL", "$$$.RL"})
    EXPECT_FALSE(platform::is_family_name(bad)) << bad;
}

TEST(FindFiles, ListsValidNormalFilesOncePerNameSorted) {
  testing_support::TempDir dir;
  for (const char* name :
       {"B.RL", "a.rl", "A.RL", "e.Rl", "ARL", "TOOLONGNAME.RL", "bad-name.RL", "C.RLXX", ".H.RL", "D.RD"})
    make_file(fs::path("def") / name);
  // A folder whose name fits the pattern must not be listed.
  fs::create_directory("def/DIR.RL");
  auto found = platform::find_files("DEF\\*.RL");
  // "a.rl" and "A.RL" are one DOS name, so only the spelling that sorts first, "A.RL", is given.
  // TOOLONGNAME.RL, bad-name.RL, C.RLXX and .H.RL fit the wildcard at best by their ending and are
  // left out because they are not valid names.
  EXPECT_EQ(found, (std::vector<std::string>{"A.RL", "B.RL", "e.Rl"}));
  // "A.RL" comes before "ARL" because the dot sorts below the letter R.
  EXPECT_EQ(platform::find_files("def/*.*"),
            (std::vector<std::string>{"A.RL", "ARL", "B.RL", "D.RD", "e.Rl"}));
  // A name without wildcards is a search too, and yields the stored spelling and not the one asked
  // for.
  EXPECT_EQ(platform::find_files("def\\b.rl"), (std::vector<std::string>{"B.RL"}));
}

TEST(FindFiles, CurrentFolderAndAbsentFolder) {
  testing_support::TempDir dir;
  make_file("SYS1.SY");
  make_file("SYS2.sy");
  EXPECT_EQ(platform::find_files("*.SY"), (std::vector<std::string>{"SYS1.SY", "SYS2.sy"}));
  // A missing folder gives an empty list, the same answer as a folder with no match.
  EXPECT_TRUE(platform::find_files("NOWHERE\\*.SY").empty());
  EXPECT_TRUE(platform::find_files("NOWHERE\\").empty());
}

TEST(FolderPart, KeepsTheFolderAsWritten) {
  // The last separator, or the colon when there is none, stays in the result, so a found file name
  // can be appended directly. Case and kind of slash are left as typed.
  EXPECT_EQ(platform::folder_part("B:\\DEF\\*.RL"), "B:\\DEF\\");
  EXPECT_EQ(platform::folder_part("B:*.RL"), "B:");
  EXPECT_EQ(platform::folder_part("def/sub/A.RL"), "def/sub/");
  EXPECT_EQ(platform::folder_part("*.RL"), "");
}

using DosStampWords = UtcZone;

TEST_F(DosStampWords, DateAndTimeWords) {
  // Turns a calendar time into seconds since 1970, negative for earlier dates, which is the form
  // dos_stamp_of takes.
  auto at = [](int y, unsigned m, unsigned d, int h, int min, int s) {
    return (sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s})
        .time_since_epoch()
        .count();
  };
  // The latest stamp ends in 58 seconds, not 59, because the time word counts two-second steps and
  // its last step in a minute is 29.
  const std::int64_t earliest = at(1980, 1, 1, 0, 0, 0), latest = at(2107, 12, 31, 23, 59, 58);
  // The date word is (year - 1980) * 512 + month * 32 + day, and the time word is hour * 2048 +
  // minute * 32 + seconds / 2. For 14:37:47 that gives 28672 + 1184 + 23 = 29879. The halving
  // loses the odd second in the word, while the seconds field still holds 47. At 16:00 the time
  // word is 32768, which only an unsigned 16-bit value can hold.
  struct Case {
    std::int64_t when;
    std::uint16_t date, time;
    std::int64_t seconds;  // the whole seconds "newer" decisions compare
    const char* what;
  } cases[] = {
      {at(1990, 3, 1, 0, 0, 0), 10 * 512 + 3 * 32 + 1, 0, at(1990, 3, 1, 0, 0, 0), "1 March 1990 is 5217"},
      {at(1990, 3, 1, 14, 37, 47), 5217, 14 * 2048 + 37 * 32 + 23, at(1990, 3, 1, 14, 37, 47),
       "seconds halved"},
      {at(2026, 12, 22, 16, 0, 0), 46 * 512 + 12 * 32 + 22, 32768, at(2026, 12, 22, 16, 0, 0),
       "16:00 sets the top bit"},
      {at(1980, 1, 1, 0, 0, 0), 1 * 32 + 1, 0, earliest, "the earliest stamp"},
      {at(1970, 6, 1, 12, 0, 0), 1 * 32 + 1, 0, earliest, "before 1980 clamps to 1 January 1980"},
      {at(1979, 12, 31, 23, 59, 59), 1 * 32 + 1, 0, earliest, "one second before 1980 clamps"},
      {-86400, 1 * 32 + 1, 0, earliest, "before 1970 clamps"},
      {at(2150, 1, 1, 0, 0, 0), 127 * 512 + 12 * 32 + 31, 23 * 2048 + 59 * 32 + 29, latest,
       "after 2107 clamps"},
  };
  // Ties the sum written in the table to a plain number: 5120 + 96 + 1.
  EXPECT_EQ(cases[0].date, 5217);
  EXPECT_EQ(platform::earliest_stamp_seconds(), earliest);
  EXPECT_EQ(platform::latest_stamp_seconds(), latest);
  for (const auto& c : cases) {
    auto stamp = platform::dos_stamp_of(c.when);
    EXPECT_EQ(stamp.date, c.date) << c.what;
    EXPECT_EQ(stamp.time, c.time) << c.what;
    EXPECT_EQ(stamp.seconds, c.seconds) << c.what;
  }
}

// Files dated outside what DOS can hold compare as their clamped stamps:
// two files before 1980 are equally old, two after 2107 equally new.
TEST_F(DosStampWords, FilesOutsideTheStampRangeCompareClamped) {
  testing_support::TempDir dir;
  for (const char* f : {"OLD1.PD", "OLD2.PRG", "NEW1.PD", "NEW2.PRG"}) make_file(f);
  // The two old files differ by four years and the two new ones by thirty, so equal seconds can
  // come only from clamping.
  set_mtime("OLD1.PD", sys_days{year{1979} / 6 / 1});
  set_mtime("OLD2.PRG", sys_days{year{1975} / 6 / 1});
  set_mtime("NEW1.PD", sys_days{year{2150} / 6 / 1});
  set_mtime("NEW2.PRG", sys_days{year{2120} / 6 / 1});
  const auto stamps = platform::file_stamps({"OLD1.PD", "OLD2.PRG", "NEW1.PD", "NEW2.PRG"});
  // Each entry is optional; stopping here keeps the lines below from reading a stamp that is not
  // there.
  ASSERT_TRUE(stamps[0] && stamps[1] && stamps[2] && stamps[3]);
  EXPECT_EQ(stamps[0]->seconds, stamps[1]->seconds);
  EXPECT_EQ(stamps[2]->seconds, stamps[3]->seconds);
  // A single lookup has to clamp as the lookup of many does.
  EXPECT_EQ(platform::file_stamp("OLD1.PD")->seconds, platform::earliest_stamp_seconds());
  EXPECT_EQ(platform::file_stamp("NEW2.PRG")->seconds, platform::latest_stamp_seconds());
}

TEST_F(DosStampWords, OneSecondLaterIsNewerThoughTheWordsAgree) {
  testing_support::TempDir dir;
  make_file("A.RD");
  make_file("A.PRG");
  sys_seconds ten = sys_days{year{2024} / 5 / 6} + hours{10};
  // 10:00:01 and 10:00:00 both halve to step 0, so both time words are 10 * 2048 = 20480 and only
  // the whole seconds tell the files apart.
  set_mtime("A.RD", ten + seconds{1});
  set_mtime("A.PRG", ten);
  auto rd = platform::file_stamp("a.rd"), prg = platform::file_stamp("A.prg");
  ASSERT_TRUE(rd && prg);
  EXPECT_EQ(rd->date, prg->date);
  EXPECT_EQ(rd->time, prg->time);  // the words keep two-second steps
  EXPECT_EQ(rd->seconds, prg->seconds + 1);
  EXPECT_FALSE(platform::file_stamp("MISSING.RD"));
}

// Many stamps at once are the stamps one at a time: names in any case, in
// several folders, absent names, folders and a missing folder.
TEST_F(DosStampWords, ManyStampsAreEachFilesOwn) {
  testing_support::TempDir dir;
  make_file("Def/Prog.PD");
  make_file("Def/prog.pd");  // two spellings: the lowest name counts, as for one
  make_file("Def/SALES.SY");
  make_file("Def/Sub/X.RD");
  make_file("TOP.RL");
  sys_seconds base = sys_days{year{2025} / 3 / 4} + hours{16};
  // Every file gets its own second, so a stamp taken from the wrong file shows up as a wrong
  // number. The spelling that must lose, "prog.pd", is seven seconds off.
  set_mtime("Def/Prog.PD", base);
  set_mtime("Def/prog.pd", base + seconds{7});
  set_mtime("Def/SALES.SY", base + seconds{1});
  set_mtime("Def/Sub/X.RD", base + seconds{2});
  set_mtime("TOP.RL", base + seconds{3});
  // The results come back in this order. Entry 2 is absent, 3 is a folder, 6 lies in a missing
  // folder, and 7 has a dot after its extension.
  const std::vector<std::string> names = {"DEF\\PROG.PD",  "def\\Sales.sy",  "DEF\\PROG.P1",
                                          "DEF\\SUB",      "DEF\\SUB\\x.rd", "top.rl",
                                          "NOFOLDER\\A.B", "DEF\\SALES.SY."};
  const auto many = platform::file_stamps(names);
  ASSERT_EQ(many.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto one = platform::file_stamp(names[i]);
    // This must stop the case on a mismatch, since the comparison below reads many[i] after
    // checking only the single result.
    ASSERT_EQ(many[i].has_value(), one.has_value()) << names[i];
    if (one) {
      EXPECT_EQ(many[i]->seconds, one->seconds) << names[i];
    }
  }
  ASSERT_TRUE(many[0] && many[1] && many[4] && many[5]);
  EXPECT_FALSE(many[2] || many[3] || many[6]);
  const auto at = [&](int s) { return (base + seconds{s}).time_since_epoch().count(); };
  EXPECT_EQ(many[0]->seconds, at(0));  // "Prog.PD" sorts before "prog.pd"
  EXPECT_EQ(many[1]->seconds, at(1));
  EXPECT_EQ(many[4]->seconds, at(2));
  EXPECT_EQ(many[5]->seconds, at(3));
}

// Names added, removed and renamed in a folder between two calls, by this
// program or by another, are seen by the next call, whatever their case;
// so is a folder put in the place of one read before.
TEST_F(DosStampWords, ManyStampsSeeTheFolderAsItIsNow) {
  testing_support::TempDir dir;
  make_file("Def/A.PD");
  // Reduces the stamps to found or not found, in the order asked. No listing is handed over, so
  // each call has to answer from the folder's present state.
  const auto there = [](const std::vector<std::string>& names) {
    std::vector<bool> found;
    for (const auto& stamp : platform::file_stamps(names)) found.push_back(stamp.has_value());
    return found;
  };
  using Found = std::vector<bool>;
  // The first call reads Def, so anything wrongly remembered from it would spoil the answers that
  // follow.
  EXPECT_EQ(there({"DEF/a.pd", "DEF/x.p1", "DEF/y.p2"}), (Found{true, false, false}));

  make_file("Def/X.p1");
  EXPECT_EQ(there({"DEF/a.pd", "DEF/x.p1", "DEF/y.p2"}), (Found{true, true, false}));

  // One rename makes x.p1 vanish and y.p2 appear, and the stored "Y.P2" must still answer to
  // "y.p2".
  fs::rename("Def/X.p1", "Def/Y.P2");
  fs::remove("Def/A.PD");
  EXPECT_EQ(there({"DEF/a.pd", "DEF/x.p1", "DEF/y.p2"}), (Found{false, false, true}));

  // The next changes happen in another process, where no bookkeeping inside this one could notice
  // them.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The unnamed stream is closed at the end of the statement, so its byte is in the file before
    // _exit, which flushes nothing.
    std::ofstream("Def/a.Pd") << "x";
    std::remove("Def/Y.P2");
    // _exit skips the exit handlers and output buffers the child inherited, so nothing of the
    // parent's test run is repeated.
    _exit(0);
  }
  int status = 0;
  // Waiting for the child guarantees that both its changes are done before the folder is looked at
  // again.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(there({"DEF/a.pd", "DEF/x.p1", "DEF/y.p2"}), (Found{true, false, false}));

  // The old folder takes a.Pd along under its new name. The new Def holds only Y.p2, so an answer
  // tied to the old folder would still find a.pd.
  fs::rename("Def", "Old");
  make_file("Def/Y.p2");
  EXPECT_EQ(there({"DEF/a.pd", "DEF/x.p1", "DEF/y.p2"}), (Found{false, false, true}));
}

TEST(WriteWholeFile, ReplacesTheFileAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  make_file("X.RL", "old");
  // The replaced file must hand these permissions on to the new contents.
  fs::permissions("X.RL", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(platform::write_whole_file("x.rl", "new\r\n"));
  EXPECT_EQ(contents("X.RL"), "new\r\n");
  // A single entry shows both that the lower-case name reached X.RL and that nothing temporary
  // stayed behind.
  EXPECT_EQ(folder_listing("."), std::vector<std::string>{"X.RL"});
  EXPECT_EQ(fs::status("X.RL").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The explicit length 3 keeps the zero byte and what follows it; from the bare literal the
  // string would end after "a". A new file takes its name exactly as typed.
  ASSERT_TRUE(platform::write_whole_file("New.Txt", std::string("a\0b", 3)));
  EXPECT_EQ(contents("New.Txt"), std::string("a\0b", 3));
}

TEST(WriteWholeFile, FailsInAMissingFolder) {
  testing_support::TempDir dir;
  int error = 0;
  EXPECT_FALSE(platform::write_whole_file("NODIR\\X.RL", "data", &error));
  EXPECT_EQ(error, ENOENT);
  // A folder in the file's place makes the write fail and must survive it.
  fs::create_directory("X.RL");
  EXPECT_FALSE(platform::write_whole_file("X.RL", "data", &error));
  EXPECT_TRUE(fs::is_directory("X.RL"));
}

// The pid of a program that has ended.
pid_t ended_pid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child has been waited for by now; an ended child not yet waited for still occupies its pid
  // and would look like a running program.
  return child;
}

TEST(ReplaceFile, RemovesTheTemporariesThatEndedProgramsLeft) {
  const std::string dead = std::to_string(ended_pid());
  const std::string self = std::to_string(::getpid());
  // Each writer replaces X.RL with "new" by another route, and each route must clear the same
  // leftovers.
  struct Writer {
    const char* name;
    std::function<bool()> write;
  };
  const Writer writers[] = {
      {"whole-file write", [] { return platform::write_whole_file("x.rl", "new"); }},
      {"copy", [] { return platform::copy_file("SOURCE", "X.RL"); }},
      {"sequential output",
       [] {
         // Zero means success for each step, and the chain stops at the first one that fails.
         platform::FileTable files;
         return files.open(1, "X.RL", platform::FileMode::Output) == 0 && files.write(1, "new") == 0 &&
                files.close(1) == 0;
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    // A fresh folder per writer, so that one route's cleaning cannot hide that another does none.
    testing_support::TempDir dir;
    make_file("X.RL", "old");
    make_file("SOURCE", "new");
    // A leftover is named "." + file + "." + pid + "." + number + ".tmp". It may go only if the
    // file is the one being written and the pid belongs to no running program; each name here
    // breaks one of these conditions.
    const std::vector<std::string> kept = {
        ".X.RL." + self + ".9.tmp",   // this program's own, maybe still being written
        ".X.RL.1.4.tmp",              // a program that still runs
        ".Y.RL." + dead + ".1.tmp",   // another file's
        ".X.RL." + dead + ".tmp",     // not of the pattern
        ".X.RL.x" + dead + ".1.tmp",  // not of the pattern
    };
    for (const auto& name : kept) make_file(name, "kept");
    // Two leftovers with different numbers, 1 and 27: both must go, not just the first one met.
    make_file(".X.RL." + dead + ".1.tmp", "half a layout");
    make_file(".X.RL." + dead + ".27.tmp", "half a layout");
    ASSERT_TRUE(w.write());
    EXPECT_EQ(contents("X.RL"), "new");
    std::vector<std::string> expected = kept;
    // SOURCE is made in each round, also for the writers that do not read it, so it belongs to the
    // expected listing every time.
    expected.push_back("SOURCE");
    expected.push_back("X.RL");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_listing("."), expected);
  }
}

TEST(DeleteFile, DeletesFilesOnly) {
  testing_support::TempDir dir;
  make_file("QUORVA1.BAT");
  fs::create_directory("SUB");
  EXPECT_TRUE(platform::delete_file("quorva1.bat"));
  EXPECT_FALSE(fs::exists("QUORVA1.BAT"));
  EXPECT_FALSE(platform::delete_file("QUORVA1.BAT"));
  // Even an empty folder is refused.
  EXPECT_FALSE(platform::delete_file("SUB"));
  EXPECT_TRUE(fs::exists("SUB"));
}

// A name whose own entry is a link, or a file with a second name: what a
// write through it would change is not this name's alone.
TEST(LinkedFile, SymbolicAndHardLinksAreLinkedFilesAndFoldersOnTheWayAreNot) {
  testing_support::TempDir dir;
  fs::create_directory("ELSE");
  make_file("ELSE/SHARED.RD", "outside");
  make_file("PLAIN.RD", "plain");
  fs::create_symlink("ELSE/SHARED.RD", "LINKED.RD");
  // The link's target does not exist, so the answer has to come from the link's own entry and not
  // from the file it leads to.
  fs::create_symlink("ELSE/MISSING.RD", "DANGLING.RD");
  make_file("TWICE.RD", "two names");
  // A hard link has no original: from here on TWICE.RD counts two names, and a write in place
  // through either changes both.
  fs::create_hard_link("TWICE.RD", "ELSE/TWICE.RD");
  fs::create_directory_symlink("ELSE", "VIA");
  // VIA/SHARED.RD: the folder on the way is a link, the file is its own.
  const struct {
    const char* name;
    bool linked;
  } cases[] = {{"PLAIN.RD", false},   {"plain.rd", false},      {"LINKED.RD", true},
               {"linked.rd", true},   {"DANGLING.RD", true},    {"TWICE.RD", true},
               {"MISSING.RD", false}, {"VIA/SHARED.RD", false}, {"ELSE", false}};
  // A missing name is not linked, and neither is a folder, although a folder's own link count can
  // be above one.
  for (const auto& c : cases) EXPECT_EQ(platform::is_linked_file(c.name), c.linked) << c.name;
}

TEST(RenameFile, NeverRenamesOverAnotherFile) {
  testing_support::TempDir dir;
  make_file("R.BRL", "backup");
  make_file("R.RL", "current");
  // The destination exists under its own name, so the call must fail and leave both files with
  // their contents.
  EXPECT_FALSE(platform::rename_file("r.brl", "R.RL"));
  EXPECT_EQ(contents("R.RL"), "current");
  EXPECT_EQ(contents("R.BRL"), "backup");
  ASSERT_TRUE(platform::delete_file("r.rl"));
  EXPECT_TRUE(platform::rename_file("r.brl", "r.rl"));
  // With R.RL deleted, no stored spelling is left to follow, and the file takes the new name as
  // typed.
  EXPECT_EQ(folder_listing("."), std::vector<std::string>{"r.rl"});
  EXPECT_EQ(contents("r.rl"), "backup");
  EXPECT_FALSE(platform::rename_file("MISSING.RL", "OTHER.RL"));
}

TEST(RenameFile, ChangesTheCaseOfAName) {
  testing_support::TempDir dir;
  make_file("report.rl", "layout");
  // Source and destination both resolve to the stored "report.rl". The rule against renaming over
  // another file must not refuse this, since it is the same file, and the entry takes the typed
  // spelling.
  EXPECT_TRUE(platform::rename_file("REPORT.RL", "REPORT.RL"));
  EXPECT_EQ(folder_listing("."), std::vector<std::string>{"REPORT.RL"});
  EXPECT_EQ(contents("REPORT.RL"), "layout");
}

TEST(CopyFile, KeepsTheSourceTimeAndReplacesTheDestination) {
  testing_support::TempDir dir;
  make_file("A.RV", "source bytes");
  make_file("b.rv", "old destination");
  // The odd second, 13, would be lost if the time were carried over in the two-second steps of a
  // DOS time word.
  sys_seconds when = sys_days{year{1995} / 7 / 14} + hours{9} + seconds{13};
  set_mtime("A.RV", when);
  // "B.RV" finds the existing b.rv, so that file is replaced under its stored spelling and no
  // second entry appears.
  ASSERT_TRUE(platform::copy_file("a.rv", "B.RV"));
  EXPECT_EQ(contents("b.rv"), "source bytes");
  EXPECT_EQ(mtime("b.rv"), when);
  EXPECT_EQ(folder_listing("."), (std::vector<std::string>{"A.RV", "b.rv"}));

  // Both names resolve to A.RV; the copy is refused, and the contents must come through unharmed.
  EXPECT_FALSE(platform::copy_file("A.RV", "a.rv"));  // onto itself
  EXPECT_EQ(contents("A.RV"), "source bytes");
  EXPECT_FALSE(platform::copy_file("MISSING.RV", "C.RV"));
  // A failed copy must not leave an empty destination.
  EXPECT_FALSE(fs::exists("C.RV"));
}

TEST(ReadWholeFile, ReadsBytesOrNothing) {
  testing_support::TempDir dir;
  // Zero, 0xFF and 0x1A must come back unchanged: here 0x1A is an ordinary byte, whereas the line
  // readers take it as the end of the text.
  make_file("Bin.Dat", std::string("\0\xff\x1a", 3));
  EXPECT_EQ(platform::read_whole_file("BIN.DAT"), std::string("\0\xff\x1a", 3));
  EXPECT_FALSE(platform::read_whole_file("NONE.DAT"));
}

// The head of a text file: its first lines as split_text_lines has them,
// each cut, and no further.
TEST(ReadTextHead, TheFirstLinesCut) {
  testing_support::TempDir dir;
  const std::string wide(65534, 'w');  // its CR LF falls across the first block's end
  // A cut shortens a line without ending it: with a length of 3, "ABCDEF" gives "ABC" and reading
  // goes on after its CR LF. In the bytes, 0x1A and the following B are separate literals, because
  // a hex escape would otherwise take the B as one more digit.
  struct Case {
    std::string bytes;
    std::size_t max_lines, max_length;
    std::vector<std::string> lines;
    const char* what;
  } cases[] = {
      {"A\r\nB\r\nC\r\n", 2, 10, {"A", "B"}, "no more lines than asked for"},
      {"A\nB", 5, 10, {"A", "B"}, "LF lines, last without ending"},
      {"A\r\nB\nC\r\n", 5, 10, {"A", "B\nC"}, "a CR LF file splits on CR LF only"},
      {"A\rB\nC\n", 5, 10, {"A\rB", "C"}, "an LF file keeps a lone CR"},
      {"ABCDEF\r\nAB\r\nABC\r\n", 5, 3, {"ABC", "AB", "ABC"}, "cut, the CR of a line end never kept"},
      {"A\r\n\x1a"
       "B\r\n",
       5,
       10,
       {"A"},
       "0x1A ends the text"},
      {"A\r\n\r\nB", 5, 10, {"A", "", "B"}, "empty line kept"},
      {"", 5, 10, {}, "empty file"},
      {"A\r\n", 0, 10, {}, "no line asked for"},
      {wide + "\r\nB\r\n", 5, 70000, {wide, "B"}, "a line end across two blocks"},
  };
  for (const auto& c : cases) {
    make_file("TEXT.GEN", c.bytes);
    EXPECT_EQ(platform::read_text_head("text.gen", c.max_lines, c.max_length), c.lines) << c.what;
  }
  int error = 0;
  // No result at all means the file could not be read; an empty file, as in the table, gives an
  // empty list.
  EXPECT_FALSE(platform::read_text_head("NONE.GEN", 5, 10, &error));
  EXPECT_EQ(error, ENOENT);
}

// A file of 3 GB: its head is read within a memory limit that a whole read
// breaks; the whole read then fails as "out of memory", never by throwing.
TEST(ReadTextHead, AHugeFileIsReadNoFurtherThanItsHead) {
  testing_support::TempDir dir;
  std::string text;
  // A hundred lines more than are asked for, so the head ends well within the text.
  for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\r\n";
  make_file("HUGE.GEN", text);
  // The file is extended with zero bytes to 3 * 2^30. The unsigned 64-bit literal is needed
  // because that number does not fit an int.
  fs::resize_file("HUGE.GEN", 3ull << 30);
  // The checks run under a limit of 256 MB and report by text: an empty string means all held, and
  // no value means the limit could not be set.
  std::optional<std::string> failure = testing_support::run_with_memory_limit(256u << 20, [] {
    std::string said;
    auto head = platform::read_text_head("HUGE.GEN", 200, 79);
    if (!head || head->size() != 200 || head->back() != "line 200") said += "not the first 200 lines\n";
    int error = 0;
    // Short of memory, the whole read has to return nothing and set ENOMEM.
    if (platform::read_whole_file("HUGE.GEN", &error) || error != ENOMEM)
      said += "the whole read did not fail\n";
    return said;
  });
  if (!failure) GTEST_SKIP() << "no memory limit can be set here";
  EXPECT_EQ(*failure, "");
}

TEST(SplitTextLines, CrLfWhenPresentElseLf) {
  // One CR LF anywhere makes it the only line ending, so the lone LF in "A\r\nB\nC\r\n" stays
  // inside the second line. Without any, LF splits and a CR is ordinary text. An ending closes its
  // line and opens no empty one after it, so "A\r\nB\r\n" is two lines.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    const char* what;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}, "CR LF lines"},
      {"A\nB", {"A", "B"}, "LF lines, last without ending"},
      {"\r\r\n", {"\r"}, "a lone CR is part of its line"},
      {"A\rB\nC\n", {"A\rB", "C"}, "LF file keeps a lone CR"},
      {"A\r\nB\nC\r\n", {"A", "B\nC"}, "a CR LF file splits on CR LF only"},
      {"A\r\n\x1a"
       "B\r\n",
       {"A"},
       "0x1A ends the text"},
      {"A\r\n\r\nB", {"A", "", "B"}, "empty line kept"},
      {"", {}, "empty text"},
      {"\x1a", {}, "only an end mark"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::split_text_lines(c.bytes), c.lines) << c.what;
}

// Deleting many files at once deletes what deleting each would: names in
// any case (the lowest stored spelling of a name, as for one), in several
// folders, absent names and folders left alone; a listing shared with a
// later stamp lookup sees the deletes.
TEST(DeleteFiles, DeletesWhatEachDeleteWould) {
  testing_support::TempDir dir;
  for (const char* f : {"Def/Prog.GEN", "Def/prog.gen", "Def/KEEP.ERR", "FD03", "fd05", "Def/Sub/X.RD"})
    make_file(f);
  // The folder lies in Def, so "DEF\FD06" meets a folder, while plain "FD06" meets nothing in the
  // current folder.
  fs::create_directories("Def/FD06");
  // Filled during the deletes and handed to the stamp lookup below, it must by then no longer
  // offer the deleted entries.
  platform::FolderListing listing;
  platform::delete_files({"DEF\\PROG.GEN", "DEF\\PROG.ERR", "FD03", "FD04", "FD05", "FD06", "DEF\\FD06",
                          "NOFOLDER\\A.B", "DEF\\SUB\\x.rd"},
                         &listing);
  EXPECT_FALSE(fs::exists("Def/Prog.GEN"));  // "Prog.GEN" sorts before "prog.gen"
  EXPECT_TRUE(fs::exists("Def/prog.gen"));
  EXPECT_TRUE(fs::exists("Def/KEEP.ERR"));
  EXPECT_FALSE(fs::exists("FD03"));
  EXPECT_FALSE(fs::exists("fd05"));
  EXPECT_TRUE(fs::is_directory("Def/FD06"));  // only regular files
  EXPECT_FALSE(fs::exists("Def/Sub/X.RD"));
  // With "Prog.GEN" gone, the same DOS name now means "prog.gen"; a listing still holding the old
  // entry would lead to a file that no longer exists.
  const auto stamps = platform::file_stamps({"DEF\\PROG.GEN", "def\\keep.err", "FD05"}, &listing);
  ASSERT_TRUE(stamps[0]);  // now the other spelling
  // The single lookup uses no shared listing, so it gives an independent value to compare with.
  EXPECT_EQ(stamps[0]->seconds, platform::file_stamp("Def/prog.gen")->seconds);
  EXPECT_TRUE(stamps[1]);
  EXPECT_FALSE(stamps[2]);
}

// The batch progress file's writes: a new file, a longer line and a shorter
// one each leave exactly the bytes written.
TEST(WorkFile, WrittenInPlaceToItsNewLength) {
  testing_support::TempDir dir;
  // The lines are 20, 21 and 13 bytes long. The last is written over the longer one, so 8 old
  // bytes would remain if the file were not cut to its new length.
  const std::string lines[] = {"\"SALES\",\"MODULE10\"\r\n", "\"SALES\",\"MODULE101\"\r\n",
                               "\"SALES\",\"B\"\r\n"};
  for (const std::string& line : lines) {
    ASSERT_TRUE(platform::write_work_file("bmf.$$$", line));
    EXPECT_EQ(platform::read_whole_file("BMF.$$$"), line);
  }
  fs::create_directory("FOLDER");
  int error = 0;
  // The lower-case name resolves to FOLDER, and the write reports why it cannot go there.
  EXPECT_FALSE(platform::write_work_file("folder", "x", &error));
  EXPECT_EQ(error, EISDIR);
}

// A file written dated bears that date and nothing else of its old self.
TEST(WriteWholeFile, DatedBeforeItIsInPlace) {
  testing_support::TempDir dir;
  make_file("A.PRG");
  // A date this far back cannot be mistaken for the time of writing, so a write that left the
  // current time on the file would show.
  ASSERT_TRUE(platform::write_whole_file_dated("a.prg", "new", platform::earliest_stamp_seconds()));
  EXPECT_EQ(platform::read_whole_file("A.PRG"), "new");
  EXPECT_EQ(platform::file_stamp("A.PRG")->seconds, platform::earliest_stamp_seconds());
  EXPECT_FALSE(fs::exists("a.prg"));  // the stored spelling is kept
}

TEST(TextLines, AnyEndingSplitsOnCrLfLfAndALoneCr) {
  // Unlike split_text_lines, each ending counts wherever it stands, so one text may mix them. CR
  // directly followed by LF is a single ending, but LF followed by CR is two, so "A\n\rB" has an
  // empty line between A and B.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    const char* what;
  } cases[] = {
      {"A\rB\rC\r", {"A", "B", "C"}, "CR-only lines"},
      {"A\rB", {"A", "B"}, "CR-only, last without ending"},
      {"A\r\nB\nC\rD", {"A", "B", "C", "D"}, "all three endings in one text"},
      {"A\r\n", {"A"}, "CR LF is one ending"},
      {"A\n\rB", {"A", "", "B"}, "LF then CR are two endings"},
      {"A\r\rB", {"A", "", "B"}, "empty line between two CRs"},
      {"A\r\x1a"
       "B\r",
       {"A"},
       "0x1A ends the text"},
      {"", {}, "empty text"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::split_lines_any_ending(c.bytes), c.lines) << c.what;
}

}  // namespace
