// The installation data in data/: every file reads, the key table holds the
// usual PC codes, and the painter, which reads TABLE.KYS and SCREEN.KYS at
// once, finds every key character with one role only, never a typable
// character as a command, and no field character among the typable ones.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "framework/config.h"
#include "framework/key_definitions.h"
#include "framework/key_table.h"

namespace {

std::string data_file(const std::string& name) {
  std::ifstream in(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string scan(int code) { return std::string(1, static_cast<char>(code)); }

// Scan codes of keys the keyboard delivers only as extended keys: Shift+Tab,
// Alt+letters, F1-F10, the cursor block, Ctrl+cursor keys.
bool extended_only_scan(unsigned char c) {
  return c == 15 || (c >= 16 && c <= 50) || (c >= 59 && c <= 68) || (c >= 71 && c <= 83) ||
         (c >= 115 && c <= 119) || c == 132;
}
bool control(unsigned char c) { return c < 32 || c == 127; }

class InstallationData : public ::testing::Test {
 protected:
  framework::KeyTable keys = framework::parse_key_table(data_file("TABLE.KYS"));
  framework::KeyDefinitions screen = framework::parse_key_definitions(data_file("SCREEN.KYS"), 110);
};

TEST_F(InstallationData, KeyTableHoldsTheUsualPcCodes) {
  const std::map<int, std::string> expected = {{12, "\x1b"},   {15, "\r"},     {11, "\b"},     {46, "\t"},
                                               {5, scan(71)},  {6, scan(79)},  {18, scan(72)}, {19, scan(80)},
                                               {13, scan(77)}, {14, scan(75)}, {20, scan(77)}, {21, scan(75)},
                                               {30, scan(73)}, {35, scan(81)}, {7, scan(82)},  {42, scan(82)},
                                               {10, scan(83)}, {47, scan(15)}, {41, scan(36)} /* Alt+J */};
  for (auto& [item, key] : expected) EXPECT_EQ(keys.item(item), key) << "item " << item;
  EXPECT_EQ(keys.cancel_key_name, "ESC");
  EXPECT_EQ(keys.date_order, "E");
  EXPECT_TRUE(keys.sign_before());
  EXPECT_GT(keys.message_seconds, 0);
  EXPECT_NE(keys.item(51).find('"'), std::string::npos);
  EXPECT_NE(keys.item(51).find(','), std::string::npos);
  EXPECT_EQ(keys.item(54), "0123456789-.");
}

TEST_F(InstallationData, ConfigurationReads) {
  framework::Config c = framework::parse_config(data_file("FD01"));
  EXPECT_EQ(c.definition_directory, "");
  EXPECT_EQ(c.default_system, "DEMO");
  EXPECT_EQ(c.date_text.size(), 8u) << c.date_text;  // the width of the print-out headings
  EXPECT_EQ(c.code_family, "C");
  EXPECT_EQ(c.normal_width, 80);
  EXPECT_EQ(c.condensed_width, 132);
}

TEST_F(InstallationData, PainterKeysHaveOneRoleEach) {
  // Key table items the painter navigates with, grouped by role.
  const std::vector<std::pair<const char*, std::vector<int>>> navigation = {
      {"up", {18}},        {"down", {19}},        {"right", {20}},         {"left", {21}},
      {"home", {5, 23}},   {"newline", {15, 33}}, {"five down", {37}},     {"five up", {50}},
      {"ten right", {38}}, {"ten left", {39}},    {"backspace", {11, 29}}, {"insert", {42, 43}},
      {"delete", {10, 28}}};
  // Key-definition items of the painter's commands: n and n + 49.
  const std::vector<int> commands = {22, 23, 24, 25, 27, 29, 30, 31, 33, 34, 35,
                                     36, 37, 38, 39, 40, 9,  10, 41, 42, 43};
  std::map<std::string, std::string> role_of;
  auto claim = [&](const std::string& key, const std::string& role) {
    ASSERT_EQ(key.size(), 1u) << role;
    auto [it, fresh] = role_of.emplace(key, role);
    EXPECT_TRUE(fresh || it->second == role)
        << "key " << int(static_cast<unsigned char>(key[0])) << " is both " << it->second << " and " << role;
  };
  for (auto& [role, items] : navigation)
    for (int n : items) claim(keys.item(n), role);
  for (int n : commands) {
    claim(screen.item(n), "command " + std::to_string(n));
    claim(screen.item(n + 49), "command " + std::to_string(n));
  }
  // The key reader's interrupt and execute keys are none of them.
  for (int n : {48, 49}) EXPECT_EQ(role_of.count(keys.item(n)), 0u) << "item " << n;

  const std::string& typable = keys.item(51);
  for (char c : typable) EXPECT_FALSE(control(static_cast<unsigned char>(c)));
  for (auto& [key, role] : role_of) {
    auto c = static_cast<unsigned char>(key[0]);
    // An ordinary key with a role is a control character, never typable; a
    // printable one is a scan code reached only through an extended key.
    if (control(c)) {
      EXPECT_EQ(typable.find(key), std::string::npos) << role;
    } else {
      EXPECT_TRUE(extended_only_scan(c)) << role << " on " << int(c);
    }
  }
  EXPECT_TRUE(extended_only_scan(static_cast<unsigned char>(keys.item(48)[0])));
  EXPECT_TRUE(extended_only_scan(static_cast<unsigned char>(keys.item(49)[0])));
}

TEST_F(InstallationData, FieldCharactersAreNeverTypable) {
  const std::string& typable = keys.item(51);
  std::set<char> field(screen.item(44).begin(), screen.item(44).end());
  for (int n : {3, 4, 5, 6}) {
    ASSERT_EQ(screen.item(n).size(), 1u) << n;
    EXPECT_EQ(field.count(screen.item(n)[0]), 1u) << n;
    EXPECT_EQ(typable.find(screen.item(n)), std::string::npos) << n;
  }
  EXPECT_EQ(screen.item(95), screen.item(44).substr(1));  // all but the start character
  EXPECT_EQ(screen.item(95).find(screen.item(3)), std::string::npos);
  // Section tag and loop marker are typed by the user at a line's start.
  for (int n : {1, 2}) {
    ASSERT_EQ(screen.item(n).size(), 1u);
    EXPECT_NE(typable.find(screen.item(n)), std::string::npos) << n;
  }
  EXPECT_EQ(screen.item(55).size(), 4u);  // page number
  EXPECT_EQ(screen.item(54).size(), 8u);  // time
  for (int n : {53, 54, 55})
    for (char c : screen.item(n)) EXPECT_EQ(field.count(c), 0u) << n;
  EXPECT_EQ(screen.item(38), std::string(1, '\x1a'));  // Ctrl+Z, stored as CTRL&Z
}

}  // namespace
