// A test's disk in its current folder, made the way the programs make their
// files: keyed files created through the engine with their keys added, the
// installation files of data/ copied in, the disk the installation writes
// (with or without the demo), and a report's two files. What a test puts on
// top is its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/bytes.h"
#include "definitions/report_format.h"
#include "framework/allocator.h"
#include "platform/keyed_engine.h"
#include "tests/support/test_helpers.h"
#include "tools/quorva_launcher.h"

namespace testing_support {

// Creates the keyed file `name` through `engine` with unique keys of
// `key_length`, adds each of `keys` (NUL-padded to the key field) for record
// 1 and closes it. A refused request fails the test, naming the file or the
// key (without its trailing NULs).
inline void make_keyed_file(platform::KeyedEngine& engine, const std::string& name, int key_length,
                            const std::vector<std::string>& keys) {
  platform::EngineRequest r;
  r.function = platform::kFnCreate;
  r.filename = name;
  r.key_length = static_cast<std::int16_t>(key_length);
  r.duplicate_flag = 'U';
  r.channel = 60;
  engine.call(r);
  ASSERT_EQ(r.error_code, 0) << name;
  for (const std::string& key : keys) {
    r.function = platform::kFnAddKey;
    r.key_in = key;
    r.key_in.resize(platform::kKeyFieldLength, '\0');
    r.record_in = 1;
    engine.call(r);
    ASSERT_EQ(r.error_code, 0) << key.substr(0, key.find_last_not_of('\0') + 1);
  }
  r.function = platform::kFnClose;
  engine.call(r);
}

// The source tree's file `data/name`.
inline std::string data_file(const std::string& name) {
  return std::string(QUORVA_SOURCE_DIR) + "/data/" + name;
}

// Copies the installation files `names` from data/ into the current folder.
inline void copy_data_files(std::initializer_list<const char*> names) {
  for (const char* name : names)
    std::filesystem::copy_file(data_file(name), name, std::filesystem::copy_options::overwrite_existing);
}

// Writes the installation's disk into `folder` from the source tree's data/
// (and demo/ when `with_demo`), as `quorva init` does. A failure fails the
// test with the installation's output; false then.
inline bool install_disk(const std::filesystem::path& folder, bool with_demo) {
  const tools::InstallFolders from{std::string(QUORVA_SOURCE_DIR) + "/data",
                                   std::string(QUORVA_SOURCE_DIR) + "/demo"};
  std::ostringstream out;
  if (tools::init_disk(folder, with_demo, from, out, out) == 0) return true;
  ADD_FAILURE() << out.str();
  return false;
}

// A "B" database entry of a system definition: the name at 2-11, the
// description at 12-36 and the kind byte at 37.
inline std::string system_database_entry(const std::string& name, const std::string& description, int kind) {
  return "B" + definitions::bytes::padded(name, 10) + definitions::bytes::padded(description, 25) +
         static_cast<char>(kind);
}

// A report's ".RL" (`lines` ending in CR LF) and ".RD" (the allocation
// header, record 2 with `description`, `system`, the line count and `width`,
// and an empty placement table) in the current folder.
inline void write_report_files(const std::string& name, const std::string& description,
                               const std::string& system, const std::vector<std::string>& lines, int width) {
  std::string rl;
  for (const std::string& l : lines) rl += l + "\r\n";
  make_file(name + ".RL", rl);
  std::string header = definitions::blank_record();
  framework::encode_header({framework::kNoFreeRecord, 14, 13, 999}, header);
  definitions::Report r;
  r.description = description;
  r.system = system;
  r.last_line = static_cast<int>(lines.size());
  r.width = width;
  std::string rd = header + definitions::encode_report_record(r);
  for (int record = 3; record <= 14; ++record) rd += definitions::blank_record();
  make_file(name + ".RD", rd);
}

}  // namespace testing_support
