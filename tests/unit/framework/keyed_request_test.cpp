// The keyed-file request routine over the real engine: operation codes,
// result codes 0/51/71, keys and records written back, the duplicate suffix
// removed on "D" files, whole file names, and the status texts.
#include "framework/keyed_request.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

using framework::KeyedRequest;
using namespace std::string_literals;

// Widens a key with NULs to the engine's full key field, the form in which a key found on a "U"
// file comes back. A key longer than the field would be cut by the resize.
std::string padded(const std::string& key) {
  std::string field = key;
  field.resize(platform::kKeyFieldLength, '\0');
  return field;
}

class KeyedRequestTest : public ::testing::Test {
 protected:
  // The member order matters: request is built on engine, and destruction runs in reverse, so the
  // engine is gone before the directory.
  testing_support::TempDir dir;
  platform::KeyedEngine engine;
  KeyedRequest request{engine};

  // Key and record are set afresh on every call, so a value left by an earlier find cannot pass
  // for a new result. File name, channel, key length and duplicate flag carry over from the last
  // create or direct assignment.
  int send(const std::string& op, const std::string& key = "", int record = 0) {
    request.op = op;
    request.key = key;
    request.record = record;
    request.send();
    return request.result;
  }
  // Leaves the new file open and its channel set in the request for the sends that follow. The
  // ASSERT ends this helper but not the calling test.
  void create(const std::string& name, int key_length, const std::string& flag, int channel = 1) {
    request.file_name = name;
    request.key_length = key_length;
    request.duplicate_flag = flag;
    request.channel = channel;
    ASSERT_EQ(send("OC"), 0) << request.status();
  }
};

TEST_F(KeyedRequestTest, OperationCodesReachTheirFunctions) {
  create("OPS.PD", 4, "U");
  // Each record number is the letter's place in the alphabet, so the loop below can work out the
  // expected record from the key: F gives 6.
  ASSERT_EQ(send("SA", "B", 2), 0);
  ASSERT_EQ(send("SA", "D", 4), 0);
  ASSERT_EQ(send("SA", "F", 6), 0);
  struct Case {
    const char* op;
    std::string key;
    int result;
    std::string found;
  } cases[] = {
      {"SK", "D", 0, "D"}, {"SK", "C", 51, ""}, {"SG", "C", 0, "D"}, {"SN", "", 0, "F"},  {"SN", "", 51, ""},
      {"SG", "", 0, "B"},  {"SP", "", 51, ""},  {"SF", "Z", 0, "B"}, {"SL", "A", 0, "F"}, {"SP", "", 0, "D"},
      {"FN", "D", 0, "F"}, {"FN", "F", 51, ""}, {"SD", "D", 0, ""},  {"SD", "D", 71, ""}, {"SK", "D", 51, ""},
      {"CL", "", 0, ""},   {"SG", "", 71, ""},
  };
  // The cases must run in this order, because SN and SP move from the position the previous case
  // left. SG on C lands on D, so the next SN gives F and the one after it runs off the end with
  // 51. Later cases depend on D having been deleted and then on the file being closed.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + c.key);
    EXPECT_EQ(send(c.op, c.key, 99), c.result) << "status " << request.status();
    if (!c.found.empty()) {
      EXPECT_EQ(request.key, padded(c.found));  // a "U" key comes back 110 bytes long
      EXPECT_EQ(request.record, c.found[0] - 'A' + 1);
    } else {
      EXPECT_EQ(request.key, c.key);  // unchanged when nothing was found
      EXPECT_EQ(request.record, 99);
    }
  }
}

TEST_F(KeyedRequestTest, UnknownOperationCodeIsStatus1AndNotSent) {
  create("OPS.PD", 4, "U");
  ASSERT_EQ(send("SA", "B"), 0);
  // The list holds reversed pairs, lower case, an empty code, one that is too short, and valid
  // codes with a letter added. The request is sent directly because the helper hides the bool that
  // send returns.
  for (const char* op : {"KS", "GS", "NS", "LS", "DF", "XX", "sk", "", "S", "SKS", "OCX"}) {
    request.op = op;
    request.key = "KEY";
    EXPECT_FALSE(request.send()) << op;
    EXPECT_EQ(request.status(), platform::kStatusUnknownFunction) << op;
    EXPECT_EQ(request.result, framework::kKeyedFailure) << op;
    EXPECT_EQ(request.key, "KEY") << op;
  }
  // The file is still open and still holds its key, so none of the rejected codes closed or
  // replaced it.
  EXPECT_EQ(send("SG"), 0);
}

