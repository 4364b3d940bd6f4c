// A painter on the test machine for the line and column commands: the
// installation files, a report in memory whose fields are painted straight
// into the layout and the placement table with real records in a ".RD",
// and a log of what screen rows 22 to 25 showed at every key wait, so that
// prompts and messages can be checked after the command has repainted them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/frame.h"
#include "framework/program.h"
#include "painter/editor.h"
#include "painter/report_files.h"
#include "programs/veskar.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"
#include "tools/key_dump.h"

namespace line_commands_test {

// Rows 22-25 (80 characters each) each time the program waits for a key.
struct RowLog {
  using Rows = std::vector<std::string>;  // [0] row 22 ... [3] row 25
  const platform::Video& video;
  std::vector<Rows> seen;
  void note() {
    Rows now;
    for (int row = 22; row <= 25; ++row) now.push_back(video.row_text(row));
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  }
  // Whether `row` once began with `text` at `column`.
  bool showed_at(int row, int column, const std::string& text) const {
    for (const Rows& r : seen)
      if (r[row - 22].compare(column - 1, text.size(), text) == 0) return true;
    return false;
  }
  // Whether `row` once showed `text` centred (as messages and help lines are).
  bool showed_centred(int row, const std::string& text) const {
    const std::size_t left = (80 - text.size()) / 2;
    return showed_at(row, static_cast<int>(left) + 1, text);
  }
};

using LoggingKeyboard = testing_support::NotingKeyboard<RowLog>;

inline void install(const std::string& name) {
  std::filesystem::copy_file(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, name);
}

inline int int16_at(const std::string& bytes, std::size_t offset) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                   (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

class LineCommandsTest : public ::testing::Test {
 protected:
  static constexpr const char* kReportName = "LINES";

  LineCommandsTest() {
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"}) install(name);
    framework::start_up(p, programs::veskar_traits());
    start = p.key_definitions.item(painter::kFieldStart)[0];
    more = p.key_definitions.item(painter::kFieldContinue)[0];
    painter::open_report_definition(p, kReportName);
  }

  // The report at `width` with `last_line` lines stored, cursor at line/column.
  void open_editor(int width, int last_line, int line, int column) {
    report.width = width;
    report.clear_layout();
    report.last_line = last_line;
    editor = std::make_unique<painter::Editor>(p, report);
    editor->line = line;
    editor->column = column;
  }

  void put_text(int line, int column, const std::string& text) {
    report.lines[line].replace(column - 1, text.size(), text);
  }

  // A field of layout width `width` painted at line/column, with its
  // placement entry and a field record of its own; returns the entry.
  int place_field(int line, int column, int width, const std::string& name = "FIELD",
                  const std::string& type = "AN", int element = 0, const std::string& file = "") {
    painter::FieldRecord f;
    f.name = name;
    f.type = type;
    f.width = f.layout_width = width;
    f.element = element;
    f.array = element > 0 ? 'Y' : 'N';
    f.file = file;
    f.sequence = ++report.sequence;
    int record = painter::allocate_field_record(p);
    painter::write_field_record(p, record, f);
    int k = report.first_empty_placement();
    report.placements[k] = painter::Placement{line, column, record};
    ++report.field_count;
    put_text(line, column, picture(width));
    return k;
  }

  std::string picture(int width) const { return std::string(1, start) + std::string(width - 1, more); }

  // The text of line `line` from `column`, `length` characters.
  std::string cells(int line, int column, int length) const {
    return report.lines[line].substr(column - 1, length);
  }

  // Placements as (line, column) pairs, empty entries left out.
  std::set<std::pair<int, int>> placed() const {
    std::set<std::pair<int, int>> out;
    for (int k = 1; k <= painter::kMaxFields; ++k)
      if (report.placements[k].used()) out.insert({report.placements[k].line, report.placements[k].column});
    return out;
  }

  void keys(const std::string& script) { tm.keyboard.type(script); }

  // The bytes of the ".RD" (closed first).
  std::string rd_bytes() {
    painter::close_report_definition(p);
    std::ifstream in(std::string(kReportName) + ".RD", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static std::string record_of(const std::string& bytes, int record) {
    return bytes.substr(static_cast<std::size_t>(record - 1) * painter::kRecordLength,
                        painter::kRecordLength);
  }

  // The demo system's ".SY", loaded and opened on the system channel.
  void open_demo_system() {
    std::ifstream in(std::string(QUORVA_SOURCE_DIR) + "/demo/DEMO.SY.dump", std::ios::binary);
    std::ostringstream dump;
    dump << in.rdbuf();
    std::ostringstream err;
    ASSERT_EQ(tools::create_keyed_file(tm.engine, "DEMO.SY", 110, 'U', err), 0) << err.str();
    ASSERT_EQ(tools::load_dump(tm.engine, "DEMO.SY", dump.str(), err), 0) << err.str();
    std::string description;
    ASSERT_TRUE(painter::open_system(p, "DEMO", description));
    report.system = "DEMO";
  }

  std::string row(int r) const { return tm.row(r); }
  static std::string centred(const std::string& text) {
    std::size_t left = (80 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(80 - text.size() - left, ' ');
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  RowLog log{tm.video, {}};
  LoggingKeyboard keyboard{tm.keyboard, log};
  platform::Machine machine{tm.video, keyboard, tm.clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  painter::Report report;
  std::unique_ptr<painter::Editor> editor;
  char start = 0, more = 0;
};

}  // namespace line_commands_test
