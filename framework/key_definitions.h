// The key-definition file SCREEN.KYS: delimited text items, "CTRL&Z" read
// as character 26. The painter reads 110 items, the report-program stage 2.
#pragma once

#include <string>
#include <vector>

namespace framework {

struct KeyDefinitions {
  std::vector<std::string> items;  // items[1..count]; items[0] unused
  const std::string& item(int n) const { return items.at(n); }
};

// Parses `count` items; RuntimeError 62 when the file holds fewer.
KeyDefinitions parse_key_definitions(const std::string& bytes, int count);
// Reads SCREEN.KYS from the current directory: RuntimeError 53 when absent.
KeyDefinitions read_key_definitions(int count);

}  // namespace framework
