// The keyed-file engine on real files in a temporary folder: creating and
// opening, every search and update function, statuses, unsigned key order,
// positions, duplicate suffixes, shared connections, a batch held against
// another program, a killed writer and handing channels over to another
// engine. Programs sharing a file: keyed_engine_sharing_test.cpp.
#include "platform/keyed_engine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

using platform::EngineRequest;
using platform::KeyedEngine;
using namespace std::string_literals;

// Cuts the key to at most length bytes and fills it with NULs to exactly that length, so "AB"
// becomes "AB" and 108 NULs. Tests use it for keys sent and for keys expected back, which makes
// the comparisons cover the padding as well.
std::string padded(const std::string& key, std::size_t length = platform::kKeyFieldLength) {
  std::string field = key.substr(0, length);
  field.resize(length, '\0');
  return field;
}

class KeyedEngineTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the engine goes before the folder its files live
  // in. Keep this declaration above the engine.
  testing_support::TempDir dir;
  KeyedEngine engine;

  // Builds a fresh request each time, so only the state the engine keeps for a channel carries
  // over between calls. An empty key still arrives as a full field of NULs, not as an empty
  // string.
  EngineRequest call(int function, int channel, const std::string& key = "", int record = 0) {
    EngineRequest r;
    r.function = static_cast<std::int16_t>(function);
    r.channel = static_cast<std::int16_t>(channel);
    r.key_in = padded(key);
    r.record_in = static_cast<std::int16_t>(record);
    engine.call(r);
    return r;
  }
  // On success the new file stays open on the channel, so tests add keys straight away without
  // opening it.
  int create(const std::string& name, int key_length, char flag, int channel = 1) {
    EngineRequest r;
    r.function = platform::kFnCreate;
    r.filename = name;
    r.key_length = static_cast<std::int16_t>(key_length);
    r.duplicate_flag = flag;
    r.channel = static_cast<std::int16_t>(channel);
    engine.call(r);
    return r.error_code;
  }
  // Hands back the whole request rather than the status alone, because the engine fills in the key
  // length and duplicate flag of the opened file.
  EngineRequest open(const std::string& name, int channel = 1) {
    EngineRequest r;
    r.function = platform::kFnOpen;
    r.filename = name;
    r.channel = static_cast<std::int16_t>(channel);
    engine.call(r);
    return r;
  }
  int add(int channel, const std::string& key, int record = 1) {
    return call(platform::kFnAddKey, channel, key, record).error_code;
  }
  // Key length 4, unique: the file most search cases run on.
  void make_search_file() {
    // A failed ASSERT leaves only this helper, not the test that called it; the test then runs on
    // and fails further down.
    ASSERT_EQ(create("KEYS.SY", 4, 'U'), 0);
    // The smallest key carries record 5, so the records do not rise with the keys and a result
    // pairing the wrong record with a key shows up.
    for (const auto& [key, record] : std::vector<std::pair<std::string, int>>{
             {"AA\x10"s, 5}, {"AB"s, 1}, {"ABC"s, 2}, {"ABD"s, 3}, {"B"s, 4}}) {
      ASSERT_EQ(add(1, key, record), 0) << key;
    }
  }
};

// A "U" key may be 1 to 110 bytes long, while a "D" key needs at least 3: the two suffix bytes
// plus one byte of user key. A bad length gives status 6, a bad flag 20, and lower-case flags come
// back in upper case.
TEST_F(KeyedEngineTest, CreateChecksKeyLengthAndDuplicateSpecifier) {
  struct Case {
    char flag;
    int key_length;
    int status;
    char flag_out;
  } cases[] = {
      {'U', 1, 0, 'U'}, {'U', 110, 0, 'U'}, {'U', 0, 6, 0},  {'U', 111, 6, 0},
      {'U', -5, 6, 0},  {'D', 3, 0, 'D'},   {'D', 2, 6, 0},  {'u', 8, 0, 'U'},
      {'d', 8, 0, 'D'}, {'X', 8, 20, 0},    {' ', 8, 20, 0}, {'\0', 8, 20, 0},
  };
  // Numbers both the file and the channel, so no case meets a file or an open channel left by an
  // earlier one.
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "F" + std::to_string(++n) + ".PD";
    EngineRequest r;
    r.function = platform::kFnCreate;
    r.filename = name;
    r.key_length = static_cast<std::int16_t>(c.key_length);
    r.duplicate_flag = c.flag;
    r.channel = static_cast<std::int16_t>(n);
    engine.call(r);
    SCOPED_TRACE(std::string("flag ") + c.flag + " length " + std::to_string(c.key_length));
    EXPECT_EQ(r.error_code, c.status);
    // A refused create must leave no file behind.
    EXPECT_EQ(std::filesystem::exists(name), c.status == 0);
    if (c.status != 0) continue;
    // The create left channel n open. Closing it lets the same channel open the file again, which
    // shows that length and flag were stored in the file.
    call(platform::kFnClose, n);
    EngineRequest o = open(name, n);
    EXPECT_EQ(o.error_code, 0);
    EXPECT_EQ(o.duplicate_flag, c.flag_out);
    EXPECT_EQ(o.key_length, c.key_length);
  }
}

