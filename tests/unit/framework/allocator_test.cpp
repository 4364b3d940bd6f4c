// The relative-file allocator on real files: the free chain, the fill-level
// messages, every refusal with its text and the fatal stop, and that a
// refused allocation or release leaves the file byte for byte as it was.
#include "framework/allocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "framework/program.h"
#include "framework/run_error.h"
#include "tests/support/test_machine.h"

namespace {

using framework::AllocationHeader;

// The file number and record length are shared by make_file and by the calls under test. Records
// are counted from 1, so record n starts at byte (n - 1) * 72 and record 1, the header, fills
// bytes 0 to 71.
constexpr int kFile = 5;
constexpr int kRecordLength = 72;
const std::string kName = "FIELD DEFINITIONS";
const char* kFileName = "TEST.RD";

// A clock that notes what row 24 shows whenever the program waits, so a
// timed message can be read before it is cleared.
class SnoopClock : public platform::Clock {
 public:
  // The clock holds `base` by reference, so the machine that owns it must outlive this object.
  SnoopClock(testing_support::VirtualClock& base, std::function<void()> on_wait)
      : base_(base), on_wait_(std::move(on_wait)) {}
  double time_of_day() override { return base_.time_of_day(); }
  double monotonic() override { return base_.monotonic(); }
  int year() override { return base_.year(); }
  int month() override { return base_.month(); }
  int day() override { return base_.day(); }
  // The callback has to run before the wait is passed on, while the message is still on the
  // screen. The wait still reaches the base clock, whose list of waits the 95 per cent test
  // checks.
  void wait(double seconds) override {
    on_wait_();
    base_.wait(seconds);
  }

