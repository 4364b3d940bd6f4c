// The report-program entries of a program definition, byte by byte: the key
// layouts, the scans that stop at the next group, the saves that close up
// positions, leave unchanged statement lines alone and store a group as one.
#include "progdef/program_definition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "definitions/keyed_channels.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

using namespace std::string_literals;
using progdef::kProgramChannel;
using progdef::kSystemChannel;

// A number as one raw byte of a key. Going through std::string(1, ...) lets b(0) count as a real
// NUL byte, where a plain C literal would end.
std::string b(int value) { return std::string(1, static_cast<char>(value)); }
// Lays a field out at its fixed width: short text is filled up with NULs and longer text is cut.
// text("WIDE", 10) is the four letters and six NULs.
std::string text(const std::string& s, std::size_t width) {
  std::string out = s;
  out.resize(width, '\0');
  return out;
}
// Takes the NUL filling off the end so that keys can be compared whatever their padding. A number
// byte of zero at the very end goes as well: kRangeA loses its two element bytes here, so an
// expected key that ends in NULs must be stripped too before it is compared with keys().
std::string stripped(std::string key) {
  while (!key.empty() && key.back() == '\0') key.pop_back();
  return key;
}

class ProgramDefinition : public ::testing::Test {
 protected:
  // The disk is installed before start_up, and create() comes last because it sends its request
  // through the started program. The check sits inside create(), so a failure there is reported
  // but leaves only that function; the test body still runs.
  ProgramDefinition() {
    clock.video = &tm.video;
    testing_support::install_disk(dir.path(), false);
    framework::ProgramTraits traits;
    traits.identity = "VOLTRA3";
    traits.key_definition_count = 2;
    framework::start_up(p, traits);
    create("TEST.PD", kProgramChannel, 110);
  }

  // Makes a new keyed file on the channel. File name, key length and duplicate flag are read from
  // p.keyed, not passed as arguments, so they must be set before the request goes out. The
  // assertion prints the keyed status when the request fails.
  void create(const std::string& file, int channel, int key_length) {
    p.keyed.file_name = file;
    p.keyed.key_length = key_length;
    p.keyed.duplicate_flag = "U";
    ASSERT_EQ(definitions::keyed_request(p, "OC", channel), 0) << p.keyed.status();
  }
  // Stores a key exactly as given, past the progdef functions, so a load is tested against bytes
  // written by hand and not against what its own save produces.
  void add(const std::string& key, int channel = kProgramChannel) {
    ASSERT_EQ(definitions::keyed_request(p, "SA", channel, key, 1), 0) << p.keyed.status();
  }
  // Deletes an entry without the working copy knowing of it, which lets a test make the file
  // differ from what was loaded.
  void remove(const std::string& key) {
    ASSERT_EQ(definitions::keyed_request(p, "SD", kProgramChannel, key, 1), 0) << p.keyed.status();
  }
  // Every key of the program definition, trailing NULs left off.
  std::vector<std::string> keys() {
    // SG fetches the first entry and each SN the one after it, until a result other than 0 ends
    // the loop. The list comes in key order, not in the order of storing, and the tests that
    // compare whole vectors depend on that.
    std::vector<std::string> out;
    int r = definitions::keyed_request(p, "SG", kProgramChannel, "", 1);
    while (r == 0) {
      out.push_back(stripped(p.keyed.key));
      r = definitions::keyed_request(p, "SN", kProgramChannel, "", 1);
    }
    return out;
  }
  // Works on its own copy of the list. It is meant for expected keys that end in NUL bytes, since
  // keys() has already taken these off the stored ones.
  static std::vector<std::string> stripped_all(std::vector<std::string> v) {
    for (std::string& k : v) k = stripped(k);
    return v;
  }
  // A message counts if the clock saw it during the run or if it still stands on the screen. Rows
  // 24 and 25 are joined before the search, so both are covered by one look.
  bool message_shown(const std::string& s) const {
    return clock.saw(s) || (tm.row(24) + tm.row(25)).find(s) != std::string::npos;
  }
  // The fatal stop closes every channel: the file is opened again to look.
  void reopen(const std::string& file = "TEST.PD") {
    ASSERT_EQ(definitions::open_channel(p, kProgramChannel, file), 0) << p.keyed.status();
  }
  // Runs `call`, which must end in the fatal stop: E is typed for it.
  void expect_fatal_stop(const std::function<void()>& call) {
    // The answer has to be set before the call: the stop asks for it inside the call, which then
    // comes back only by throwing ProgramEnd.
    keyboard.later = "E{Enter}";
    EXPECT_THROW(call(), framework::ProgramEnd);
  }