TEST_F(KeyedEngineTest, ChannelAndFileStatuses) {
  ASSERT_EQ(create("A.SY", 10, 'U', 1), 0);
  EXPECT_EQ(create("B.SY", 10, 'U', 1), platform::kStatusChannelInUse);
  // The channel is checked before anything reaches the disk, so the refused create makes no B.SY.
  EXPECT_FALSE(std::filesystem::exists("B.SY"));
  EXPECT_EQ(open("A.SY", 1).error_code, platform::kStatusChannelInUse);
  EXPECT_EQ(create("A.SY", 10, 'U', 2), platform::kStatusCreateError);  // never overwritten
  EXPECT_EQ(create("a.sy", 10, 'U', 2), platform::kStatusCreateError);  // names ignore case
  EXPECT_EQ(open("NOFILE.SY", 3).error_code, platform::kStatusOpenError);
  EXPECT_EQ(open("", 3).error_code, platform::kStatusOpenError);
  // A folder exists under that name but cannot be opened as a database, so it counts as an open
  // error, not as a file of the wrong kind.
  std::filesystem::create_directory("SUB");
  EXPECT_EQ(open("SUB", 3).error_code, platform::kStatusOpenError);

  { std::ofstream("TEXT.SY") << "a text file, not a keyed file\n"; }
  { std::ofstream("EMPTY.SY"); }
  // A file with the wrong contents has a status of its own, apart from a missing one. The empty
  // file matters because SQLite by itself accepts zero bytes as a new database.
  EXPECT_EQ(open("TEXT.SY", 4).error_code, platform::kStatusNotKeyedFile);
  EXPECT_EQ(open("EMPTY.SY", 4).error_code, platform::kStatusNotKeyedFile);

  // A database of another application: our application id patched out.
  call(platform::kFnCloseAll, 0);
  // Only the main file is copied, so the channels had to be closed first: SQLite folds its log
  // into the database when the last connection closes.
  std::filesystem::copy_file("A.SY", "OTHER.SY");
  {
    std::fstream f("OTHER.SY", std::ios::in | std::ios::out | std::ios::binary);
    // The SQLite header keeps the application id in bytes 68 to 71. All other bytes stay as they
    // were, so the refusal below comes from the id and not from a damaged database.
    f.seekp(68);
    f.write("\0\0\0\0", 4);
  }
  EXPECT_EQ(open("OTHER.SY", 4).error_code, platform::kStatusNotKeyedFile);
  // The same channel 4 takes A.SY, so the failed opens before it did not leave the channel
  // occupied.
  EXPECT_EQ(open("A.SY", 4).error_code, 0);
}

TEST_F(KeyedEngineTest, EveryChannelFunctionNeedsAnOpenChannel) {
  ASSERT_EQ(create("A.SY", 10, 'U', 1), 0);
  // Channel 1 is open while these calls go to channel 2, so an open file on another channel must
  // not satisfy the check.
  for (int function : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
    EXPECT_EQ(call(function, 2, "X").error_code, platform::kStatusFileNotOpen) << function;
  }
  EXPECT_EQ(call(platform::kFnClose, 1).error_code, 0);
  EXPECT_EQ(call(platform::kFnFindFirst, 1).error_code, platform::kStatusFileNotOpen);
  EXPECT_EQ(call(platform::kFnClose, 1).error_code, platform::kStatusFileNotOpen);

  ASSERT_EQ(open("A.SY", 1).error_code, 0);
  ASSERT_EQ(open("A.SY", 2).error_code, 0);  // one file on two channels
  // Closing everything looks at no channel number: 0 was never opened, yet the call succeeds and
  // ends channels 1 and 2.
  EXPECT_EQ(call(platform::kFnCloseAll, 0).error_code, 0);
  EXPECT_EQ(call(platform::kFnFindFirst, 1).error_code, platform::kStatusFileNotOpen);
  EXPECT_EQ(call(platform::kFnFindFirst, 2).error_code, platform::kStatusFileNotOpen);
  EXPECT_TRUE(engine.open_channels().empty());
}

TEST_F(KeyedEngineTest, UnknownFunctionIsStatus1) {
  ASSERT_EQ(create("A.SY", 10, 'U', 1), 0);
  // Channel 1 is open, so the status can only come from the function number. 15 lies just past 14,
  // the highest number the other tests use.
  for (int function : {0, 15, 16, -1, 255}) {
    EXPECT_EQ(call(function, 1, "X").error_code, platform::kStatusUnknownFunction) << function;
  }
}

