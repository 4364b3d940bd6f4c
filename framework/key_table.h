// The key table TABLE.KYS: the first line of six items and the 60 numbered
// key table items (key characters, character sets, display characters).
#pragma once

#include <array>
#include <string>

namespace framework {

// Numbers of the key table items, by role.
enum KeyItem : int {
  kLeftBracket = 1,
  kRightBracket = 2,
  kFillChar = 3,
  kRestore = 4,
  kHome = 5,
  kEnd = 6,
  kInsert = 7,
  kDeleteToEnd = 9,
  kDeleteChar = 10,
  kBackspace = 11,
  kEscape = 12,
  kRight = 13,
  kLeft = 14,
  kReturn = 15,
  kExitKey = 16,
  kListKey = 17,
  kUp = 18,
  kDown = 19,
  kRestore2 = 22,
  kHome2 = 23,
  kEnd2 = 24,
  kInsert2 = 25,
  kDeleteToEnd2 = 27,
  kDeleteChar2 = 28,
  kBackspace2 = 29,
  kPageUp = 30,
  kRight2 = 31,
  kLeft2 = 32,
  kExitKey2 = 34,
  kPageDown = 35,
  kListKey2 = 36,
  kFormKey1 = 40,
  kFormKey2 = 41,
  kFirstPosition1 = 44,
  kFirstPosition2 = 45,
  kTab1 = 46,
  kTab2 = 47,
  kInterruptKey = 48,
  kExecuteKey = 49,
  kType1Chars = 51,
  kType2Chars = 52,
  kType3Chars = 53,
  kType4Chars = 54,
  kType6Chars = 55,
  kRefusedKeys = 56,
  kEraseLastKeys = 57,
};

constexpr int kKeyTableItems = 60;

struct KeyTable {
  // First line.
  std::string unused;
  std::string cancel_key_name;   // "Press " + name + " to cancel command"
  std::string control_key_name;  // "Press " + name + " & I to interrupt print"
  std::string date_order;        // "E" or "A"
  std::string negative_sign;     // "B" = before the digits
  int message_seconds = 0;       // how long a timed message stays

  std::array<std::string, kKeyTableItems + 1> items;  // items[1..60]

  const std::string& item(int n) const { return items.at(n); }
  // An ordinary key (the whole key value) is the key of item n.
  bool is_key(const std::string& key, int n) const {
    const std::string& value = items.at(n);
    return !value.empty() && key == value;
  }
  // The code of a reduced extended key (its second character) is item n.
  bool is_code(char code, int n) const {
    const std::string& value = items.at(n);
    return value.size() == 1 && value[0] == code;
  }
  // Negative numbers carry their sign before the digits ("B"), else after.
  bool sign_before() const { return negative_sign == "B"; }
};

// Parses the bytes of TABLE.KYS: the first line of six delimited items, then
// one line per item; items 51 to 55 are delimited items alone on their line,
// every other item is its whole line, never trimmed. Raises RuntimeError 62
// (input past end of file) when the file is short.
KeyTable parse_key_table(const std::string& bytes);
// Reads TABLE.KYS from the current directory: RuntimeError 53 when absent,
// 70 when it cannot be read.
KeyTable read_key_table();

}  // namespace framework
