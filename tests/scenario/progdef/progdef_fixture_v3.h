// VOLTRA3's sub-totals and ranges screens on a small disk in a temporary
// folder: FD01, TABLE.KYS and SCREEN.KYS from data/; a system SALES with a
// logical, a numeric and a text field, an array of 12 elements and
// databases of kinds 1, 2, 3 and 5; a report program PROG whose primary
// database a test chooses, with its header, databases, key paths 1, 2 and 4
// and a report format naming SALESREP; and the report SALESREP, whose
// layout has a total section line unless a test writes another. The screen
// is noted at every key wait, so that what was shown and cleared again can
// still be read.
#pragma once

#include <gtest/gtest.h>

#include <deque>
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
#include "progdef/stage.h"
#include "programs/voltra3.h"
#include "tests/scenario/progdef/progdef_screen_run.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace progdef_v3_test {

using testing_support::byte;
using testing_support::int16;
using testing_support::nul_padded;
// An entry as the fixture reads it back: cut after its last byte that is not NUL.
inline std::string trimmed(std::string key) {
  key.erase(key.find_last_not_of('\0') + 1);
  return key;
}

// Keys given in stages, and the whole screen noted at every wait for a key. A
// stage's keys are typed when the program waits for a key and the keys
// before them are used up, so that a message, which empties the keyboard,
// does not take the keys meant for after it.
class NotingKeyboard : public platform::Keyboard {
 public:
  NotingKeyboard(testing_support::ScriptedKeyboard& inner, const platform::Video& video)
      : inner_(inner), video_(video) {}
  void add(const std::string& keys) { stages_.push_back(keys); }
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    while (timeout > 0 && inner_.pending() == 0 && !stages_.empty()) {
      inner_.type(stages_.front());
      stages_.pop_front();
    }
    if (timeout <= 0) return inner_.wait_key(timeout);  // a poll, as when the keyboard is emptied
    std::vector<std::string> rows;
    for (int r = 1; r <= platform::kScreenRows; ++r) rows.push_back(video_.row_text(r));
    screens.push_back(rows);
    cursors.push_back({video_.cursor_row, video_.cursor_col, video_.cursor_top, video_.cursor_bottom,
                       video_.cursor_visible});
    return inner_.wait_key(timeout);
  }
  struct Cursor {
    int row, col, top, bottom;
    bool visible;
  };
  std::vector<std::vector<std::string>> screens;  // [wait][row - 1]
  std::vector<Cursor> cursors;                    // [wait]

 private:
  testing_support::ScriptedKeyboard& inner_;
  const platform::Video& video_;
  std::deque<std::string> stages_;
};

// Notes rows 24 and 25 at every wait of the clock (timed messages).
using NotingClock = testing_support::MessageRowClock;

struct FieldRow {
  const char* name;
  const char* description;
  const char* type;
  int width;
  int elements;  // 0: not an array
  char suffix;
};
// The system's fields.
constexpr FieldRow kFields[] = {
    {"ACTIVE", "Active customer", "LG", 1, 0, '$'},
    {"AMOUNT", "Order amount", "NU", 10, 0, '#'},
    {"CODE", "Customer code", "AN", 6, 0, '$'},
    {"MONTHS", "Monthly sales", "NU", 8, 12, '#'},
};

inline std::string field_entry(const FieldRow& row) {
  definitions::SystemField f;
  f.name = row.name;
  f.file = "ORDERS";
  f.description = row.description;
  f.type = row.type;
  f.width = row.width;
  f.layout_width = row.width;
  f.array = row.elements > 0 ? 'Y' : 'N';
  f.elements = row.elements;
  f.suffix = row.suffix;
  return definitions::system_field_key(f);
}

using testing_support::system_database_entry;

// Key paths of ORDERS: 1, 2 and 4 (3 has no entry).
inline const char* const kPathDescriptions[] = {"", "By order number", "By customer", "", "By order date"};

class SubTotalsRangesFixture : public ::testing::Test {
 protected:
  SubTotalsRangesFixture() {
    testing_support::copy_data_files({"FD01", "TABLE.KYS", "SCREEN.KYS"});
    std::vector<std::string> sy = {
        "A" + nul_padded("Sales ledger", 25), system_database_entry("ORDERS", "Orders", 1),
        system_database_entry("NOTES", "Order notes", 2), system_database_entry("LEDGER", "Ledger", 3),
        system_database_entry("JOURNAL", "Journal", 5)};
    for (const FieldRow& f : kFields) sy.push_back(field_entry(f));
    make_keyed_file("SALES.SY", sy);
    write_report("SALESREP", {"@HEADER", "  Sales", "@DETAIL", "~ line", "@TOTAL", "  Total"});
    clock.video = &tm.video;
  }

  // The report program's entries: header (type byte 2, description 13-37,
  // system 39-48), database 1 `primary`, the key paths of ORDERS and the
  // report format naming SALESREP.
  std::string report_name = "SALESREP";  // named by the report format; empty: no report format entry
  std::vector<std::string> program_entries(const std::string& primary, int type) const {
    std::string header = "A" + byte(type) + std::string(10, '\0') + nul_padded("Sales report", 25) + '\0';
    header += nul_padded("SALES", 10);
    std::vector<std::string> keys = {header, "B" + byte(1) + " " + nul_padded(primary, 10)};
    for (int n : {1, 2, 4})
      keys.push_back("G" + nul_padded("ORDERS", 10) + "0" + std::to_string(n) +
                     nul_padded(kPathDescriptions[n], 60));
    if (!report_name.empty())
      keys.push_back("I" + nul_padded(report_name, 10) + nul_padded("", 10) + byte(66) + byte(60) +
                     std::string(4, '\0'));
    return keys;
  }