TEST_F(KeyedEngineTest, NamesResolveWithoutRegardToCaseAndAreNeverCut) {
  ASSERT_EQ(create("DEMO.SY", 8, 'U', 1), 0);
  ASSERT_EQ(add(1, "A"), 0);
  call(platform::kFnCloseAll, 0);
  EngineRequest r = open("demo.sy", 1);
  ASSERT_EQ(r.error_code, 0);
  // The request left the key length unset, so the 8 comes from the file found under the other
  // spelling.
  EXPECT_EQ(r.key_length, 8);
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "A").error_code, 0);

  std::string long_name = "A_FILE_NAME_OF_FORTY_FIVE_CHARACTERS_XXX.PD";  // 43
  ASSERT_GT(long_name.size(), 40u);
  ASSERT_EQ(create(long_name, 8, 'U', 2), 0);
  EXPECT_TRUE(std::filesystem::exists(long_name));
  // A name cut to 40 characters would have made this shorter file, and opening the long name would
  // still work if both calls cut alike. Hence the look at the disk.
  EXPECT_FALSE(std::filesystem::exists(long_name.substr(0, 40)));
  call(platform::kFnClose, 2);
  EXPECT_EQ(open(long_name, 2).error_code, 0);
}

TEST_F(KeyedEngineTest, SearchFunctions) {
  // Stored order is AA 10, AB, ABC, ABD, B. Function 4 wants an exact match, 5 the first key at or
  // above the given one, 12 the first above it and 14 the last below it; 8 and 9 take the two ends
  // and ignore the key. So 5 with "AB" and byte 01 gives ABC, as 01 sorts below "C".
  make_search_file();
  struct Case {
    int function;
    std::string key;
    int status;
    std::string found;
    int record;
  } cases[] = {
      {4, "AB", 0, "AB", 1},       {4, "ABC", 0, "ABC", 2},
      {4, "A", 4, "", 0},                                     // present only as the prefix of longer keys
      {4, "ABCD", 4, "", 0},       {5, "", 0, "AA\x10"s, 5},  // empty key: the first key
      {5, "AB", 0, "AB", 1},       {5, "AB\x01"s, 0, "ABC", 2},
      {5, "AC", 0, "B", 4},        {5, "C", 4, "", 0},
      {12, "AB\xFF"s, 0, "B", 4},  // prefix + 255: first key not beginning with it
      {12, "AB", 0, "ABC", 2},     {12, "B", 4, "", 0},
      {14, "AB", 0, "AA\x10"s, 5},  // bare prefix: the key just before it
      {14, "ABD", 0, "ABC", 2},    {14, "AA\x10"s, 4, "", 0},
      {8, "ZZZ", 0, "AA\x10"s, 5}, {9, "", 0, "B", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("function " + std::to_string(c.function) + " key " + c.key);
    EngineRequest r = call(c.function, 1, c.key);
    EXPECT_EQ(r.error_code, c.status);
    // Key length and duplicate flag are filled in even when the search fails, so they are checked
    // before the failing cases drop out.
    EXPECT_EQ(r.key_length, 4);
    EXPECT_EQ(r.duplicate_flag, 'U');
    if (c.status != 0) continue;
    EXPECT_EQ(r.key_out, padded(c.found));  // found key + NULs to 110
    EXPECT_EQ(r.record_out, c.record);
  }
}

TEST_F(KeyedEngineTest, SearchesOnAnEmptyFileFindNothing) {
  ASSERT_EQ(create("EMPTY.PD", 6, 'U'), 0);
  for (int function : {4, 5, 6, 7, 8, 9, 12, 14}) {
    EXPECT_EQ(call(function, 1, "").error_code, platform::kStatusKeyNotFound) << function;
  }
}

// Stored keys and search keys are cut alike: with length 3, "ABCDEF" and "ABCXYZ" both become
// "ABC" and meet, and a later "ABC" counts as already on file.
TEST_F(KeyedEngineTest, KeyInUsesTheFirstKeyLengthBytes) {
  ASSERT_EQ(create("K.PD", 3, 'U'), 0);
  ASSERT_EQ(add(1, "ABCDEF", 9), 0);  // stored as "ABC"
  EngineRequest r = call(platform::kFnFindEqual, 1, "ABCXYZ");
  EXPECT_EQ(r.error_code, 0);
  EXPECT_EQ(r.key_out, padded("ABC"));
  EXPECT_EQ(add(1, "ABC"), platform::kStatusKeyAlreadyOnFile);

  EngineRequest short_field;  // a Key in shorter than the key length is NUL-padded
  short_field.function = platform::kFnFindEqual;
  short_field.channel = 1;
  // Set directly, because call() would pad the key to the full field and the short one would never
  // reach the engine.
  short_field.key_in = "AB";
  ASSERT_EQ(add(1, "AB"), 0);
  engine.call(short_field);
  EXPECT_EQ(short_field.error_code, 0);
  EXPECT_EQ(short_field.key_out, padded("AB"));
}

TEST_F(KeyedEngineTest, KeysCompareAsUnsignedBytes) {
  ASSERT_EQ(create("BYTES.SY", 2, 'U'), 0);
  // Added out of order, so the sequence read back cannot be mere insertion order. Compared as
  // signed bytes, 80 would sort before 01 and "A" 80 before "A" 00.
  for (std::string key : {"A\xFF"s, "A\x80"s, "A\x00"s, "A\x7F"s, "\x80"s, "\x01"s}) {
    ASSERT_EQ(add(1, key), 0);
  }
  const std::vector<std::string> order = {"\x01\x00"s, "A\x00"s, "A\x7F"s, "A\x80"s, "A\xFF"s, "\x80\x00"s};
  std::vector<std::string> forward, backward;
  for (EngineRequest r = call(platform::kFnFindFirst, 1); r.error_code == 0;
       r = call(platform::kFnFindNext, 1)) {
    forward.push_back(r.key_out.substr(0, 2));
  }
  for (EngineRequest r = call(platform::kFnFindLast, 1); r.error_code == 0;
       r = call(platform::kFnFindPrevious, 1)) {
    // Inserting at the front turns the backward walk round, so both walks are held against the
    // same list.
    backward.insert(backward.begin(), r.key_out.substr(0, 2));
  }
  EXPECT_EQ(forward, order);
  EXPECT_EQ(backward, order);
}

TEST_F(KeyedEngineTest, NextAndPreviousMoveFromTheLastKeyFound) {
  make_search_file();
  // No position after open: nothing to move from.
  EXPECT_EQ(call(platform::kFnFindNext, 1).error_code, platform::kStatusKeyNotFound);
  EXPECT_EQ(call(platform::kFnFindPrevious, 1).error_code, platform::kStatusKeyNotFound);

  // Each move starts from the key found by the call before: ABC, next ABD, back to ABC, back to
  // AB.
  ASSERT_EQ(call(platform::kFnFindGreaterOrEqual, 1, "ABC").error_code, 0);
  EXPECT_EQ(call(platform::kFnFindNext, 1).key_out, padded("ABD"));
  EXPECT_EQ(call(platform::kFnFindPrevious, 1).key_out, padded("ABC"));
  EXPECT_EQ(call(platform::kFnFindPrevious, 1).key_out, padded("AB"));

  // Adding and deleting leave the position alone; a deleted key still
  // marks the place to move from.
  ASSERT_EQ(call(platform::kFnDeleteKey, 1, "AB").error_code, 0);
  // The position still stands at the deleted AB. The new key falls between AA 10 and AB, so the
  // move back must find it rather than AA 10, and the move forward then passes the gap to ABC.
  ASSERT_EQ(add(1, "AA\x20"s), 0);
  EXPECT_EQ(call(platform::kFnFindPrevious, 1).key_out, padded("AA\x20"s));
  EXPECT_EQ(call(platform::kFnFindNext, 1).key_out, padded("ABC"));

  // Past the last key: not found, and no position left.
  ASSERT_EQ(call(platform::kFnFindLast, 1).error_code, 0);
  EXPECT_EQ(call(platform::kFnFindNext, 1).error_code, platform::kStatusKeyNotFound);
  EXPECT_EQ(call(platform::kFnFindPrevious, 1).error_code, platform::kStatusKeyNotFound);

  // A failed search of any kind leaves no position either.
  ASSERT_EQ(call(platform::kFnFindEqual, 1, "ABD").error_code, 0);
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "X").error_code, platform::kStatusKeyNotFound);
  EXPECT_EQ(call(platform::kFnFindNext, 1).error_code, platform::kStatusKeyNotFound);

  // Positions belong to channels.
  ASSERT_EQ(open("KEYS.SY", 2).error_code, 0);
  ASSERT_EQ(call(platform::kFnFindFirst, 2).error_code, 0);
  // Channel 1 goes to the last key after channel 2 went to the first. With one shared position,
  // the next move on channel 2 would start from B and find nothing.
  ASSERT_EQ(call(platform::kFnFindLast, 1).error_code, 0);
  EXPECT_EQ(call(platform::kFnFindNext, 2).key_out, padded("AA\x20"s));
  EXPECT_EQ(call(platform::kFnFindPrevious, 1).key_out, padded("ABD"));
}

