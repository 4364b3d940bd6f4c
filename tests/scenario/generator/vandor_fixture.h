// VANDOR's driver on a disk in a temporary folder: the installation files
// with the code generation type of the test, keyed system and program
// definitions made through the engine, batch mode files, and the steps the
// driver calls recorded. A run ends when the driver ends, restarts or
// starts another program, or when the key script runs out.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "generator/driver.h"
#include "platform/dos_files.h"
#include "programs/vandor.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace vandor_test {

using testing_support::nul_padded;

// Program-definition header "A": type at byte 2, description at 13, system at 39.
inline std::string pd_header(int type, const std::string& description, const std::string& system) {
  std::string k(60, '\0');
  k[0] = 'A';
  k[1] = static_cast<char>(type);
  k.replace(12, 25, nul_padded(description, 25));
  k.replace(38, 10, nul_padded(system, 10));
  return k;
}

// Notes rows 21 to 25 before every key wait and every timed wait, so that
// messages later overwritten can still be read.
struct RowLog {
  const platform::Video* video = nullptr;
  std::vector<std::string> seen;
  void note() {
    std::string rows;
    for (int r = 21; r <= 25; ++r) rows += video->row_text(r) + "|";
    seen.push_back(rows);
  }
};
// A run that waits this often has gone round a loop that does not end.
struct Runaway : std::runtime_error {
  Runaway() : std::runtime_error("the run does not end") {}
};
struct NotingClock : testing_support::VirtualClock {
  RowLog* log = nullptr;
  RowLog* timed = nullptr;  // the rows at timed waits only
  int waits_left = 0;
  void wait(double seconds) override {
    log->note();
    timed->note();
    if (--waits_left < 0) throw Runaway();
    VirtualClock::wait(seconds);
  }
};

class VandorFixture : public ::testing::Test {
 public:
  struct Ending {
    enum Kind { ToSystem, Replace, Restart, ScriptOut, Returned, Runaway } kind = Returned;
    std::string next;
  };

 protected:
  explicit VandorFixture(const std::string& dialect = "C") {
    testing_support::copy_data_files({"TABLE.KYS", "SCREEN.KYS"});
    set_dialect(dialect);
    clock.log = &log;
    clock.timed = &timed;
  }

  // FD01 with `code` as its last record (the definition directory is empty).
  void set_dialect(const std::string& code) {
    auto bytes = platform::read_whole_file(testing_support::data_file("FD01"));
    std::string fd01 = *bytes;
    fd01.erase(fd01.rfind("\r\n", fd01.size() - 3) + 2);
    platform::write_whole_file("FD01", fd01 + code + "\r\n");
  }

  void make_keyed_file(const std::string& name, const std::vector<std::string>& keys, int key_length = 110) {
    testing_support::make_keyed_file(tm.engine, name, key_length, keys);
  }

  void make_system(const std::string& name, const std::string& description) {
    make_keyed_file(name + ".SY", {"A" + description});
  }
  // A program definition with its header and further records.
  void make_program(const std::string& name, int type, const std::string& system,
                    std::vector<std::string> records = {}) {
    records.insert(records.begin(), pd_header(type, name + " description", system));
    make_keyed_file(name + ".PD", records);
  }
  void write(const std::string& name, const std::string& bytes) { testing_support::make_file(name, bytes); }
  // A stand-in executable of a sibling program in the current directory.
  void make_sibling(const std::string& name) {
    write(name, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(name, std::filesystem::perms::owner_all);
  }
  void set_mtime(const std::string& name, std::int64_t seconds) {
    using namespace std::chrono;
    std::filesystem::last_write_time(name, file_clock::from_sys(sys_seconds{std::chrono::seconds{seconds}}));
  }

  static generator::MenuResult menu_of_size(long code_size) {
    generator::MenuResult r;
    r.code_size = code_size;
    return r;
  }

  // Steps that note their calls; the link step ends the run as the real one does.
  generator::GenerationSteps recorded_steps() {
    generator::GenerationSteps s;
    s.review_error_files = [this](framework::Program&) { ++reviews; };
    s.select_modules = [this](framework::Program&, const std::string& batch) {
      selections.push_back(batch);
      return selection_flag;
    };
    s.link_batch = [this](framework::Program&, const generator::Generation& g) {
      links.push_back(g.run.name);
      throw framework::ProgramEnd{framework::ProgramEnd::Kind::ToSystem, "link"};
    };
    s.write_menu = [this](framework::Program&, const generator::Generation& g) {
      menus.push_back(g.program + "/" + g.prefix);
      platform::write_whole_file(g.definition_directory + g.program + ".PRG", menu_source);
      return menu_result;
    };
    return s;
  }

  // One run of the driver with `keys`, after the start-up.
  Ending run(const std::string& keys, int chain_indicator = 1) {
    tm.keyboard.type(keys);
    timed.seen.clear();
    clock.waits_left = 1000;
    framework::Program p(machine);
    framework::start_up(p, programs::vandor_traits());
    p.chain = chain;
    p.chain.chain_indicator = chain_indicator;
    Ending e;
    try {
      generator::run_vandor(p, steps);
    } catch (const framework::ProgramEnd& end) {
      e.kind = end.kind == framework::ProgramEnd::Kind::Replace   ? Ending::Replace
               : end.kind == framework::ProgramEnd::Kind::Restart ? Ending::Restart
                                                                  : Ending::ToSystem;
      e.next = end.next;
    } catch (const testing_support::ScriptExhausted&) {
      e.kind = Ending::ScriptOut;
    } catch (const vandor_test::Runaway&) {
      e.kind = Ending::Runaway;
    }
    chain = p.chain;
    messages = {p.messages.line1, p.messages.line2};
    return e;
  }

  // Whether rows 21-25 showed `text` at some wait, or show it now.
  bool shown(const std::string& text) {
    log.note();
    for (const std::string& rows : log.seen)
      if (rows.find(text) != std::string::npos) return true;
    return false;
  }
  // Rows 21-25 as they stood at the last timed wait of the run: at the
  // program prompt, the wait of the 4-second rule before its help lines
  // take the message rows.
  std::string rows_at_last_wait() const { return timed.seen.empty() ? "" : timed.seen.back(); }
  std::string dump_log() const {
    std::string out;
    for (const std::string& rows : log.seen) out += rows + "\n";
    return out;
  }
  bool exists(const std::string& name) const { return platform::file_exists(name); }
  std::string bytes(const std::string& name) const {
    auto b = platform::read_whole_file(name);
    return b ? *b : "<missing>";
  }
  std::string row(int r) const { return tm.row(r); }
  std::string handoff(std::size_t n) const { return chain.handoff_values.at(n - 1); }  // rows named from 1

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  RowLog log{&tm.video, {}};
  RowLog timed{&tm.video, {}};
  NotingClock clock;
  testing_support::NotingKeyboard<RowLog> keyboard{tm.keyboard, log};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  platform::ChainArea chain;
  generator::GenerationSteps steps = recorded_steps();
  int reviews = 0;
  std::vector<std::string> selections, links, menus;
  std::string selection_flag = "Y";
  std::string menu_source = "02000 \r\n";
  generator::MenuResult menu_result = menu_of_size(42);
  std::vector<std::string> messages;
};

}  // namespace vandor_test
