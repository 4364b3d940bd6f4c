// The pick list and the file lists on the test machine: window drawing,
// cursor and paging keys, the menu's single-character selection, the 257
// entry limit, and the description fetch with its silent failures.
#include "framework/listfile.h"

#include <filesystem>
#include <fstream>

#include "tests/unit/framework/list_fixture.h"

namespace {

using namespace list_test;
using framework::LISTFILE;
namespace fs = std::filesystem;

// In a text attribute the high half is the background and the low half the foreground, so these
// two values are each other with the colours swapped.
constexpr std::uint8_t kNormal = 0x07;
constexpr std::uint8_t kReverse = 0x70;

// Names are zero-padded below ten, and index k holds entry k + 1: numbered(40)[14] is E15.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> out;
  for (int n = 1; n <= count; ++n) out.push_back((n < 10 ? "E0" : "E") + std::to_string(n));
  return out;
}

// An existing file of that name is emptied first. Binary mode keeps CR LF bytes as given, which
// the file size checks rely on.
void touch(const std::string& name, const std::string& bytes = "") {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A report definition file whose record 2 carries `description` after the flag.
void write_report_definition(const std::string& name, const std::string& description) {
  // Both records are 72 bytes. The text goes in from the second byte, leaving the flag byte zero,
  // and must be at most 71 characters or the record grows.
  std::string record1(72, '\0'), record2(72, '\0');
  record2.replace(1, description.size(), description);
  touch(name, record1 + record2);
}

class ListFileTest : public ListFixture {
 protected:
  // A plain list in a window of 15 rows: frame rows 5 and 21, columns 10 to 50.
  std::string run_plain(std::vector<std::string> entries, const std::string& keys, int mode = 0) {
    // The keys are queued before the call because LISTFILE does not return until one of them ends
    // the list.
    type(keys);
    // A marker value, so that a test can tell an untouched result from one set to an empty string.
    std::string result = "KEEP";
    count = static_cast<int>(entries.size());
    LISTFILE(p, 5, 10, 21, 50, result, entries, count, "", 0, mode);
    return result;
  }
  // The entry text written on interior row r of that window.
  static std::string shown(const platform::Video& v, int r) { return text_of(v, 5 + r, 11, 38); }
  static std::string line(const std::string& entry) {
    // An entry is drawn with one blank before it and fills columns 11 to 48. Column 49, the last
    // inside the frame, is left out of the line and of the highlight.
    std::string s = " " + entry;
    s.resize(38, ' ');
    return s;
  }
  int count = 0;
};

TEST_F(ListFileTest, DrawsDoubleFrameEntriesAndCentredHelpLines) {
  // Without a pattern underneath, the checks for a cleared interior would pass on a screen that
  // was blank already.
  fill_screen();
  run_plain({"ALPHA", "BETA"}, "{Esc}");
  const platform::Video& v = screen_at(0);
  EXPECT_EQ(v.at(5, 10).ch, 0xC9);
  EXPECT_EQ(v.at(5, 50).ch, 0xBB);
  EXPECT_EQ(v.at(21, 10).ch, 0xC8);
  EXPECT_EQ(v.at(21, 50).ch, 0xBC);
  EXPECT_EQ(v.at(5, 30).ch, 0xCD);
  EXPECT_EQ(v.at(12, 10).ch, 0xBA);
  EXPECT_EQ(shown(v, 1), line("ALPHA"));
  EXPECT_EQ(v.at(6, 11).attr, kReverse);
  EXPECT_EQ(v.at(6, 48).attr, kReverse);
  EXPECT_EQ(shown(v, 2), line("BETA"));
  EXPECT_EQ(v.at(7, 11).attr, kNormal);
  // The rest of the interior is cleared, the last interior column included.
  EXPECT_EQ(text_of(v, 8, 11, 39), std::string(39, ' '));
  EXPECT_EQ(text_of(v, 20, 11, 39), std::string(39, ' '));
  // The text is 44 characters long, so 18 blanks on each side make up the 80 columns. The line
  // below has 54 characters and 13 blanks on each side.
  EXPECT_EQ(v.row_text(24), std::string(18, ' ') + "Move cursor by use of \x18 \x19 HOME END PGUP PGDN" +
                                std::string(18, ' '));
  EXPECT_EQ(v.row_text(25), std::string(13, ' ') +
                                "Use ESC to abandon selection or \x1b\xd9 to return selection" +
                                std::string(13, ' '));
}

TEST_F(ListFileTest, AbandonRestoresScreenAndKeepsResultAndCount) {
  fill_screen();
  const platform::Video before = tm.video;
  // Esc is pressed with the highlight on entry 2, so a list that wrote the highlighted entry or
  // its number back would fail here.
  EXPECT_EQ(run_plain(numbered(5), "{Down}{Esc}"), "KEEP");
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(tm.video.cells == before.cells);
}

TEST_F(ListFileTest, PageDownAndUpInFifteenRowsOfForty) {
  EXPECT_EQ(run_plain(numbered(40), "{PgDn}{PgUp}{Enter}"), "E01");
  const platform::Video& down = screen_at(1);
  // A page moves by one row less than the window, so the old last entry becomes the new first one.
  // Row 1 shows index 14, which is E15, and row 15 shows index 28, which is E29.
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(shown(down, r), line(numbered(40)[13 + r])) << "row " << r;
  EXPECT_EQ(down.at(6, 12).attr, kReverse);
  EXPECT_EQ(down.at(7, 12).attr, kNormal);
  const platform::Video& up = screen_at(2);
  for (int r = 1; r <= 15; ++r) EXPECT_EQ(shown(up, r), line(numbered(40)[r - 1])) << "row " << r;
  EXPECT_EQ(up.at(6, 12).attr, kReverse);
}

// Five entries in a window of three rows (frame rows 5 and 9).
TEST_F(ListFileTest, CursorKeysInAShortWindow) {
  struct Case {
    const char* keys;
    const char* chosen;
  } cases[] = {
      {"{Up}{Enter}", "E01"},                                  // up on the first entry
      {"{Down}{Down}{Down}{Down}{Down}{Down}{Enter}", "E05"},  // down on the last
      {"{Down}{Down}{Down}{Home}{Enter}", "E02"},              // home of the scrolled page
      {"{CtrlEnd}{Enter}", "E03"},
      {"{Down}{Down}{Down}{Up}{Up}{Up}{Enter}", "E01"},  // scrolls back down
      {"{PgDn}{Enter}", "E03"},
      {"{PgDn}{PgDn}{PgDn}{Enter}", "E05"},  // at most the count
      {"{PgDn}{PgDn}{PgUp}{Enter}", "E03"},
      {"{PgUp}{Enter}", "E01"},
      {"H{Down}P{Enter}", "E02"},  // the scan code as a character moves nothing
      {"3{Enter}", "E01"},         // a character selects nothing in a file list
  };
  // With three rows a page step is two entries, so PGDN goes from E01 to E03 to E05 and then
  // stays. After three downs the page is E02 to E04, which is why HOME gives E02 and not E01.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    std::string result;
    std::vector<std::string> entries = numbered(5);
    int n = 5;
    LISTFILE(p, 5, 10, 9, 50, result, entries, n, "", 0, 0);
    EXPECT_EQ(result, c.chosen);
    // An empty queue shows that Enter ended the list. Had an earlier key made the selection, the
    // keys after it would still be waiting.
    EXPECT_EQ(tm.keyboard.pending(), 0u);
  }
}