TEST_F(KeyedEngineTest, AddAndDeleteOnAUniqueFile) {
  ASSERT_EQ(create("U.PD", 5, 'U'), 0);
  EXPECT_EQ(add(1, "KEY", 7), 0);
  EXPECT_EQ(add(1, "KEY", 8), platform::kStatusKeyAlreadyOnFile);
  // The refused second add must not have replaced record 7 with 8.
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "KEY").record_out, 7);
  // Record numbers are signed, so a negative one must come back unchanged.
  EXPECT_EQ(add(1, "NEG", -2), 0);
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "NEG").record_out, -2);

  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "NONE").error_code, platform::kStatusKeyNotOnFile);
  // The record matches here but need not in a unique file: the test of next and previous deletes
  // AB, stored with record 1, while passing 0.
  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "KEY", 7).error_code, 0);
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "KEY").error_code, platform::kStatusKeyNotFound);
  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "KEY", 7).error_code, platform::kStatusKeyNotOnFile);
  EXPECT_EQ(add(1, "KEY", 9), 0);  // free again
}

// Key length 5 in a "D" file: 3 bytes of user key and a 2-byte suffix.
TEST_F(KeyedEngineTest, DuplicateFileKeepsInsertionOrderBehindOneUserKey) {
  ASSERT_EQ(create("D.PD", 5, 'D'), 0);
  // "B" and "ABZ" go in before any "AB", so finding them behind the duplicates shows that key
  // order wins over insertion order between different user keys.
  ASSERT_EQ(add(1, "B", 1000), 0);
  ASSERT_EQ(add(1, "ABZ", 2000), 0);
  constexpr int kCount = 300;  // past 255: the suffix's high byte changes
  ASSERT_EQ(add(1, "AB", 0), 0);
  ASSERT_EQ(add(1, "AB", 1), 0);
  ASSERT_EQ(engine.begin_batch(1), 0);  // one commit for the rest: faster, same suffixes
  for (int i = 2; i < kCount; ++i) ASSERT_EQ(add(1, "AB", i), 0) << i;
  ASSERT_EQ(engine.commit_batch(1), 0);

  // The search key ends in suffix 0, and suffixes start at 1, so "at or above" lands on the first
  // duplicate.
  EngineRequest r = call(platform::kFnFindGreaterOrEqual, 1, "AB");
  ASSERT_EQ(r.error_code, 0);
  EXPECT_EQ(r.duplicate_flag, 'D');
  EXPECT_EQ(r.key_out, padded("AB\0\x00\x01"s));
  for (int i = 1; i < kCount; ++i) {
    r = call(platform::kFnFindNext, 1);
    ASSERT_EQ(r.error_code, 0);
    ASSERT_EQ(r.record_out, i);
    ASSERT_EQ(r.key_out.substr(0, 3), "AB\0"s);
    // Record i carries suffix i + 1, high byte first, so byte order equals number order: record
    // 254 has 00 FF and record 255 has 01 00.
    std::string suffix{char((i + 1) >> 8), char((i + 1) & 0xFF)};
    ASSERT_EQ(r.key_out.substr(3, 2), suffix);
  }
  EXPECT_EQ(call(platform::kFnFindNext, 1).key_out, padded("ABZ\x00\x01"s));

  // A user key alone finds its first duplicate; a whole key finds itself.
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "AB").record_out, 0);
  // Suffix 01 00 is 256, the 256th "AB" added, and records began at 0, so the answer is 255.
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "AB\0\x01\x00"s).record_out, 255);
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "AC").error_code, platform::kStatusKeyNotFound);
  // Prefix + 255 skips every duplicate.
  EXPECT_EQ(call(platform::kFnFindAfter, 1, "AB\0\xFF\xFF"s).key_out, padded("ABZ\x00\x01"s));
}