 private:
  testing_support::VirtualClock& base_;
  std::function<void()> on_wait_;
};

// An all-blank row gives an empty string. The early return also guards the substr below, which
// would throw if given npos as its start.
std::string trimmed(const std::string& row) {
  auto first = row.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// Each test gets a fresh machine and program. The members depend on their declaration order: the
// clock needs tm and shown, the machine needs the clock, and p needs the machine. Destruction runs
// the other way, so p goes before the machine it refers to and the temporary directory goes last.
class AllocatorTest : public ::testing::Test {
 protected:
  AllocatorTest() {
    // The installation key table gives the questions their keys.
    std::ifstream in(std::string(QUORVA_SOURCE_DIR) + "/data/TABLE.KYS", std::ios::binary);
    p.keys = framework::parse_key_table({std::istreambuf_iterator<char>(in), {}});
    // Overrides whatever the table file says, so the expected wait of 3 seconds does not depend on
    // the installed data.
    p.keys.message_seconds = 3;
  }

  // Writes a file of `records` records, record 1 the header, then opens it.
  void make_file(AllocationHeader h, int records, const std::vector<std::pair<int, std::string>>& set = {}) {
    // The table tests call make_file once per case under the same file number, so the previous
    // case's file is closed before it is rewritten.
    p.files.close(kFile);
    // One element more than needed lets the index equal the record number. Element 0 is never
    // written out.
    std::vector<std::string> recs(records + 1, std::string(kRecordLength, '\0'));
    framework::encode_header(h, recs[1]);
    // Overwrites only the leading bytes. The record keeps its 72 bytes as long as `bytes` is no
    // longer than that, and a longer string would shift every record after it.
    for (auto& [n, bytes] : set) recs[n].replace(0, bytes.size(), bytes);
    std::ofstream out(kFileName, std::ios::binary);
    for (int n = 1; n <= records; ++n) out << recs[n];
    // Flushes the bytes to disk before the program opens the file by name.
    out.close();
    // A failed ASSERT leaves only this helper, so the calling test would carry on.
    ASSERT_EQ(p.files.open(kFile, kFileName, platform::FileMode::Random, kRecordLength), 0);
  }
  // Reads through a separate stream, so the checks see what is in the file itself and not what the
  // program holds in memory.
  std::string file_bytes() {
    std::ifstream in(kFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // `n` counts from 1: record 2 starts at byte 72. A record starting beyond the end of the file
  // makes substr throw.
  std::string record(int n) {
    std::string b = file_bytes();
    return b.substr((n - 1) * kRecordLength, kRecordLength);
  }
  AllocationHeader header() { return framework::decode_header(record(1)); }
  // The first text row 24 showed during a wait, and every such text.
  std::string first_shown() { return shown.empty() ? "" : shown.front(); }

  // Expects the call to show `text` on row 24 and end in the fatal stop,
  // the file unchanged.
  void expect_refusal(const std::function<void()>& call, const std::string& text) {
    // The snapshot must come before the call, as it is what proves that a refusal wrote nothing,
    // neither to the header nor to a data record.
    std::string before = file_bytes();
    tm.keyboard.type("{Wait 1}E{Enter}");  // typed after the message has flushed the keyboard
    EXPECT_THROW(call(), framework::ProgramEnd);
    EXPECT_EQ(first_shown(), text);
    EXPECT_EQ(file_bytes(), before);
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  std::vector<std::string> shown;
  SnoopClock clock{tm.clock, [this] { shown.push_back(trimmed(tm.row(24))); }};
  platform::Machine machine{tm.video, tm.keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

// Byte 0 is the in-use mark, and bytes 2 and 3 hold the link with the low byte first. A link of 16
// becomes 10 00 and -1 becomes FF FF.
std::string in_use_record(int link = 0) {
  std::string r(4, '\0');
  r[0] = 1;
  r[2] = static_cast<char>(link & 0xff);
  r[3] = static_cast<char>((link >> 8) & 0xff);
  return r;
}
std::string free_record(int link) {
  std::string r = in_use_record(link);
  r[0] = 0;
  return r;
}

TEST_F(AllocatorTest, NewRecordsThenTheFreeChainIsReused) {
  // The header values are free head, highest record, count in use and maximum. Record 1 is not
  // counted, hence 13 in use with 14 as the highest.
  make_file({-1, 14, 13, 999}, 14);
  EXPECT_EQ(framework::allocate(p, kFile, kName), 15);
  // Marking the record in use matters for the later steps, because release refuses a record whose
  // mark is 0.
  ASSERT_EQ(p.files.put(kFile, 15, in_use_record()), 0);
  EXPECT_EQ(framework::allocate(p, kFile, kName), 16);
  ASSERT_EQ(p.files.put(kFile, 16, in_use_record()), 0);

  framework::release(p, kFile, kName, 16);
  // Header after freeing record 16 of a file whose highest record is 16.
  const std::string expected_header("\x10\x00\x10\x00\x0e\x00\xe7\x03", 8);
  EXPECT_EQ(record(1).substr(0, 8), expected_header);
  // The chain was empty, so the old head -1 becomes the link of record 16 and ends the chain.
  EXPECT_EQ(record(16).substr(0, 4), std::string("\x00\x00\xff\xff", 4));

  framework::release(p, kFile, kName, 15);
  EXPECT_EQ(header().free_head, 15);
  EXPECT_EQ(record(15).substr(2, 2), std::string("\x10\x00", 2));  // next free: 16

  // The chain works last in, first out: 15 was freed last and comes back first, then 16 through
  // its link. With the chain empty again, the next record is the highest plus one, 17.
  EXPECT_EQ(framework::allocate(p, kFile, kName), 15);
  ASSERT_EQ(p.files.put(kFile, 15, in_use_record()), 0);
  EXPECT_EQ(framework::allocate(p, kFile, kName), 16);
  ASSERT_EQ(p.files.put(kFile, 16, in_use_record()), 0);
  EXPECT_EQ(framework::allocate(p, kFile, kName), 17);
  AllocationHeader h = header();
  EXPECT_EQ(h.free_head, -1);
  EXPECT_EQ(h.highest, 17);
  EXPECT_EQ(h.in_use, 16);
  EXPECT_EQ(h.maximum, 999);
  EXPECT_TRUE(shown.empty());  // far from full: no message
  EXPECT_EQ(tm.sound.beeps, 0);
}

TEST_F(AllocatorTest, WarnsWithATimedMessageAbove95PerCent) {
  // The allocation makes it 951 of 999 records, about 95.2 per cent, which the message shows as
  // 95%.
  make_file({-1, 950, 950, 999}, 950);
  EXPECT_EQ(framework::allocate(p, kFile, kName), 951);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Warning - File FIELD DEFINITIONS is 95% FULL");
  ASSERT_EQ(tm.clock.waits.size(), 1u);
  EXPECT_DOUBLE_EQ(tm.clock.waits[0], 3);  // the key table's seconds
  EXPECT_EQ(trimmed(tm.row(24)), "");      // cleared again
  EXPECT_EQ(header().in_use, 951);
}

TEST_F(AllocatorTest, AnnouncesAFullFileAndWaitsForReturn) {
  // 991 of 999 is about 99.2 per cent, so the file is announced as full while a few numbers are
  // still left.
  make_file({-1, 990, 990, 999}, 990);
  tm.keyboard.type("{Wait 1}{Enter}");
  EXPECT_EQ(framework::allocate(p, kFile, kName), 991);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "File FIELD DEFINITIONS is now FULL");
  EXPECT_EQ(tm.keyboard.pending(), 0u);  // Return answered the question
  EXPECT_EQ(header().in_use, 991);       // allocated all the same
}

TEST_F(AllocatorTest, RefusesARecordThatIsAlreadyInUse) {
  // With no free chain the next record is 20 + 1 = 21, so the file gets a 21st record that already
  // carries the in-use mark.
  make_file({-1, 20, 6, 999}, 21, {{21, in_use_record()}});
  expect_refusal([&] { framework::allocate(p, kFile, kName); },
                 "Record 21 ALREADY in USE on file FIELD DEFINITIONS");
}

TEST_F(AllocatorTest, RefusesAFreeListHeadThatIsInUse) {
  // The link of -1 is valid, which leaves the in-use mark of record 15 as the only reason to
  // refuse.
  make_file({15, 20, 6, 999}, 20, {{15, in_use_record(-1)}});
  expect_refusal([&] { framework::allocate(p, kFile, kName); },
                 "Record 15 ALREADY in USE on file FIELD DEFINITIONS");
}

TEST_F(AllocatorTest, AllocationFromACorruptHeaderChangesNothing) {
  const std::string text = "CORRUPTION of header record on file FIELD DEFINITIONS";
  struct Case {
    const char* what;
    AllocationHeader header;
    std::vector<std::pair<int, std::string>> records;
  };
  // A head or link must be -1 or at least 2, since record 1 is the header. The fourth case has no
  // chain and a highest record of 0, so the next would be 0 + 1 = 1, the header itself.
  const std::vector<Case> cases = {
      {"head 1", {1, 20, 6, 999}, {}},
      {"head 0", {0, 20, 6, 999}, {}},
      {"head below -1", {-2, 20, 6, 999}, {}},
      {"next record would be 1", {-1, 0, 0, 999}, {}},
      {"free link 1", {15, 20, 6, 999}, {{15, free_record(1)}}},
      {"free link 0", {15, 20, 6, 999}, {{15, free_record(0)}}},
      {"free link below -1", {15, 20, 6, 999}, {{15, free_record(-5)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // expect_refusal looks at the first text shown, which would otherwise still be the one from
    // the previous case.
    shown.clear();
    make_file(c.header, 20, c.records);
    expect_refusal([&] { framework::allocate(p, kFile, kName); }, text);
  }
}

TEST_F(AllocatorTest, ReleaseRefusalsChangeNothing) {
  const std::string corruption = "CORRUPTION of header record on file FIELD DEFINITIONS";
  struct Case {
    const char* what;
    AllocationHeader header;
    std::vector<std::pair<int, std::string>> records;
    int release;
    std::string text;
  };
  // Each row breaks one rule. Record 18 exists and is marked in use but lies above the highest,
  // 16. A count of 0 would drop to -1. A bad old head would be carried into the freed record as
  // its link.
  const std::vector<Case> cases = {
      {"record 1", {-1, 20, 6, 999}, {}, 1, "Record 1 for deletion will cause header record corruption"},
      {"record 0", {-1, 20, 6, 999}, {}, 0, "Record 0 for deletion will cause header record corruption"},
      {"free record",
       {-1, 20, 6, 999},
       {{15, free_record(-1)}},
       15,
       "Record 15 for deletion is NOT in USE on file FIELD DEFINITIONS"},
      {"above the highest",
       {-1, 16, 3, 999},
       {{18, in_use_record()}},
       18,
       "Record 18 for deletion is NOT in USE on file FIELD DEFINITIONS"},
      {"count would go below 0", {-1, 20, 0, 999}, {{15, in_use_record()}}, 15, corruption},
      {"old head 1", {1, 20, 6, 999}, {{15, in_use_record()}}, 15, corruption},
      {"old head below -1", {-3, 20, 6, 999}, {{15, in_use_record()}}, 15, corruption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    make_file(c.header, 20, c.records);
    expect_refusal([&] { framework::release(p, kFile, kName, c.release); }, c.text);
  }
}

}  // namespace