  // The order of these members matters, as C++ constructs them from top to bottom: machine is
  // built from tm, clock and keyboard, and p from machine. They are destroyed in reverse, so the
  // directory outlives the program that has files open in it.
  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  testing_support::MessageRowClock clock;
  testing_support::LateKeyboard keyboard{tm.keyboard};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

// Keys as the entry table lays them out, written out by hand.
const std::string kRangeA =
    "L"s + b(1) + b(1) + text("CUSTNO", 10) + text("Customer numbers", 37) + "RNG" + b(0) + b(0);
// The layout is the letter, sequence, position, 10 bytes of field, 37 of prompt, 3 of operation
// and 2 of element: 55 bytes in all. The position is the byte at index 2, which the tests
// overwrite to get the key expected after a move.
const std::string kRangeB =
    "L"s + b(1) + b(2) + text("ACCTYPE", 10) + text("Account type", 37) + "MAT" + b(0) + b(0);
// The only one of the three ranges with an array element. It is stored low byte first, so 3
// becomes the bytes 3 and 0.
const std::string kRangeC =
    "L"s + b(1) + b(3) + text("MTHSALES", 10) + text("Lowest sales", 37) + "MIN" + b(3) + b(0);

TEST_F(ProgramDefinition, EntryKeysFollowTheLayoutOfEachEntry) {
  progdef::ReportFormat f;
  f.report = "CUSTLIST";
  f.printer = "WIDE";
  f.form_length = 66;
  f.print_lines = 60;
  // In Microsoft binary format 13.3 is 0.83125 times 2 to the 4th. The exponent byte comes last
  // and is 128 + 4 = 132, or 84 hex; the mantissa D4CCCD drops its leading 1 bit and is stored low
  // byte first as CD CC 54.
  f.width = 13.3f;
  EXPECT_EQ(progdef::report_format_key(f),
            "I"s + text("CUSTLIST", 10) + text("WIDE", 10) + b(66) + b(60) + "\xCD\xCC\x54\x84"s);

  progdef::LoopEntry loop;
  loop.database = "CUSTOMER";
  loop.key_path = 14;
  EXPECT_EQ(progdef::loop_key("CUSTLIST", 2, loop),
            "J"s + text("CUSTLIST", 10) + b(2) + text("CUSTOMER", 10) + b(14));

  // Statement text is not padded.
  EXPECT_EQ(progdef::statement_key(3, 2, 100, "total = 0"), "J1"s + b(3) + b(2) + b(100) + "total = 0");

  progdef::SubTotal total;
  total.field = "BALANCE";
  total.description = "Total for Balance";
  // 258 is 1 * 256 + 2, so the two bytes differ and neither is zero; a swapped order or a lost
  // high byte would show.
  total.element = 258;  // int16 little-endian at positions 59-60
  EXPECT_EQ(progdef::sub_total_key(14, 10, total),
            "K"s + b(14) + b(10) + text("BALANCE", 10) + text("Total for Balance", 45) + b(2) + b(1));

  progdef::Range range;
  range.field = "MTHSALES";
  range.prompt = "Lowest sales";
  range.operation = "MIN";
  range.element = 3;  // positions 54-55
  EXPECT_EQ(progdef::range_key(1, 3, range), kRangeC);
  // Without an element the key keeps its full length and holds two zero bytes. The size is
  // asserted first because substr throws when it starts beyond the end of the string. Index 53 is
  // position 54, and index 50 is where the operation starts.
  range.element = 0;
  const std::string not_array = progdef::range_key(1, 3, range);
  ASSERT_EQ(not_array.size(), 55u);
  EXPECT_EQ(not_array.substr(53, 2), "\0\0"s);
  EXPECT_EQ(not_array.substr(50, 3), "MIN");

  EXPECT_EQ(progdef::range_help_key(5, 4, "Wild card (*,?) matching is allowed"),
            "L1"s + b(5) + b(4) + text("Wild card (*,?) matching is allowed", 70));
}

TEST_F(ProgramDefinition, ReportFormatWidthIsAnMbfSingleBothWays) {
  add("I"s + text("CUSTLIST", 10) + text("WIDE", 10) + b(66) + b(60) + "\xCD\xCC\x54\x84"s);
  progdef::ReportFormat f = progdef::load_report_format(p);
  EXPECT_EQ(f.report, "CUSTLIST");
  EXPECT_EQ(f.printer, "WIDE");
  EXPECT_EQ(f.form_length, 66);
  EXPECT_EQ(f.print_lines, 60);
  EXPECT_FLOAT_EQ(f.width, 13.3f);

  f.width = 13.3f;
  f.printer = "STANDARD";
  // The printer is part of the key, so a new printer means a new key. One entry in the list shows
  // that the loaded one, with WIDE, was deleted and not left beside it.
  progdef::save_report_format(p, f);
  EXPECT_EQ(keys(), std::vector<std::string>{"I"s + text("CUSTLIST", 10) + text("STANDARD", 10) + b(66) +
                                             b(60) + "\xCD\xCC\x54\x84"s});
}

// The "A" and "J" entries sort on either side of the report format and must come through
// untouched. After the save the copy has no loaded key, so it no longer refers to the deleted
// entry, and a new load that meets only "J" gives an empty report name.
TEST_F(ProgramDefinition, ReportFormatWithoutReportNameDeletesTheOldEntryAndStoresNone) {
  add("A"s + b(4));
  add("I"s + text("CUSTLIST", 10) + text("WIDE", 10) + b(66) + b(60) + "\xCD\xCC\x54\x84"s);
  add("J"s + text("CUSTLIST", 10) + b(1) + text("CUSTOMER", 10) + b(2));
  progdef::ReportFormat f = progdef::load_report_format(p);
  f.report.clear();
  progdef::save_report_format(p, f);
  EXPECT_EQ(keys(), (std::vector<std::string>{
                        "A"s + b(4), "J"s + text("CUSTLIST", 10) + b(1) + text("CUSTOMER", 10) + b(2)}));
  EXPECT_TRUE(f.loaded_key.empty());
  EXPECT_TRUE(progdef::load_report_format(p).report.empty());
}

TEST_F(ProgramDefinition, RangesCloseUpEmptiedPositionsAndDropHelpWithoutAField) {
  add(kRangeA);
  add("L1"s + b(1) + b(1) + text("Leave both empty", 70));
  add(kRangeB);
  add(kRangeC);
  add("L1"s + b(1) + b(3) + text("Month 3", 70));
  // Belongs to sequence 2, so loading and saving sequence 1 must neither return nor remove it.
  const std::string other_sequence = "L"s + b(2) + b(1) + text("TOWN", 10) + text("Town", 37) + "MAT";
  add(other_sequence);

  progdef::Ranges r = progdef::load_ranges(p, 1);
  ASSERT_EQ(r[1].field, "CUSTNO");
  EXPECT_EQ(r[1].help, "Leave both empty");
  ASSERT_EQ(r[2].field, "ACCTYPE");
  EXPECT_EQ(r[2].help, "");  // no help of its own: the scan went back onto its entry
  ASSERT_EQ(r[3].field, "MTHSALES");
  EXPECT_EQ(r[3].element, 3);
  EXPECT_EQ(r[3].help, "Month 3");
  EXPECT_TRUE(r[4].field.empty());

  // With position 2 empty, MTHSALES has to move from 3 to 2 and take its help message along. The
  // old entries at 2 and 3 must both go, and the help typed at position 4 is dropped since no
  // field stands there.
  progdef::clear_values(r[2]);  // position 2 emptied
  r[4].help = "No field";       // a help message without a field name
  progdef::save_ranges(p, 1, r);

  std::string c_at_2 = kRangeC;
  c_at_2[2] = 2;
  // A set makes the comparison independent of the order in which range and help entries lie in the
  // file.
  std::set<std::string> stored;
  for (const std::string& k : keys()) stored.insert(k);
  EXPECT_EQ(stored, (std::set<std::string>{stripped(kRangeA), stripped(c_at_2), stripped(other_sequence),
                                           stripped("L1"s + b(1) + b(1) + text("Leave both empty", 70)),
                                           stripped("L1"s + b(1) + b(2) + text("Month 3", 70))}));
  // The working copy now holds what was stored, under its new keys.
  EXPECT_EQ(r[2].field, "MTHSALES");
  EXPECT_EQ(stripped(r[2].loaded_key), stripped(c_at_2));
  EXPECT_TRUE(r[3].field.empty());
  EXPECT_TRUE(r[3].loaded_key.empty());
}

TEST_F(ProgramDefinition, SubTotalsAreStoredAtPositionsWithoutGaps) {
  const std::string report =
      "K"s + b(1) + b(1) + text("REPORT", 10) + text("Total for Report", 45) + b(0) + b(0);
  const std::string town = "K"s + b(1) + b(2) + text("TOWN", 10) + text("Total by town", 45) + b(0) + b(0);
  const std::string next = "K"s + b(2) + b(1) + text("TOWN", 10) + text("Other sequence", 45) + b(0) + b(0);
  add(report);
  add(town);
  add(next);
  progdef::SubTotals s = progdef::load_sub_totals(p, 1);
  ASSERT_EQ(s[2].field, "TOWN");
  EXPECT_TRUE(s[3].field.empty());  // the scan stopped at sequence 2
  // Positions 1 and 3 to 6 are now empty. Saving closes both gaps: TOWN goes from 2 to 1 and
  // MTHSALES from 7 to 2, while the entry of sequence 2 stays as it was.
  progdef::clear_values(s[1]);
  s[7].field = "MTHSALES";
  s[7].element = 12;
  s[7].description = "Total for Sales";
  progdef::save_sub_totals(p, 1, s);
  std::string town_at_1 = town;
  town_at_1[2] = 1;
  EXPECT_EQ(keys(), stripped_all({town_at_1,
                                  "K"s + b(1) + b(2) + text("MTHSALES", 10) + text("Total for Sales", 45) +
                                      b(12) + b(0),
                                  next}));
}

TEST_F(ProgramDefinition, InsertAndDeleteMoveValuesAndLeaveKeysWithTheirPositions) {
  add(kRangeA);
  add(kRangeB);
  progdef::Ranges r = progdef::load_ranges(p, 1);
  // Values and loaded keys part here on purpose. The loaded keys tell the save which entries are
  // on file: position 1 now replaces A's entry by ACCTYPE, and position 2 has a key but no value,
  // so B's old entry goes and nothing is stored for it.
  progdef::delete_position(r, 1);  // B moves up; A's key stays at position 1
  EXPECT_EQ(r[1].field, "ACCTYPE");
  EXPECT_TRUE(r[2].field.empty());
  EXPECT_EQ(stripped(r[1].loaded_key), stripped(kRangeA));
  EXPECT_EQ(stripped(r[2].loaded_key), stripped(kRangeB));
  progdef::save_ranges(p, 1, r);
  std::string b_at_1 = kRangeB;
  b_at_1[2] = 1;
  EXPECT_EQ(keys(), stripped_all({b_at_1}));

  r = progdef::load_ranges(p, 1);
  progdef::insert_position(r, 1);
  r[1].field = "REC";
  r[1].operation = "RNG";
  progdef::save_ranges(p, 1, r);
  std::string b_at_2 = kRangeB;
  b_at_2[2] = 2;
  // REC fills 3 of the 10 field bytes, which leaves 7 NULs, and the prompt that was not filled in
  // gives 37 more before the operation.
  EXPECT_EQ(keys(), stripped_all({"L"s + b(1) + b(1) + "REC" + std::string(7 + 37, '\0') + "RNG", b_at_2}));
}

TEST_F(ProgramDefinition, ScansStopAtTheFirstKeyOfAnotherGroup) {
  add("A"s + b(4));
  add("B"s + b(1) + "\0"s + text("CUSTOMER", 10) + "RNN");
  add("B"s + b(3) + "\0"s + text("PRODUCT", 10));
  add("C"s + text("CUSTOMER", 10) + text("PRODUCT", 10));
  add("G"s + text("CUSTOMER", 10) + "01" + text("Customer number", 60));
  add("G"s + text("CUSTOMER", 10) + "14" + text("Post code", 60));
  // Padded to 10 bytes the two names differ in the ninth, so only a comparison of the whole field
  // keeps this entry out of the key paths of CUSTOMER.
  add("G"s + text("CUSTOMERS", 10) + "02" + text("Another database", 60));
  add("J"s + text("CUSTLIST", 10) + b(2) + text("PRODUCT", 10) + b(3));
  // After "J1" come the bytes for the two numbers that select a block, then the line. Loading
  // block 1, 1 must stop at the second entry, where the second number changes.
  add("J1"s + b(1) + b(1) + b(1) + "a = 1");
  add("J1"s + b(1) + b(2) + b(1) + "b = 2");
  add("J1"s + b(2) + b(1) + b(1) + "c = 3");
  add("L"s + b(14) + b(1) + text("REC", 10) + text("Records", 37) + "RNG");
  // This key also begins with "L". Read as a range, its second byte would be the character "1",
  // which is 49 and not the sequence 14 asked for.
  add("L1"s + b(14) + b(1) + text("Record numbers", 70));

  progdef::ProgramDatabases d = progdef::load_program_databases(p);
  EXPECT_EQ(d[1], "CUSTOMER");
  EXPECT_EQ(d[2], "");
  EXPECT_EQ(d[3], "PRODUCT");

  progdef::KeyPaths paths = progdef::load_key_paths(p, "CUSTOMER");
  EXPECT_EQ(paths[1], "Customer number");
  EXPECT_EQ(paths[14], "Post code");
  EXPECT_EQ(paths[2], "");  // CUSTOMERS is another database

  EXPECT_TRUE(progdef::load_loop(p, "CUSTLIST", 1).database.empty());  // loop 2 does not count for loop 1
  progdef::LoopEntry loop2 = progdef::load_loop(p, "CUSTLIST", 2);
  EXPECT_EQ(loop2.database, "PRODUCT");
  EXPECT_EQ(loop2.key_path, 3);

  progdef::StatementBlock block = progdef::load_statement_block(p, 1, 1);
  EXPECT_EQ(block.lines[1], "a = 1");
  EXPECT_EQ(block.lines[2], "");

  progdef::Ranges r = progdef::load_ranges(p, 14);
  EXPECT_EQ(r[1].field, "REC");
  EXPECT_EQ(r[1].help, "Record numbers");
  EXPECT_EQ(r[2].field, "");  // the "L1" entries that follow are no ranges
}

TEST_F(ProgramDefinition, UnchangedStatementBlockMakesNoRequestAtAll) {
  add("J1"s + b(1) + b(2) + b(1) + "IF X > 1;");
  add("J1"s + b(1) + b(2) + b(2) + "ENDIF");
  progdef::StatementBlock block = progdef::load_statement_block(p, 1, 2);
  // The request counter is the proof here: comparing the keys afterwards could not tell an
  // untouched block from one deleted and stored again with the same text.
  const long before = p.keyed.requests_sent;
  progdef::save_statement_block(p, 1, 2, block);
  EXPECT_EQ(p.keyed.requests_sent, before);

  block.lines[2] = "ENDIF && done";
  progdef::save_statement_block(p, 1, 2, block);
  EXPECT_GT(p.keyed.requests_sent, before);
  EXPECT_EQ(keys(), (std::vector<std::string>{"J1"s + b(1) + b(2) + b(1) + "IF X > 1;",
                                              "J1"s + b(1) + b(2) + b(2) + "ENDIF && done"}));
}

TEST_F(ProgramDefinition, StatementLinesKeepTheirPlacesAfterAnInsert) {
  add("J1"s + b(1) + b(1) + b(1) + "A");
  add("J1"s + b(1) + b(1) + b(2) + "B");
  progdef::StatementBlock block = progdef::load_statement_block(p, 1, 1);
  // An inserted first line moves the text down; the keys stay with the lines.
  block.lines[3] = block.lines[2];
  block.lines[2] = block.lines[1];
  block.lines[1] = "X";
  progdef::save_statement_block(p, 1, 1, block);
  progdef::StatementBlock again = progdef::load_statement_block(p, 1, 1);
  EXPECT_EQ(again.lines[1], "X");
  EXPECT_EQ(again.lines[2], "A");
  EXPECT_EQ(again.lines[3], "B");
  EXPECT_EQ(again.lines[4], "");
  EXPECT_EQ(keys(),
            (std::vector<std::string>{"J1"s + b(1) + b(1) + b(1) + "X", "J1"s + b(1) + b(1) + b(2) + "A",
                                      "J1"s + b(1) + b(1) + b(3) + "B"}));
}

TEST_F(ProgramDefinition, ChangedLineWhoseEntryHasGoneIsStillSaved) {
  add("J1"s + b(1) + b(1) + b(1) + "A");
  progdef::StatementBlock block = progdef::load_statement_block(p, 1, 1);
  remove("J1"s + b(1) + b(1) + b(1) + "A");  // the delete of the changed line fails: ignored
  block.lines[1] = "B";
  progdef::save_statement_block(p, 1, 1, block);
  EXPECT_EQ(keys(), std::vector<std::string>{"J1"s + b(1) + b(1) + b(1) + "B"});
  EXPECT_EQ(tm.row(24).find("ISAM"), std::string::npos);
}

TEST_F(ProgramDefinition, StatementTextLosesControlBytesAndIsCutTo90) {
  // The six leading bytes hold three control bytes, and the s suffix keeps the NUL among them.
  // Cleaning comes before cutting: A, B, C and 87 x make 90, while cutting first would leave only
  // 87 characters.
  const std::string typed = "A\x01\tB\0C"s + std::string(100, 'x');
  EXPECT_EQ(progdef::clean_statement_text(typed), "ABC" + std::string(87, 'x'));
  progdef::StatementBlock block;
  block.lines[1] = typed;
  progdef::save_statement_block(p, 4, 1, block);
  EXPECT_EQ(keys(), std::vector<std::string>{"J1"s + b(4) + b(1) + b(1) + "ABC" + std::string(87, 'x')});
  // Saving what was stored again is no change.
  const long before = p.keyed.requests_sent;
  // No request goes out, so the first save must have brought the working copy up to date with what
  // it stored.
  progdef::save_statement_block(p, 4, 1, block);
  EXPECT_EQ(p.keyed.requests_sent, before);
}

TEST_F(ProgramDefinition, FailedSaveLeavesTheOldGroup) {
  add("J1"s + b(1) + b(1) + b(1) + "A");
  add("J1"s + b(1) + b(1) + b(2) + "B");
  progdef::StatementBlock block = progdef::load_statement_block(p, 1, 1);
  add("J1"s + b(1) + b(1) + b(3) + "D");  // stored behind the editor's back
  block.lines[1] = "A2";
  block.lines[2] = "B2";
  block.lines[3] = "D";  // no loaded key: its add finds the key on file
  expect_fatal_stop([&] { progdef::save_statement_block(p, 1, 1, block); });
  EXPECT_TRUE(message_shown("ISAM ERROR - Key already on file for write key request"));
  reopen();
  EXPECT_EQ(keys(),
            (std::vector<std::string>{"J1"s + b(1) + b(1) + b(1) + "A", "J1"s + b(1) + b(1) + b(2) + "B",
                                      "J1"s + b(1) + b(1) + b(3) + "D"}));
}

TEST_F(ProgramDefinition, LoopSaveReplacesTheLoadedEntry) {
  add("J"s + text("CUSTLIST", 10) + b(1) + text("CUSTOMER", 10) + b(2));
  progdef::LoopEntry e = progdef::load_loop(p, "CUSTLIST", 1);
  e.database = "PRODUCT";
  e.key_path = 0;
  progdef::save_loop(p, "CUSTLIST", 1, e);
  progdef::LoopEntry fresh;  // never loaded: always added
  fresh.database = "INVOICE";
  progdef::save_loop(p, "CUSTLIST", 2, fresh);
  EXPECT_EQ(keys(), stripped_all({"J"s + text("CUSTLIST", 10) + b(1) + text("PRODUCT", 10) + b(0),
                                  "J"s + text("CUSTLIST", 10) + b(2) + text("INVOICE", 10) + b(0)}));
}

// Each case stores one entry that its loader must refuse: a database number of 31, a key path that
// is no number, a key path of 15, and a report name with dots and a slash.
TEST_F(ProgramDefinition, StoredBytesOutOfRangeAreTheCorruptionStop) {
  struct Case {
    std::string key;
    std::function<void(framework::Program&)> load;
  } cases[] = {
      {"B"s + b(31) + "\0"s + text("CUSTOMER", 10),
       [](framework::Program& q) { progdef::load_program_databases(q); }},
      {"G"s + text("CUSTOMER", 10) + "1A",
       [](framework::Program& q) { progdef::load_key_paths(q, "CUSTOMER"); }},
      {"G"s + text("CUSTOMER", 10) + "15",
       [](framework::Program& q) { progdef::load_key_paths(q, "CUSTOMER"); }},
      {"I"s + text("../X", 10), [](framework::Program& q) { progdef::load_report_format(q); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every case gets its own file, T1.PD to T4.PD, so the name in the message shows that it comes
    // from this case.
    const std::string file = "T" + std::to_string(++n) + ".PD";
    // In the first round the channel still holds TEST.PD from the fixture and must be closed
    // before a new file is made on it. After a fatal stop it is closed already, hence the test.
    if (definitions::channel_open(p, kProgramChannel)) definitions::keyed_request(p, "CL", kProgramChannel);
    create(file, kProgramChannel, 110);
    add(c.key);
    expect_fatal_stop([&] { c.load(p); });
    EXPECT_TRUE(message_shown("CORRUPTION of header record on file " + file)) << stripped(c.key);
  }
}

TEST_F(ProgramDefinition, MoreThan100StatementLinesAreTheCorruptionStop) {
  // A line byte of 101 would be a different error, so the last entry uses 100 again. Its text
  // "101" differs from "100", which keeps the two keys distinct, and it is the number of entries
  // that goes over the limit.
  for (int line = 1; line <= 101; ++line)
    add("J1"s + b(1) + b(1) + b(line > 100 ? 100 : line) + std::to_string(line));
  expect_fatal_stop([&] { progdef::load_statement_block(p, 1, 1); });
  EXPECT_TRUE(message_shown("CORRUPTION of header record on file TEST.PD"));
}

TEST_F(ProgramDefinition, SystemDatabaseEntriesAreFoundByTheirWholeName) {
  create("TEST.SY", kSystemChannel, 110);
  add("B"s + text("CUSTOMER", 10) + text("Customers", 25) + b(1), kSystemChannel);
  add("B"s + text("CUSTOMERS", 10) + text("Other", 25) + b(3), kSystemChannel);
  progdef::SystemDatabase found;
  ASSERT_TRUE(progdef::find_system_database(p, "CUSTOMER", found));
  EXPECT_EQ(found.description, "Customers");
  EXPECT_EQ(found.kind, 1);
  ASSERT_TRUE(progdef::find_system_database(p, "CUSTOMERS", found));
  EXPECT_EQ(found.kind, 3);
  // CUST is the beginning of both stored names and must still not match. ZZZ sorts after every
  // entry, so that search runs off the end of the file.
  EXPECT_FALSE(progdef::find_system_database(p, "CUST", found));
  EXPECT_FALSE(progdef::find_system_database(p, "ZZZ", found));
}

}  // namespace