// A scan hands over every stored key (a "D" key with its suffix) in key
// order with its record, stops when told, and leaves the position at the
// last key handed over, so that "SN" goes on from there.
TEST_F(KeyedEngineTest, ScanHandsOverEveryKeyInOrderAndLeavesThePosition) {
  ASSERT_EQ(create("D.PD", 4, 'D'), 0);
  // Length 4 leaves two bytes of user key. "A" is stored as "A" 00 and sorts before "A" 80, and
  // its two entries get suffixes 1 and 2 in the order they were added.
  for (const auto& [key, record] :
       std::vector<std::pair<std::string, int>>{{"B", 3}, {"A\x80"s, 2}, {"A", 1}, {"A", -7}}) {
    ASSERT_EQ(add(1, key, record), 0) << key;
  }
  std::vector<std::pair<std::string, int>> seen;
  auto note = [&](std::string_view key, int record) {
    // The view owns no bytes, so the key is copied into a string before the callback returns.
    seen.emplace_back(std::string(key), record);
    return true;
  };
  ASSERT_EQ(engine.scan(1, note), 0);
  const std::vector<std::pair<std::string, int>> every = {
      {"A\0\x00\x01"s, 1}, {"A\0\x00\x02"s, -7}, {"A\x80\x00\x01"s, 2}, {"B\0\x00\x01"s, 3}};
  EXPECT_EQ(seen, every);
  EXPECT_EQ(call(platform::kFnFindNext, 1).error_code, platform::kStatusKeyNotFound);

  seen.clear();
  ASSERT_EQ(engine.scan(1,
                        [&](std::string_view key, int record) {
                          note(key, record);
                          // Checked after the key is noted, so the second key is handed over and
                          // then ends the scan. Stopping early still counts as success, and the
                          // next move continues with the third key.
                          return seen.size() < 2;
                        }),
            0);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(call(platform::kFnFindNext, 1).key_out, padded("A\x80\x00\x01"s));

  ASSERT_EQ(create("EMPTY.SY", 4, 'U', 2), 0);
  seen.clear();
  // Scanning an empty file is not an error: the callback never runs and no position is set.
  EXPECT_EQ(engine.scan(2, note), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(call(platform::kFnFindNext, 2).error_code, platform::kStatusKeyNotFound);
  EXPECT_EQ(engine.scan(9, note), platform::kStatusFileNotOpen);
}

TEST_F(KeyedEngineTest, DuplicateFileDeletesByRecordOrByWholeKey) {
  ASSERT_EQ(create("D.PD", 4, 'D'), 0);
  // The three records get suffixes 1, 2 and 3, which the whole keys below refer to.
  for (int record : {10, 20, 30}) ASSERT_EQ(add(1, "K", record), 0);
  // With a bare user key, the record picks the duplicate. The next two calls tell a missing record
  // under an existing key from a key that is missing altogether.
  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "K", 20).error_code, 0);
  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "K", 20).error_code, platform::kStatusRecordNotOnFile);
  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "Q", 20).error_code, platform::kStatusKeyNotOnFile);
  // A key with its suffix names one entry by itself: the call passes record 0, yet the entry with
  // record 30 goes.
  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "K\0\0\x03"s).error_code, 0);  // record 30
  EXPECT_EQ(call(platform::kFnDeleteKey, 1, "K\0\0\x03"s).error_code, platform::kStatusKeyNotOnFile);
  EngineRequest r = call(platform::kFnFindFirst, 1);
  EXPECT_EQ(r.record_out, 10);
  EXPECT_EQ(call(platform::kFnFindNext, 1).error_code, platform::kStatusKeyNotFound);
  // The next duplicate follows the highest left.
  ASSERT_EQ(add(1, "K", 40), 0);
  // Suffixes 2 and 3 were deleted and 1 is the highest left, so the new entry gets 2 again.
  EXPECT_EQ(call(platform::kFnFindLast, 1).key_out, padded("K\0\0\x02"s));
}