TEST_F(KeyedRequestTest, StatusesMapToResultCodes) {
  // SG with an empty key: the first key, or 51 on an empty file.
  create("EMPTY.PD", 6, "");
  EXPECT_EQ(send("SG", ""), framework::kKeyNotFound);
  EXPECT_EQ(request.status(), platform::kStatusKeyNotFound);
  ASSERT_EQ(send("SA", "K1"), 0);
  EXPECT_EQ(send("SG", ""), 0);
  EXPECT_EQ(request.key, padded("K1"));

  EXPECT_EQ(send("SA", "K1"), framework::kKeyedFailure);  // 9
  EXPECT_EQ(request.status(), platform::kStatusKeyAlreadyOnFile);
  request.channel = 5;
  EXPECT_EQ(send("SG", ""), framework::kKeyedFailure);  // 10
  EXPECT_EQ(request.status(), platform::kStatusFileNotOpen);
  // Channel 5 is still free here, so the open fails because of the missing file and not because of
  // a busy channel.
  request.file_name = "NOSUCH.PD";
  EXPECT_EQ(send("OO"), framework::kKeyedFailure);  // 24
  EXPECT_EQ(request.status(), platform::kStatusOpenError);
}

TEST_F(KeyedRequestTest, OpenReturnsKeyLengthAndFlagAndCreateDefaultsToUnique) {
  create("DEF.PD", 12, "");
  send("CL");
  // The length and flag are spoiled first, so the 12 and "U" checked below must come from the open
  // itself.
  request.key_length = 0;
  request.duplicate_flag = "?";
  request.file_name = "def.pd";
  ASSERT_EQ(send("OO"), 0);
  EXPECT_EQ(request.key_length, 12);
  EXPECT_EQ(request.duplicate_flag, "U");

  create("LOWER.PD", 8, "dx", 2);  // first character counts; "d" is accepted
  EXPECT_EQ(request.duplicate_flag, "D");
}

TEST_F(KeyedRequestTest, DuplicateSuffixIsRemovedFromKeysFound) {
  create("DUP.PD", 6, "D");
  ASSERT_EQ(send("SA", "ABCD", 1), 0);
  ASSERT_EQ(send("SA", "ABCD", 2), 0);
  for (const char* op : {"SG", "SN"}) {
    ASSERT_EQ(send(op, "ABCD"), 0) << op;
    EXPECT_EQ(request.key, "ABCD") << op;  // Key length - 2 bytes
  }
  // Both entries come back as the same key, so the record number is what shows that SN moved on to
  // the second one.
  EXPECT_EQ(request.record, 2);
  EXPECT_EQ(request.key_length, 6);
  EXPECT_EQ(request.duplicate_flag, "D");
}

TEST_F(KeyedRequestTest, FileNamesAreSentWhole) {
  for (std::size_t length : {40u, 41u, 52u}) {
    std::string name = std::string(length - 3, 'N') + ".PD";
    SCOPED_TRACE(name);
    // The length doubles as the channel number, which gives every pass a channel of its own while
    // the earlier files remain open.
    create(name, 4, "U", static_cast<int>(length));
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(send("SA", "X"), 0);
    EXPECT_EQ(send("CL"), 0);
    request.file_name = name;
    EXPECT_EQ(send("OO"), 0);
    EXPECT_EQ(send("SK", "X"), 0);
  }
  // A 40-character name must not reach a file that only shares its start.
  request.file_name = std::string(37, 'N') + ".PDX";
  // The name is 41 characters long and its first 40 are the file made in the first pass, so
  // cutting it at 40 would open that file. Channel 99 is unused and cannot be the cause of the
  // failure.
  request.channel = 99;
  EXPECT_EQ(send("OO"), framework::kKeyedFailure);
}

TEST(EngineStatusText, TextsOfTheStatusTable) {
  struct Case {
    int status;
    const char* text;
  } cases[] = {
      {1, "Unknown isam function call"},
      {3, "Channel no. already in use"},
      {4, "Key not found"},
      {5, "File specified is not a Varnok index file"},
      {9, "Key already on file for write key request"},
      {14, "Key not on file for delete key request"},
      {20, "Duplicate specifier (D,d,U,u) invalid"},
      {21, "Illegal file position(lseek)"},
      {27, "File Locked"},
      {15, ""},
      {19, ""},
      {0, ""},
  };
  // EXPECT_STREQ tells a null pointer from an empty string, so a code without a text must give ""
  // and not null.
  for (const Case& c : cases) EXPECT_STREQ(framework::engine_status_text(c.status), c.text) << c.status;
}

}  // namespace
