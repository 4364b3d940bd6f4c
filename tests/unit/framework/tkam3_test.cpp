// TKAM3 over the real engine: engine statuses come back unchanged, keys
// found are cut to the key length and keep a "D" file's duplicate suffix,
// and KEYCLOSE / KEYCLOSEALL really close.
#include "framework/tkam3.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

using framework::Tkam3;
using namespace std::string_literals;

// Runs Tkam3 against a real KeyedEngine on small keyed files. The make_file helper builds each
// file through the engine and closes it again, so a test then opens it by KEYOPEN on a channel of
// its own choice. Later calls name only that channel and hand back the key, record and status
// through their arguments. The engine must stay declared before tkam3, which is built from it.
class Tkam3Test : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  platform::KeyedEngine engine;
  Tkam3 tkam3{engine};

  // Makes a keyed file through the engine itself and closes it again.
  void make_file(const std::string& name, int key_length, char flag, const std::vector<std::string>& keys) {
    // One request serves the whole sequence: channel 50 set here carries over to the add and close
    // calls, so only the changing fields are set again.
    platform::EngineRequest r;
    r.function = platform::kFnCreate;
    r.filename = name;
    r.key_length = static_cast<std::int16_t>(key_length);
    r.duplicate_flag = flag;
    r.channel = 50;
    engine.call(r);
    ASSERT_EQ(r.error_code, 0);
    for (const std::string& key : keys) {
      r.function = platform::kFnAddKey;
      r.key_in = key;
      // The key field has a fixed length, so shorter keys are filled up with zero bytes before the
      // call.
      r.key_in.resize(platform::kKeyFieldLength, '\0');
      r.record_in = 3;
      engine.call(r);
      // A failed ASSERT leaves only this helper, not the test that called it; the file then stays
      // open and incomplete.
      ASSERT_EQ(r.error_code, 0) << key;
    }
    r.function = platform::kFnClose;
    engine.call(r);
  }
};

TEST_F(Tkam3Test, KeyOpenReportsDuplicatesAndKeyLength) {
  make_file("U.SY", 57, 'U', {});
  make_file("D.PD", 20, 'D', {});
  struct Case {
    const char* file;
    int status, duplicates, key_length;
  } cases[] = {{"U.SY", 0, 0, 57}, {"d.pd", 0, 1, 20}, {"NONE.SY", 24, -7, -7}};
  int channel_no = 1;
  for (const Case& c : cases) {
    // The three cases open on channels 1, 2 and 3 in turn. The outputs start at -7, so a value
    // that KEYOPEN did not set shows up.
    int channel = channel_no++, duplicates = -7, key_length = -7, status = -7;
    tkam3.KEYOPEN(c.file, channel, duplicates, key_length, status);
    SCOPED_TRACE(c.file);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(channel, channel_no - 1);
    // For the missing file only the status and channel are compared; the -7 entries in its row are
    // not read.
    if (c.status == 0) {
      EXPECT_EQ(duplicates, c.duplicates);
      EXPECT_EQ(key_length, c.key_length);
    }
  }
  // Channel 1 still holds U.SY from the first case, so a second open on it is refused even for the
  // same file.
  int channel = 1, duplicates = 0, key_length = 0, status = 0;
  tkam3.KEYOPEN("U.SY", channel, duplicates, key_length, status);
  EXPECT_EQ(status, platform::kStatusChannelInUse);
}

TEST_F(Tkam3Test, SearchesReturnEngineStatusesAndKeysCutToKeyLength) {
  make_file("L.SY", 5, 'U', {"AB", "ABC", "B"});
  int channel = 1, duplicates = 0, key_length = 0, status = 0;
  tkam3.KEYOPEN("L.SY", channel, duplicates, key_length, status);
  ASSERT_EQ(status, 0);
  // Longer than the key length, so a search that left old text behind would fail the comparison
  // with exactly five bytes.
  std::string found = "previous contents";
  int record = 0;

  tkam3.KEYFIND(1, "AB", 0, found, record, status);  // first key >= "AB"
  EXPECT_EQ(status, 0);
  EXPECT_EQ(found, "AB\0\0\0"s);
  EXPECT_EQ(record, 3);
  tkam3.KEYNEXT(1, found, record, status);
  EXPECT_EQ(found, "ABC\0\0"s);
  tkam3.KEYPREV(1, found, record, status);
  EXPECT_EQ(found, "AB\0\0\0"s);
  tkam3.KEYPREV(1, found, record, status);
  EXPECT_EQ(status, platform::kStatusKeyNotFound);  // 4, not 51

  // The search key lies above both "AB" and "ABC", since byte FF sorts after 'C'; the next key is
  // therefore "B".
  tkam3.KEYAFTER(1, "AB\xFF"s, 0, found, record, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(found, "B\0\0\0\0"s);
  // "B" is itself in the file, yet KEYBEFORE gives the key below it and KEYAFTER finds nothing:
  // both leave out an equal key.
  tkam3.KEYBEFORE(1, "B", 0, found, record, status);
  EXPECT_EQ(found, "ABC\0\0"s);
  tkam3.KEYAFTER(1, "B", 0, found, record, status);
  EXPECT_EQ(status, platform::kStatusKeyNotFound);
  tkam3.KEYFIND(1, "C", 0, found, record, status);
  EXPECT_EQ(status, platform::kStatusKeyNotFound);

  tkam3.KEYFIND(9, "A", 0, found, record, status);
  EXPECT_EQ(status, platform::kStatusFileNotOpen);
}

TEST_F(Tkam3Test, DuplicateSuffixIsKept) {
  // Both entries have the same key and record 3, so only the suffix tells them apart.
  make_file("D.PD", 6, 'D', {"KEY", "KEY"});
  int channel = 2, duplicates = 0, key_length = 0, status = 0;
  tkam3.KEYOPEN("D.PD", channel, duplicates, key_length, status);
  ASSERT_EQ(status, 0);
  std::string found;
  int record = 0;
  tkam3.KEYFIND(2, "KEY", 0, found, record, status);
  EXPECT_EQ(found, "KEY\0\0\x01"s);  // Key length bytes, suffix included
  tkam3.KEYNEXT(2, found, record, status);
  EXPECT_EQ(found, "KEY\0\0\x02"s);
}

TEST_F(Tkam3Test, KeyCloseAndKeyCloseAllClose) {
  make_file("C.SY", 4, 'U', {"A"});
  int duplicates = 0, key_length = 0, status = 0;
  // The same file is open on three channels at once, which lets the test see whether closing one
  // disturbs the others.
  for (int channel : {1, 2, 3}) {
    int c = channel;
    tkam3.KEYOPEN("C.SY", c, duplicates, key_length, status);
    ASSERT_EQ(status, 0);
  }
  std::string found;
  int record = 0;
  tkam3.KEYCLOSE(2);
  tkam3.KEYFIND(2, "A", 0, found, record, status);
  EXPECT_EQ(status, platform::kStatusFileNotOpen);
  // Channel 1 still answers, so KEYCLOSE(2) closed its own channel and not the file for everyone.
  tkam3.KEYFIND(1, "A", 0, found, record, status);
  EXPECT_EQ(status, 0);
  tkam3.KEYCLOSEALL();
  for (int channel : {1, 3}) {
    tkam3.KEYFIND(channel, "A", 0, found, record, status);
    EXPECT_EQ(status, platform::kStatusFileNotOpen) << channel;
  }
}

}  // namespace