TEST_F(KeyedEngineTest, BatchCommitsAsOne) {
  ASSERT_EQ(create("B.PD", 4, 'D'), 0);
  ASSERT_EQ(engine.begin_batch(1), 0);
  ASSERT_EQ(add(1, "A"), 0);
  ASSERT_EQ(add(1, "A"), 0);
  // Takes back both adds at once, which leaves the file empty for the search below.
  engine.rollback_batch(1);
  EXPECT_EQ(call(platform::kFnFindFirst, 1).error_code, platform::kStatusKeyNotFound);
  ASSERT_EQ(engine.begin_batch(1), 0);
  ASSERT_EQ(add(1, "A"), 0);
  ASSERT_EQ(engine.commit_batch(1), 0);
  KeyedEngine other;
  EngineRequest r;
  r.function = platform::kFnOpen;
  r.filename = "B.PD";
  r.channel = 1;
  other.call(r);
  r.function = platform::kFnFindFirst;
  other.call(r);
  EXPECT_EQ(r.error_code, 0);
  EXPECT_EQ(engine.begin_batch(9), platform::kStatusFileNotOpen);
}

// A batch open in another program is one long write: an add waits for it
// up to the busy timeout and then ends in status 27. (The file is closed
// here across the fork: SQLite's state must not be shared with the child.)
TEST_F(KeyedEngineTest, AWriteLockHeldElsewhereEndsInFileLocked) {
  ASSERT_EQ(create("LOCK.PD", 4, 'U'), 0);
  call(platform::kFnCloseAll, 0);
  // Two pipes keep the programs in step: through ready the child says that it holds the lock, and
  // through release the parent lets it go. Without them the add could run before the lock was
  // taken.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyedEngine holder;
    EngineRequest r;
    r.function = platform::kFnOpen;
    r.filename = "LOCK.PD";
    r.channel = 1;
    holder.call(r);
    bool ok = r.error_code == 0 && holder.begin_batch(1) == 0;
    r.function = platform::kFnAddKey;
    r.key_in = padded("HELD");
    holder.call(r);
    // The child reports its result as one letter, leaving the assertions to the parent.
    char c = ok && r.error_code == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    // Leaves without running destructors or exit handlers, so the child neither clears away the
    // shared temporary folder nor commits its batch.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ASSERT_EQ(open("LOCK.PD", 1).error_code, 0);  // opening does not wait for a writer
  auto start = std::chrono::steady_clock::now();
  int status = add(1, "MINE");
  auto waited = std::chrono::steady_clock::now() - start;
  (void)!write(release[1], "x", 1);
  // Once the child has been reaped its locks are gone, so the second add of "MINE" cannot collide
  // with it.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(status, platform::kStatusFileLocked);
  EXPECT_GE(waited, std::chrono::milliseconds(1000));  // waited for the lock first
  EXPECT_EQ(add(1, "MINE"), 0);                        // the lock is gone with the other program
  // The child never committed, so its key must not appear although its add returned 0.
  EXPECT_EQ(call(platform::kFnFindEqual, 1, "HELD").error_code, platform::kStatusKeyNotFound);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// Channels of one program on one file share its connection: with no busy
// wait at all, any lock the channels took against each other would show
// as status 27.
TEST_F(KeyedEngineTest, ChannelsOnOneFileSeeEachOthersWritesAtOnce) {
  KeyedEngine quick(0);
  // Like call(), but for any engine. It also fills in name, length and flag, so it serves create
  // and open too; length 6 with "D" means four bytes of user key.
  auto send = [](KeyedEngine& e, int function, int channel, const std::string& key = "", int record = 0,
                 const std::string& name = "") {
    EngineRequest r;
    r.function = static_cast<std::int16_t>(function);
    r.channel = static_cast<std::int16_t>(channel);
    r.filename = name;
    r.key_length = 6;
    r.duplicate_flag = 'D';
    r.key_in = padded(key);
    r.record_in = static_cast<std::int16_t>(record);
    e.call(r);
    return r;
  };
  ASSERT_EQ(send(quick, platform::kFnCreate, 1, "", 0, "SHARE.PD").error_code, 0);
  // The different spelling must lead to the same file, and so to the same shared connection.
  ASSERT_EQ(send(quick, platform::kFnOpen, 2, "", 0, "share.pd").error_code, 0);

  ASSERT_EQ(send(quick, platform::kFnAddKey, 1, "A", 1).error_code, 0);
  EngineRequest r = send(quick, platform::kFnFindEqual, 2, "A");
  EXPECT_EQ(r.error_code, 0);
  EXPECT_EQ(r.record_out, 1);
  ASSERT_EQ(send(quick, platform::kFnAddKey, 2, "A", 2).error_code, 0);  // after 1 wrote
  EXPECT_EQ(send(quick, platform::kFnFindEqual, 1, "A").record_out, 1);
  // Channel 1 stands on the first "A" and moves to the duplicate that channel 2 added, without
  // reopening anything.
  r = send(quick, platform::kFnFindNext, 1);
  EXPECT_EQ(r.error_code, 0);
  EXPECT_EQ(r.record_out, 2);
  EXPECT_EQ(send(quick, platform::kFnDeleteKey, 2, "A", 1).error_code, 0);
  EXPECT_EQ(send(quick, platform::kFnFindFirst, 1).record_out, 2);

  // Another engine of the same program is no other program either.
  KeyedEngine other(0);
  ASSERT_EQ(send(other, platform::kFnOpen, 5, "", 0, "SHARE.PD").error_code, 0);
  EXPECT_EQ(send(other, platform::kFnAddKey, 5, "B", 3).error_code, 0);
  EXPECT_EQ(send(quick, platform::kFnFindLast, 2).record_out, 3);
  // Closes the channels of this engine only; quick goes on using the file below.
  EXPECT_EQ(send(other, platform::kFnCloseAll, 0).error_code, 0);

  // A batch open on one channel takes no other channel's writes, and its
  // rollback undoes none of them.
  ASSERT_EQ(quick.begin_batch(1), 0);
  ASSERT_EQ(send(quick, platform::kFnAddKey, 1, "C", 4).error_code, 0);
  // The connection is shared, so a write let through here would join the batch of channel 1 and
  // vanish with its rollback. It is refused instead, and succeeds once the batch has ended.
  EXPECT_EQ(send(quick, platform::kFnAddKey, 2, "D", 5).error_code, platform::kStatusFileLocked);
  EXPECT_EQ(quick.begin_batch(2), platform::kStatusFileLocked);
  quick.rollback_batch(1);
  EXPECT_EQ(send(quick, platform::kFnAddKey, 2, "D", 5).error_code, 0);
  EXPECT_EQ(send(quick, platform::kFnFindEqual, 2, "C").error_code, platform::kStatusKeyNotFound);

  // Closing one channel leaves the other working on the file.
  ASSERT_EQ(send(quick, platform::kFnClose, 1).error_code, 0);
  EXPECT_EQ(send(quick, platform::kFnFindEqual, 2, "D").record_out, 5);
  EXPECT_EQ(send(quick, platform::kFnAddKey, 2, "E", 6).error_code, 0);
}

TEST_F(KeyedEngineTest, AKilledWriterLosesNoReportedKey) {
  ASSERT_EQ(create("CRASH.PD", 8, 'D'), 0);
  call(platform::kFnCloseAll, 0);
  int reports[2];
  ASSERT_EQ(pipe(reports), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(reports[0]);
    KeyedEngine writer;
    EngineRequest r;
    r.function = platform::kFnOpen;
    r.filename = "CRASH.PD";
    r.channel = 1;
    writer.call(r);
    for (int i = 0; r.error_code == 0; ++i) {
      char key[12];
      std::snprintf(key, sizeof key, "%06d", i);
      r.function = platform::kFnAddKey;
      r.key_in = padded(key);
      // Keeps the record within 16 signed bits, whose largest value is 32767; key 30000 gets
      // record 0. The check at the end uses the same formula.
      r.record_in = static_cast<std::int16_t>(i % 30000);
      writer.call(r);
      // A number is reported only after its add returned 0, so each number the parent reads stands
      // for a key the engine claimed to have stored.
      if (r.error_code == 0 && write(reports[1], &i, sizeof i) != sizeof i) break;
    }
    _exit(1);
  }
  // The parent must give up its own writing end, or the reads after the kill would never see the
  // end of the pipe and would hang.
  close(reports[1]);
  int last = -1, value = 0;
  while (last < 60 && read(reports[0], &value, sizeof value) == sizeof value) last = value;
  // Comes at an arbitrary point in the child's loop, once number 60 has been read. The loop after
  // it drains reports still in the pipe, so last becomes the highest number reported.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  while (read(reports[0], &value, sizeof value) == sizeof value) last = value;
  close(reports[0]);
  ASSERT_GE(last, 60);

  ASSERT_EQ(open("CRASH.PD", 1).error_code, 0);
  // Checks only up to the last report. A key stored just before the kill but not yet reported may
  // or may not exist, and either is accepted.
  for (int i = 0; i <= last; ++i) {
    char key[12];
    std::snprintf(key, sizeof key, "%06d", i);
    EngineRequest r = call(platform::kFnFindEqual, 1, key);
    ASSERT_EQ(r.error_code, 0) << key;
    EXPECT_EQ(r.record_out, i % 30000);
  }
  EXPECT_EQ(add(1, "AFTER"), 0);  // and the file still takes keys
}

TEST_F(KeyedEngineTest, EveryDescriptorIsCloseOnExec) {
  ASSERT_EQ(create("FD.PD", 4, 'U'), 0);
  // The open batch with a write in it makes sure that the log files exist while the descriptors
  // are looked through.
  ASSERT_EQ(engine.begin_batch(1), 0);
  ASSERT_EQ(add(1, "A"), 0);  // the log is open now
  std::string db = std::filesystem::absolute("FD.PD").string();
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    // Compares only the start of the path, since SQLite names the log and its index after the
    // database with an ending added.
    if (ec || target.rfind(db, 0) != 0) continue;
    int fd = std::stoi(entry.path().filename().string());
    ++seen;
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << target;
  }
  // Without this count the test would pass even if the loop had matched no descriptor at all.
  EXPECT_GE(seen, 3);  // the database, its log and the log's index
  EXPECT_EQ(engine.commit_batch(1), 0);
}