TEST_F(ListFileTest, DownOnTheLastRowScrollsTheInterior) {
  type("{Down}{Down}{Down}{Esc}");
  std::string result;
  std::vector<std::string> entries = numbered(5);
  int n = 5;
  LISTFILE(p, 5, 10, 9, 50, result, entries, n, "", 0, 0);
  // The last snapshot is the screen at the wait that Esc answered. The live screen cannot be used,
  // because the list has put the old contents back by now.
  const platform::Video& v = keyboard.screens.back();
  EXPECT_EQ(text_of(v, 6, 11, 4), " E02");
  EXPECT_EQ(text_of(v, 7, 11, 4), " E03");
  EXPECT_EQ(text_of(v, 8, 11, 4), " E04");
  EXPECT_EQ(v.at(8, 12).attr, kReverse);
  EXPECT_EQ(v.at(6, 12).attr, kNormal);
}

TEST_F(ListFileTest, MenuSelectsByFirstCharacterWithoutEnter) {
  // Two entries begin with 3 so that the test shows the first match winning. "G. Go" is there to
  // catch a Home key mistaken for a letter.
  const std::vector<std::string> menu = {"1. Alpha", "2. Beta", "3. Gamma", "3. Again", "G. Go", "X. Exit"};
  struct Case {
    const char* keys;
    const char* chosen;
    int number;
  } cases[] = {
      {"3", "3. Gamma", 3},
      {"x", "X. Exit", 6},                     // lower case is upper-cased
      {"q{Down}{Enter}", "2. Beta", 2},        // no match: ignored
      {"{Down}{Home}{Enter}", "1. Alpha", 1},  // Home's scan code is "G": it moves, never selects
      {"{Esc}", "KEEP", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(run_plain(menu, c.keys, framework::kListMenu), c.chosen);
    // On a selection the count comes back as the number of the chosen entry, and on Esc it keeps
    // the number of entries passed in.
    EXPECT_EQ(count, c.number);
    EXPECT_EQ(tm.keyboard.pending(), 0u);
  }
}

TEST_F(ListFileTest, MenuLeavesItsWindowOnTheScreen) {
  run_plain({"1. Alpha", "2. Beta"}, "2", framework::kListMenu);
  EXPECT_EQ(tm.video.at(5, 10).ch, 0xC9);
  EXPECT_EQ(tm.video.at(21, 50).ch, 0xBC);
  EXPECT_EQ(shown(tm.video, 1), line("1. Alpha"));
  EXPECT_EQ(shown(tm.video, 2), line("2. Beta"));
  EXPECT_NE(tm.video.row_text(24).find("HOME END PGUP PGDN"), std::string::npos);
}

class FileListTest : public ListFixture {};

TEST_F(FileListTest, NoMatchingFileReturnsEmptyWithoutDrawing) {
  touch("OTHER.RD");
  fill_screen();
  const platform::Video before = tm.video;
  std::string result = "OLD";
  framework::LISTRP(p, 7, 35, 23, 73, "", "*.RL", result, 3);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(tm.video.cells == before.cells);
  // No snapshot means the list returned without waiting for a key, which is why none is typed
  // here.
  EXPECT_TRUE(keyboard.screens.empty());
}

TEST_F(FileListTest, ThreeHundredFilesListTheFirst257) {
  // The numbers are padded to three digits so that name order equals number order and the 257th
  // file is F257.
  for (int n = 1; n <= 300; ++n) {
    std::string name = std::to_string(n);
    touch("F" + std::string(3 - name.size(), '0') + name + ".RL");
  }
  // Window of 11 rows; PGDN moves 10 entries at a time and stops at the count.
  std::string keys;
  // Thirty steps of ten would pass the end, so the highlight stops at entry 257. That entry then
  // stands alone on row 1, and the Down and End that follow have nowhere to go.
  for (int i = 0; i < 30; ++i) keys += "{PgDn}";
  type(keys + "{Down}{End}{Enter}");
  std::string result;
  framework::LISTDB(p, 11, 62, 23, 75, "", "*.RL", result);
  EXPECT_EQ(result, "F257");
  const platform::Video& last = keyboard.screens.back();
  EXPECT_EQ(text_of(last, 12, 63, 12), " F257       ");
  EXPECT_EQ(text_of(last, 13, 63, 12), std::string(12, ' '));
}

TEST_F(FileListTest, BlockFilesAreListedByTheirEightCharacterNames) {
  touch("LOOP1.$$$");
  touch("TOTALS.$$$");
  type("{Down}{Enter}");
  std::string result;
  framework::LISTDB(p, 11, 62, 23, 75, "", "*.$$$", result);
  EXPECT_EQ(result, "TOTALS");
  // This has to stop the test when nothing was drawn, because screen_at would throw on an empty
  // list of snapshots.
  ASSERT_FALSE(keyboard.screens.empty());
  EXPECT_EQ(text_of(screen_at(0), 12, 63, 11), " LOOP1     ");
  EXPECT_EQ(text_of(screen_at(0), 13, 63, 11), " TOTALS    ");
}

TEST_F(FileListTest, EntriesAreNamesWithoutExtensionInDirectoryOrder) {
  fs::create_directory("DEFS");
  // The files are made out of order and in mixed case. The list still shows A1 before B2, in upper
  // case, and leaves out the .RD file that does not match the mask.
  touch("DEFS/B2.RL");
  touch("DEFS/a1.rl");
  touch("DEFS/C3.RD");
  type("{Down}{Enter}");
  std::string result;
  framework::LISTRP(p, 7, 35, 23, 73, "DEFS/", "*.RL", result, 3);
  EXPECT_EQ(result, "B2");
  const platform::Video& v = screen_at(0);
  EXPECT_EQ(text_of(v, 8, 36, 12), " A1         ");
  EXPECT_EQ(text_of(v, 9, 36, 12), " B2         ");
  EXPECT_EQ(text_of(v, 10, 36, 12), std::string(12, ' '));
}

TEST_F(FileListTest, EightCharacterSystemNameShowsItsDescription) {
  // The key is the letter A followed by 56 bytes of description, which together fill the key
  // length of 57.
  make_keyed_file("DEMO1234.SY", 57, {"A" + nul_padded("Demo system", 56)});
  make_keyed_file("SHORT.SY", 57, {"A" + nul_padded("Payroll", 56)});
  type("{Down}{Up}{Enter}");
  std::string result;
  framework::LISTSY(p, 11, 35, 23, 73, "", "*.SY", result, 1);
  EXPECT_EQ(result, "DEMO1234");
  EXPECT_EQ(text_of(screen_at(0), 12, 36, 24), " DEMO1234  Demo system  ");
  // Column 46 is the blank just before the description, so the highlight must cover the gap as
  // well as the two texts.
  EXPECT_EQ(screen_at(0).at(12, 46).attr, kReverse);
  // The second entry is described only once the highlight reaches it.
  EXPECT_EQ(text_of(screen_at(0), 13, 36, 24), " SHORT" + std::string(18, ' '));
  EXPECT_EQ(text_of(screen_at(1), 13, 36, 24), " SHORT     Payroll      ");
  // A fetched description stays when the highlight moves away.
  EXPECT_EQ(text_of(screen_at(2), 13, 36, 24), " SHORT     Payroll      ");
  // The channel was opened and closed by the list.
  int ch = 1, dup = 0, len = 0, status = -1;
  // The open would fail with a nonzero status if the list had left channel 1 in use.
  p.tkam3.KEYOPEN("SHORT.SY", ch, dup, len, status);
  EXPECT_EQ(status, 0);
}

TEST_F(FileListTest, ReportAndProgramDescriptions) {
  touch("SALES.RL");
  write_report_definition("SALES.RD", "Monthly sales");
  type("{Enter}");
  std::string result;
  framework::LISTRP(p, 7, 35, 23, 73, "", "*.RL", result, 3);
  EXPECT_EQ(result, "SALES");
  EXPECT_EQ(text_of(screen_at(0), 8, 36, 26), " SALES     Monthly sales  ");

  // The description follows the letter, one byte and a ten-byte name, so it starts at offset 12
  // and takes 25 bytes.
  std::string header = "A" + std::string(1, '\x04') + nul_padded("PAYROLL", 10) +
                       nul_padded("Payroll report", 25) + std::string(1, '\0') + nul_padded("DEMO", 10);
  make_keyed_file("PAYROLL.PD", 95, {header});
  type("{Enter}");
  framework::LISTPD(p, 5, 23, 23, 63, "", "*.PD", result, 1);
  EXPECT_EQ(result, "PAYROLL");
  EXPECT_EQ(text_of(keyboard.screens.back(), 6, 24, 27), " PAYROLL   Payroll report  ");
}

// Description files that cannot serve leave the entry bare, say nothing and
// are neither created nor changed.
TEST_F(FileListTest, UnusableDescriptionFilesAreSilent) {
  touch("NORD.RL");  // no .RD at all
  touch("SHORT.RL");
  touch("SHORT.RD", std::string(72, '\0'));  // no record 2
  touch("TEXT.SY", "not a keyed file\r\n");
  make_keyed_file("EMPTY.SY", 57, {});

  // NORD is highlighted at the first wait and SHORT at the second, so both failed fetches happen
  // before Enter.
  type("{Down}{Enter}");
  std::string result;
  framework::LISTRP(p, 7, 35, 23, 73, "", "*.RL", result, 3);
  EXPECT_EQ(result, "SHORT");
  EXPECT_EQ(text_of(screen_at(0), 8, 36, 20), " NORD" + std::string(15, ' '));
  EXPECT_EQ(text_of(screen_at(1), 9, 36, 20), " SHORT" + std::string(14, ' '));
  // Both spellings are checked because a case-sensitive file system would keep a file created by
  // the open under either one.
  EXPECT_FALSE(fs::exists("NORD.RD"));
  EXPECT_FALSE(fs::exists("nord.rd"));
  // Asking for record 2 of a one-record file must not extend it, so the size has to stay at
  // exactly one record.
  EXPECT_EQ(fs::file_size("SHORT.RD"), 72u);

  // Down and Up take the highlight over both entries, so the last snapshot shows the result of
  // trying the empty keyed file and the plain text file.
  type("{Down}{Up}{Enter}");
  framework::LISTSY(p, 11, 35, 23, 73, "", "*.SY", result, 1);
  EXPECT_EQ(result, "EMPTY");
  const platform::Video& v = keyboard.screens.back();
  EXPECT_EQ(text_of(v, 12, 36, 20), " EMPTY" + std::string(14, ' '));
  EXPECT_EQ(text_of(v, 13, 36, 20), " TEXT" + std::string(15, ' '));
  EXPECT_EQ(fs::file_size("TEXT.SY"), 18u);
  EXPECT_EQ(tm.sound.beeps, 0);
}

TEST_F(FileListTest, ChannelOpenInTheCallerIsLeftOpen) {
  make_keyed_file("DEMO.SY", 57, {"A" + nul_padded("Demo system", 56)});
  make_keyed_file("MINE.PD", 95, {"A" + nul_padded("x", 94)});
  int ch = 1, dup = 0, len = 0, status = -1;
  p.tkam3.KEYOPEN("MINE.PD", ch, dup, len, status);
  ASSERT_EQ(status, 0);
  touch("R1.RL");
  write_report_definition("R1.RD", "Report one");
  // The caller now holds keyed channel 1 and file channel 3, the same numbers handed to the two
  // lists below. Each list has to go without its description rather than take the channel over.
  ASSERT_EQ(p.files.open(3, "R1.RD", platform::FileMode::Random, 72), 0);

  type("{Enter}");
  std::string result;
  framework::LISTSY(p, 11, 35, 23, 73, "", "*.SY", result, 1);
  EXPECT_EQ(text_of(screen_at(0), 12, 36, 20), " DEMO" + std::string(15, ' '));
  std::string found;
  int record = 0;
  // The find succeeds only if channel 1 is still open on MINE.PD, whose single key begins with A.
  p.tkam3.KEYFIND(1, "A", 0, found, record, status);
  EXPECT_EQ(status, 0) << "the caller's channel was closed";

  type("{Enter}");
  framework::LISTRP(p, 7, 35, 23, 73, "", "*.RL", result, 3);
  EXPECT_EQ(text_of(keyboard.screens.back(), 8, 36, 20), " R1" + std::string(17, ' '));
  EXPECT_TRUE(p.files.is_open(3));
}

TEST_F(FileListTest, FailedFetchIsTriedAgainOnTheNextVisit) {
  touch("LATE.RL");
  touch("NEXT.RL");
  // After the highlight has left LATE, its definition appears.
  keyboard.before_wait[1] = [] { write_report_definition("LATE.RD", "Came later"); };
  // The fetch for LATE fails before wait 0. Down moves to NEXT, the definition is written just
  // before wait 1, and Up returns to LATE, where the second try succeeds and shows at wait 2. A
  // list that remembered the failure would leave the entry bare.
  type("{Down}{Up}{Enter}");
  std::string result;
  framework::LISTRP(p, 7, 35, 23, 73, "", "*.RL", result, 3);
  EXPECT_EQ(result, "LATE");
  EXPECT_EQ(text_of(screen_at(0), 8, 36, 22), " LATE" + std::string(17, ' '));
  EXPECT_EQ(text_of(screen_at(2), 8, 36, 22), " LATE      Came later ");
}

}  // namespace