  void make_keyed_file(const std::string& name, const std::vector<std::string>& keys) {
    testing_support::make_keyed_file(tm.engine, name, 110, keys);
  }

  // A report of SALES, 80 wide, with `lines` as its layout.
  static void write_report(const std::string& name, const std::vector<std::string>& lines) {
    testing_support::write_report_files(name, "Sales report", "SALES", lines, 80);
  }

  // PROG.PD with the program's entries and `extra`, opened as the shell
  // start opens it, with the stage values a previous stage handed over, and
  // the stage loaded.
  void start(const std::string& primary = "ORDERS", const std::vector<std::string>& extra = {}, int type = 4,
             int escape = 0, int back_out = 0) {
    std::vector<std::string> keys = program_entries(primary, type);
    keys.insert(keys.end(), extra.begin(), extra.end());
    make_keyed_file("PROG.PD", keys);
    framework::start_up(p, programs::voltra3_traits());
    ASSERT_TRUE(progdef::start_from_shell(p, "PROG", "0")) << tm.dump();
    progdef::StageValues v = progdef::parse_stage_values(p.chain.stage_values);
    v.escape = escape;
    v.back_out = back_out;
    p.chain.stage_values = progdef::format_stage_values(v);
    progdef::load_stage(s);
  }

  using Outcome = progdef_scenario::Outcome;
  // Runs `screen` with the keys of `stages`, one stage after the other,
  // until it returns or the keys run out.
  template <typename Screen>
  Outcome run(Screen screen, const std::vector<std::string>& stages) {
    for (const std::string& keys : stages) keyboard.add(keys);
    return progdef_scenario::run_screen(screen, s);
  }

  template <typename Screen>
  Outcome run(Screen screen, const std::string& keys) {
    return run(screen, std::vector<std::string>{keys});
  }

  // The entries of the program definition starting with `prefix`, trimmed.
  std::vector<std::string> entries(const std::string& prefix) {
    std::vector<std::string> out;
    int result = definitions::keyed_request(p, "SG", progdef::kProgramChannel, prefix, 1);
    while (result == framework::kKeyedOk && p.keyed.key.compare(0, prefix.size(), prefix) == 0) {
      out.push_back(trimmed(p.keyed.key));
      result = definitions::keyed_request(p, "SN", progdef::kProgramChannel, "", 1);
    }
    return out;
  }

  // Whether rows 24-25 showed `text` at some wait, or show it now.
  bool message_shown(const std::string& text) const {
    for (const auto& screen : keyboard.screens)
      if ((screen[23] + "|" + screen[24]).find(text) != std::string::npos) return true;
    if (clock.saw(text)) return true;
    return (tm.row(24) + "|" + tm.row(25)).find(text) != std::string::npos;
  }
  // Whether row 24 showed `text` at some wait of the keyboard or the clock.
  bool row24_shown(const std::string& text) const {
    for (const auto& screen : keyboard.screens)
      if (screen[23].find(text) != std::string::npos) return true;
    for (const std::string& rows : clock.rows)
      if (rows.substr(0, platform::kScreenCols).find(text) != std::string::npos) return true;
    return false;
  }
  // Whether some key wait showed `text` at row/col.
  bool shown_at(int row, int col, const std::string& text) const {
    for (const auto& screen : keyboard.screens)
      if (screen[row - 1].compare(col - 1, text.size(), text) == 0) return true;
    return false;
  }
  std::string text_at(int row, int col, int length) const { return tm.row(row).substr(col - 1, length); }
  // A value as the field editor's display shows it: between the brackets,
  // padded with the fill character.
  std::string shown_field(const std::string& value, std::size_t width) const {
    const std::string& fill = p.keys.item(framework::kFillChar);
    return p.keys.item(framework::kLeftBracket).substr(0, 1) + value +
           std::string(width - value.size(), fill.empty() ? ' ' : fill[0]) +
           p.keys.item(framework::kRightBracket).substr(0, 1);
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  NotingClock clock;
  NotingKeyboard keyboard{tm.keyboard, tm.video};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  progdef::Stage s{p};
};

// The entries of one sub-total and one range, as they are stored.
inline std::string sub_total_entry(int sequence, int position, const std::string& field,
                                   const std::string& description, int element = 0) {
  return trimmed("K" + byte(sequence) + byte(position) + nul_padded(field, 10) + nul_padded(description, 45) +
                 int16(element));
}
inline std::string range_entry(int sequence, int position, const std::string& field,
                               const std::string& prompt, const std::string& operation, int element = 0) {
  return trimmed("L" + byte(sequence) + byte(position) + nul_padded(field, 10) + nul_padded(prompt, 37) +
                 operation + int16(element));
}
inline std::string range_help_entry(int sequence, int position, const std::string& help) {
  return trimmed("L1" + byte(sequence) + byte(position) + nul_padded(help, 70));
}

}  // namespace progdef_v3_test
