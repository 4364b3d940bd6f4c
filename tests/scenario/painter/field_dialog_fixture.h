// A painter on the test machine for the field dialog scenarios: the
// installation data, the demo system DEMO.SY (plus any entries a test adds),
// a reserved-word file from data/RESERVED.txt, a new report TESTREP of width
// 132 open for editing, and a log of what rows 24 and 25 showed each time the
// program looked for a key.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/frame.h"
#include "framework/program.h"
#include "painter/editor.h"
#include "painter/report.h"
#include "painter/report_files.h"
#include "programs/veskar.h"
#include "tests/support/field_record_bytes.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_machine.h"
#include "tools/key_dump.h"

namespace field_dialog_test {

using testing_support::nul_padded;

inline std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(QUORVA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Keeps the texts of rows 24 and 25 as they stood at every look for a key.
class RowLogKeyboard : public platform::Keyboard {
 public:
  RowLogKeyboard(platform::Keyboard& inner, const platform::Video& video) : inner_(inner), video_(video) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    for (int row : {24, 25}) {
      std::string text = video_.row_text(row);
      if (text.find_first_not_of(' ') != std::string::npos && (rows.empty() || rows.back() != text))
        rows.push_back(text);
    }
    return inner_.wait_key(timeout);
  }
  std::vector<std::string> rows;

 private:
  platform::Keyboard& inner_;
  const platform::Video& video_;
};

class FieldDialogFixture : public ::testing::Test {
 protected:
  FieldDialogFixture() {
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"})
      std::filesystem::copy_file(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, name);
    framework::start_up(p, programs::veskar_traits());
    std::ostringstream err;
    EXPECT_EQ(tools::create_keyed_file(tm.engine, "DEMO.SY", 110, 'U', err), 0) << err.str();
    EXPECT_EQ(tools::load_dump(tm.engine, "DEMO.SY", source_file("demo/DEMO.SY.dump"), err), 0) << err.str();
    EXPECT_EQ(tools::create_keyed_file(tm.engine, "RESERVED.", 10, 'U', err), 0) << err.str();
    EXPECT_EQ(tools::load_dump(tm.engine, "RESERVED.", source_file("data/RESERVED.txt"), err), 0)
        << err.str();
    report.name = "TESTREP";
    report.system = "DEMO";
    report.width = 132;
    report.clear_layout();
    report.lines[1].replace(0, 7, "@HEADER");
    report.last_line = 1;
  }

  // Adds system field entries before the system is opened.
  void add_system_entries(const std::vector<std::string>& keys) {
    std::string dump;
    for (const std::string& key : keys) dump += tools::format_dump_line(key, 1) + "\n";
    std::ostringstream err;
    ASSERT_EQ(tools::load_dump(tm.engine, "DEMO.SY", dump, err), 0) << err.str();
  }

  // Opens the system, the reserved words and the new report's ".RD".
  void open_files() {
    std::string description;
    ASSERT_TRUE(painter::open_system(p, "DEMO", description));
    ASSERT_TRUE(painter::open_reserved_words(p));
    painter::open_report_definition(p, "TESTREP");
  }

  // Command F at line/column with the keys of the script; every key is used.
  void define(int line, int column, const std::string& keys) {
    run_command(line, column, keys, [this] { painter::define_field(editor); });
  }
  void cancel(int line, int column, const std::string& keys) {
    run_command(line, column, keys, [this] { painter::cancel_field(editor); });
  }
  template <typename F>
  void run_command(int line, int column, const std::string& keys, F command) {
    editor.line = line;
    editor.column = column;
    tm.keyboard.type(keys);
    command();
    EXPECT_EQ(tm.keyboard.pending(), 0u) << "keys left over from " << keys;
    EXPECT_EQ(editor.line, line);
    EXPECT_EQ(editor.column, column);
  }

  // Whether rows 24 or 25 showed the text at some look for a key.
  bool seen(const std::string& text) const {
    for (const std::string& row : keyboard.rows)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  std::string rows_seen() const {
    std::string out;
    for (const std::string& row : keyboard.rows) out += row + "\n";
    return out;
  }

  // The layout cells as S (field start), C (continuation), P (decimal
  // point), "." (blank) or the character itself.
  std::string picture(int line, int column, int count) const {
    std::string out;
    for (int c = column; c < column + count; ++c) {
      const char ch = report.cell(line, c);
      const auto& k = p.key_definitions;
      out += ch == k.item(3)[0]   ? 'S'
             : ch == k.item(4)[0] ? 'C'
             : ch == k.item(5)[0] ? 'P'
             : ch == ' '          ? '.'
                                  : ch;
    }
    return out;
  }

  // Record n of TESTREP.RD as it stands on disk.
  std::string rd_record(int n) const {
    std::ifstream in("TESTREP.RD", std::ios::binary);
    std::string bytes(painter::kRecordLength, '\0');
    in.seekg(static_cast<std::streamoff>(n - 1) * painter::kRecordLength);
    in.read(bytes.data(), painter::kRecordLength);
    return bytes;
  }

  // The system entry at or after `key` (its first 57 bytes), through the
  // painter's own channel.
  std::string sy_entry(const std::string& key) {
    std::string found;
    int record = 0, status = -1;
    p.tkam3.KEYFIND(painter::kSystemChannel, nul_padded(key, 110), 1, found, record, status);
    return status == 0 ? found.substr(0, painter::kSystemFieldEntryLength) : "";
  }

  int placed_count() const {
    int n = 0;
    for (int k = 1; k <= painter::kMaxFields; ++k) n += report.placements[k].used() ? 1 : 0;
    return n;
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  RowLogKeyboard keyboard{tm.keyboard, tm.video};
  platform::Machine machine{tm.video, keyboard, tm.clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  painter::Report report;
  painter::Editor editor{p, report};
};

// The bytes of a field record, from its values in the record layout.
using RecordBytes = testing_support::FieldRecordBytes;

}  // namespace field_dialog_test
