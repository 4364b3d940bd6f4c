// Reading TABLE.KYS: the first line, whole-line items that are never
// trimmed, delimited character sets, CR LF against LF lines, the end-of-file
// byte, and the errors for a missing or short file.
#include "framework/key_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/run_error.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// A table whose item n is `items[n]`, lines ended by `end`.
std::string table_text(const std::array<std::string, 61>& items, const std::string& end) {
  std::string text = "\"\",ESC,Ctrl,A,X,7" + end;
  for (int n = 1; n <= 60; ++n) text += items[n] + end;
  return text;
}

std::array<std::string, 61> plain_items() {
  std::array<std::string, 61> items;
  for (int n = 1; n <= 60; ++n) items[n] = "i" + std::to_string(n);
  return items;
}

using testing_support::runtime_error_number;

TEST(KeyTable, ReadsTheFirstLineItems) {
  framework::KeyTable t = framework::parse_key_table(table_text(plain_items(), "\r\n"));
  EXPECT_EQ(t.unused, "");
  EXPECT_EQ(t.cancel_key_name, "ESC");
  EXPECT_EQ(t.control_key_name, "Ctrl");
  EXPECT_EQ(t.date_order, "A");
  EXPECT_EQ(t.negative_sign, "X");
  EXPECT_FALSE(t.sign_before());
  EXPECT_EQ(t.message_seconds, 7);
  EXPECT_EQ(t.item(1), "i1");
  EXPECT_EQ(t.item(60), "i60");
}

TEST(KeyTable, WholeLineItemsKeepEveryCharacter) {
  auto items = plain_items();
  items[1] = " ";          // a blank bracket
  items[3] = "a, \"b\" ";  // commas, quotes and trailing blanks are data
  items[15] = "\r";        // Return: a lone CR inside a CR LF file
  items[18] = "\n";        // an LF inside a CR LF file is data too
  items[8] = "";
  framework::KeyTable t = framework::parse_key_table(table_text(items, "\r\n"));
  EXPECT_EQ(t.item(1), " ");
  EXPECT_EQ(t.item(3), "a, \"b\" ");
  EXPECT_EQ(t.item(15), "\r");
  EXPECT_EQ(t.item(18), "\n");
  EXPECT_EQ(t.item(8), "");
  EXPECT_EQ(t.item(19), "i19");
}

TEST(KeyTable, LfOnlyFilesSplitOnLfAndKeepALoneCr) {
  auto items = plain_items();
  items[15] = "\r";
  framework::KeyTable t = framework::parse_key_table(table_text(items, "\n"));
  EXPECT_EQ(t.item(15), "\r");
  EXPECT_EQ(t.item(16), "i16");
  EXPECT_EQ(t.item(60), "i60");
}

TEST(KeyTable, CharacterSetsAreDelimitedItems) {
  auto items = plain_items();
  items[51] = "\" !\"#,.\"";      // quoted: everything between the outer quotes
  items[52] = "0123456789,rest";  // unquoted: up to the comma
  items[53] = "\"\"";             // an empty quoted set
  items[56] = "\"kept\"";         // not a delimited item: the whole line
  framework::KeyTable t = framework::parse_key_table(table_text(items, "\r\n"));
  EXPECT_EQ(t.item(51), " !\"#,.");
  EXPECT_EQ(t.item(52), "0123456789");
  EXPECT_EQ(t.item(53), "");
  EXPECT_EQ(t.item(56), "\"kept\"");
}

TEST(KeyTable, ShortFilesAreInputPastEndOfFile) {
  std::string full = table_text(plain_items(), "\r\n");
  std::string without_last = full.substr(0, full.rfind("i60"));
  EXPECT_EQ(runtime_error_number([&] { framework::parse_key_table(without_last); }),
            framework::kInputPastEndOfFile);
  // Ctrl+Z ends the file: what follows it is not read.
  std::string cut = full;
  cut.insert(cut.find("i30"), "\x1a");
  EXPECT_EQ(runtime_error_number([&] { framework::parse_key_table(cut); }), framework::kInputPastEndOfFile);
  EXPECT_EQ(runtime_error_number([] { framework::parse_key_table(""); }), framework::kInputPastEndOfFile);
}

TEST(KeyTable, ReadsTheCurrentDirectoryFile) {
  testing_support::TempDir dir;
  EXPECT_EQ(runtime_error_number([] { framework::read_key_table(); }), framework::kFileNotFound);
  std::ofstream("table.kys", std::ios::binary) << table_text(plain_items(), "\r\n");
  EXPECT_EQ(framework::read_key_table().item(42), "i42");  // found whatever its case
}

}  // namespace
