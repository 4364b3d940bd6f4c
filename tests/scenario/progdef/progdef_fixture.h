// VOLTRA3's screens on a small disk in a temporary folder: FD01, TABLE.KYS,
// SCREEN.KYS and FD01A from data/, a system SALES with databases of kinds
// 1, 2 and 5 and fields (MONTHS an array of 12), a report program RPT1
// with its header, databases and key paths, and report layouts with loop
// marker lines, all written with the engine and the report byte layouts
// directly. A test adds what it needs, starts the stage the way the shell
// start does, then runs one screen with a key script; rows 24 and 25 are
// noted at every wait, so messages that are cleared again can still be read.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "definitions/bytes.h"
#include "definitions/keyed_channels.h"
#include "definitions/report_format.h"
#include "definitions/system_entries.h"
#include "framework/allocator.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"
#include "progdef/stage.h"
#include "programs/voltra3.h"
#include "tests/scenario/progdef/progdef_screen_run.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace progdef_test {

// The program, its system and its report.
constexpr const char* kProgram = "RPT1";
constexpr const char* kSystem = "SALES";
constexpr const char* kReport = "CUSTRPT";

using testing_support::byte;
using testing_support::nul_padded;

using testing_support::StagedKeyboard;

struct NotingClock : testing_support::VirtualClock {
  std::function<void()> note;
  void wait(double seconds) override {
    if (note) note();
    VirtualClock::wait(seconds);
  }
};

// A "C" field entry of the system.
inline std::string field_entry(const std::string& name, const std::string& file, const std::string& type,
                               int width, int elements = 0) {
  definitions::SystemField f;
  f.name = name;
  f.file = file;
  f.description = name + " of " + file;
  f.type = type;
  f.width = width;
  f.layout_width = width;
  f.array = elements > 0 ? 'Y' : 'N';
  f.elements = elements;
  f.suffix = type == "NU" ? '#' : '$';
  return definitions::system_field_key(f);
}

using testing_support::system_database_entry;

class ProgdefFixture : public ::testing::Test {
 protected:
  ProgdefFixture() {
    testing_support::copy_data_files({"FD01", "TABLE.KYS", "SCREEN.KYS", "FD01A"});
    make_keyed_file(
        "SALES.SY", 110,
        {"A" + nul_padded("Sales ledger", 25), system_database_entry("CUSTOMER", "Customer master", 1),
         system_database_entry("CUSTEXT", "Customer contacts", 2),
         system_database_entry("SALESLOG", "Sales log", 5), field_entry("AMOUNT", "SALESLOG", "NU", 10),
         field_entry("NAME", "CUSTOMER", "AN", 30), field_entry("MONTHS", "CUSTOMER", "NU", 8, 12),
         field_entry("CUSTNO", "CUSTOMER", "CA", 6)});
    pd_keys = {header_entry(4),
               "B" + byte(1) + " " + nul_padded("CUSTOMER", 10),
               "B" + byte(2) + " " + nul_padded("CUSTEXT", 10),
               "B" + byte(3) + " " + nul_padded("SALESLOG", 10),
               "G" + nul_padded("CUSTOMER", 10) + "01" + nul_padded("By customer number", 60),
               "G" + nul_padded("CUSTOMER", 10) + "02" + nul_padded("By name", 60)};
    // Loop marker lines 5, 6 and 9: two loops.
    std::vector<std::string> lines(10, "");
    lines[0] = "@HEADER";
    lines[4] = "~ loop one, first line";
    lines[5] = "~ loop one, second line";
    lines[8] = "~ loop two";
    write_report(kReport, "Customer report", kSystem, lines, 80);
    keyboard.note = clock.note = [this] { message_rows.push_back(tm.row(24) + "|" + tm.row(25)); };
  }

  // The program-definition header "A": type byte at 2, description 13-37,
  // system 39-48.
  static std::string header_entry(int type) {
    std::string k =
        "A" + byte(type) + std::string(10, '\0') + nul_padded("Customer report program", 25) + "\0";
    k.resize(38, '\0');
    return k + nul_padded(kSystem, 10);
  }

  void make_keyed_file(const std::string& name, int key_length, const std::vector<std::string>& keys) {
    testing_support::make_keyed_file(tm.engine, name, key_length, keys);
  }

  static void write_report(const std::string& name, const std::string& description, const std::string& system,
                           const std::vector<std::string>& lines, int width) {
    testing_support::write_report_files(name, description, system, lines, width);
  }

  // The program definition with pd_keys, opened as the shell start does,
  // then the stage loaded.
  void start(int stage_code = 4, int back_out = 0) {
    make_keyed_file(std::string(kProgram) + ".PD", 110, pd_keys);
    framework::start_up(p, programs::voltra3_traits());
    ASSERT_TRUE(progdef::start_from_shell(p, kProgram, std::to_string(stage_code))) << tm.dump();
    progdef::StageValues v = progdef::parse_stage_values(p.chain.stage_values);
    v.back_out = back_out;
    p.chain.stage_values = progdef::format_stage_values(v);
    progdef::load_stage(s);
  }

  void then(const std::string& keys) { keyboard.add({}, keys); }
  void then(std::function<void()> action, const std::string& keys) { keyboard.add(std::move(action), keys); }

  // How a screen run ended: the way it was left, or the stage program it
  // replaced itself with (then `next` names it), or the key script ran out.
  using Outcome = progdef_scenario::Outcome;
  Outcome run(progdef::Leave (*screen)(progdef::Stage&)) { return progdef_scenario::run_screen(screen, s); }

  // The entries of the program definition whose key starts with `prefix`,
  // cut after their last byte that is not NUL.
  std::vector<std::string> entries(const std::string& prefix) {
    std::vector<std::string> out;
    int result = definitions::keyed_request(p, "SG", progdef::kProgramChannel, prefix, 1);
    while (result == framework::kKeyedOk && p.keyed.key.compare(0, prefix.size(), prefix) == 0) {
      std::string k = p.keyed.key;
      k.erase(k.find_last_not_of('\0') + 1);
      out.push_back(k);
      result = definitions::keyed_request(p, "SN", progdef::kProgramChannel, "", 1);
    }
    return out;
  }

  bool message_shown(const std::string& text) const {
    for (const std::string& rows : message_rows)
      if (rows.find(text) != std::string::npos) return true;
    return (tm.row(24) + "|" + tm.row(25)).find(text) != std::string::npos;
  }
  // Whether one wait saw `line24` on row 24 and `line25` on row 25.
  bool shown_on_rows(const std::string& line24, const std::string& line25) const {
    for (const std::string& rows : message_rows) {
      const std::size_t bar = rows.find('|');
      if (rows.substr(0, bar).find(line24) != std::string::npos &&
          rows.find(line25, bar) != std::string::npos)
        return true;
    }
    return false;
  }
  std::string text_at(int row, int col, int length) const { return tm.row(row).substr(col - 1, length); }
  // A value as a field shows it: padded with the key table's fill character.
  std::string field_text(const std::string& value, std::size_t width) const {
    const std::string& fill = p.keys.item(framework::kFillChar);
    return value + std::string(width - value.size(), fill.empty() ? ' ' : fill[0]);
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  NotingClock clock;
  StagedKeyboard keyboard{tm.keyboard};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  progdef::Stage s{p};
  std::vector<std::string> pd_keys;
  std::vector<std::string> message_rows;
};

}  // namespace progdef_test
