// Reading SCREEN.KYS: delimited items several to a line, "CTRL&Z" as
// character 26, the number of items each program reads, and the errors for
// a missing or short file.
#include "framework/key_definitions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/run_error.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

using testing_support::runtime_error_number;

TEST(KeyDefinitions, ReadsDelimitedItemsAcrossLines) {
  const std::string text = "\"@\",\"~\", \"a,b\"\r\nplain,\"q\"\",\"\"\r\n\"x\"";
  framework::KeyDefinitions d = framework::parse_key_definitions(text, 7);
  ASSERT_EQ(d.items.size(), 8u);
  EXPECT_EQ(d.item(1), "@");
  EXPECT_EQ(d.item(2), "~");
  EXPECT_EQ(d.item(3), "a,b");    // a comma inside quotes is data
  EXPECT_EQ(d.item(4), "plain");  // unquoted: up to the comma
  EXPECT_EQ(d.item(5), "q\"");    // a quote not followed by a comma is data
  EXPECT_EQ(d.item(6), "");
  EXPECT_EQ(d.item(7), "x");
}

TEST(KeyDefinitions, CtrlZNameIsCharacter26) {
  framework::KeyDefinitions d = framework::parse_key_definitions("\"CTRL&Z\",\"ctrl&z\",CTRL&Z", 3);
  EXPECT_EQ(d.item(1), std::string(1, '\x1a'));
  EXPECT_EQ(d.item(2), "ctrl&z");
  EXPECT_EQ(d.item(3), std::string(1, '\x1a'));
}

TEST(KeyDefinitions, ReadsOnlyTheItemsAsked) {
  framework::KeyDefinitions d = framework::parse_key_definitions("\"1\",\"2\",\"3\"", 2);
  EXPECT_EQ(d.items.size(), 3u);
  EXPECT_EQ(d.item(2), "2");
}

TEST(KeyDefinitions, MissingAndShortFiles) {
  testing_support::TempDir dir;
  EXPECT_EQ(runtime_error_number([] { framework::read_key_definitions(2); }), framework::kFileNotFound);
  std::ofstream("SCREEN.KYS", std::ios::binary) << "\"@\",\"~\"\r\n";
  EXPECT_EQ(framework::read_key_definitions(2).item(2), "~");
  EXPECT_EQ(runtime_error_number([] { framework::read_key_definitions(3); }), framework::kInputPastEndOfFile);
}

}  // namespace