TEST_F(KeyedEngineTest, ChannelsTravelToTheNextProgramWithTheirPositions) {
  make_search_file();
  ASSERT_EQ(call(platform::kFnFindEqual, 1, "ABC").error_code, 0);
  ASSERT_EQ(create("DUP.PD", 4, 'D', 2), 0);
  ASSERT_EQ(add(2, "X"), 0);
  // A list of plain values that stays usable after the engine has closed its channels.
  std::vector<platform::OpenChannel> handed = engine.open_channels();
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].channel, 1);
  EXPECT_EQ(handed[0].filename, "KEYS.SY");
  EXPECT_TRUE(handed[0].has_position);
  // The position is the stored key at its own length of 4, not the 110-byte field.
  EXPECT_EQ(handed[0].position, "ABC\0"s);
  EXPECT_EQ(handed[1].channel, 2);
  EXPECT_EQ(handed[1].duplicate_flag, 'D');
  // Adding "X" set no position, in line with the rule that only searches do.
  EXPECT_FALSE(handed[1].has_position);
  call(platform::kFnCloseAll, 0);

  // The next program starts in another folder: the paths are absolute.
  std::filesystem::create_directory("ELSEWHERE");
  // From here the bare name KEYS.SY no longer leads to the file, so reopening has to go by the
  // stored path.
  std::filesystem::current_path("ELSEWHERE");
  KeyedEngine next;
  for (const platform::OpenChannel& c : handed) EXPECT_TRUE(next.reopen(c)) << c.channel;
  EXPECT_FALSE(next.reopen(handed[0]));  // channel in use
  EngineRequest r;
  r.function = platform::kFnFindNext;
  r.channel = 1;
  next.call(r);
  EXPECT_EQ(r.error_code, 0);
  // The search for ABC ran in the first engine, and this one moves on from there to ABD.
  EXPECT_EQ(r.key_out, padded("ABD"));
  EXPECT_EQ(r.key_length, 4);
  r.channel = 2;
  next.call(r);
  EXPECT_EQ(r.error_code, platform::kStatusKeyNotFound);  // it had no position

  KeyedEngine third;
  // Linux lets the file be removed while next still has it open. Reopening must then fail rather
  // than create an empty file in its place.
  std::filesystem::remove(handed[0].path);
  EXPECT_FALSE(third.reopen(handed[0]));
  platform::OpenChannel changed = handed[1];
  // The file itself still says 4, so the mismatch must be noticed and the channel refused.
  changed.key_length = 9;
  EXPECT_FALSE(third.reopen(changed));  // not the file that was handed over
  // Steps back out of the subfolder before the temporary folder object is destroyed.
  std::filesystem::current_path("..");
}

}  // namespace
