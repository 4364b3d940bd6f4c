// VESKAR on the test machine for the definition print-out: the installation
// data in a temporary folder, a report held in memory, its ".RD" written byte
// for byte from the field records placed, the lines the capturing printer
// kept (or the standard printer of the platform, for the tests of where the
// lines really go), and a log of the whole screen each time the program
// waits for a key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
#include "platform/printer.h"
#include "programs/veskar.h"
#include "tests/support/test_machine.h"

namespace printout_test {

namespace fs = std::filesystem;

// The 25 rows each time the program waited for a key, with the key that
// came after each.
class ScreenLog : public platform::Keyboard {
 public:
  ScreenLog(platform::Keyboard& inner, const platform::Video& video) : inner_(inner), video_(video) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    if (timeout > 0) note();
    std::optional<platform::KeyValue> key = inner_.wait_key(timeout);
    if (key && !screens_.empty()) screens_.back().keys += *key;
    return key;
  }
  void clear() { screens_.clear(); }
  // The screen each time `question` was put on row 24: the first screen
  // showing it after a screen that did not, or after Return or Escape.
  std::vector<std::vector<std::string>> asking(const std::string& question) const {
    std::vector<std::vector<std::string>> found;
    for (std::size_t i = 0; i < screens_.size(); ++i) {
      if (!shows(i, question)) continue;
      if (i == 0 || !shows(i - 1, question) || answered(screens_[i - 1].keys))
        found.push_back(screens_[i].rows);
    }
    return found;
  }
  const std::vector<std::string>& last() const { return screens_.back().rows; }
  bool empty() const { return screens_.empty(); }

 private:
  struct Snapshot {
    std::vector<std::string> rows;  // rows[1..25]
    std::string keys;               // read before the next wait
  };
  bool shows(std::size_t i, const std::string& question) const {
    return screens_[i].rows[24].find(question) != std::string::npos;
  }
  static bool answered(const std::string& keys) {
    return keys.find('\r') != std::string::npos || keys.find('\x1b') != std::string::npos;
  }
  void note() {
    std::vector<std::string> rows(26);
    for (int r = 1; r <= platform::kScreenRows; ++r) rows[r] = video_.row_text(r);
    if (!screens_.empty() && screens_.back().keys.empty() && screens_.back().rows == rows) return;
    screens_.push_back({rows, ""});
  }
  platform::Keyboard& inner_;
  const platform::Video& video_;
  std::vector<Snapshot> screens_;
};

inline std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A text cut or padded with blanks to `width`.
inline std::string padded(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, width);
  return s + std::string(width - s.size(), ' ');
}

// Where the print-out prints.
enum class PrinterKind { Capturing, Standard };

class PrintoutFixture : public ::testing::Test {
 protected:
  explicit PrintoutFixture(PrinterKind kind = PrinterKind::Capturing)
      : machine{
            tm.video,
            log,
            tm.clock,
            tm.sound,
            tm.shell,
            tm.engine,
            kind == PrinterKind::Standard ? static_cast<platform::Printer&>(standard_printer) : tm.printer} {
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"})
      fs::copy_file(fs::path(QUORVA_SOURCE_DIR) / "data" / name, name);
    ::unsetenv(platform::kPrinterVariable);
    framework::start_up(p, programs::veskar_traits());
    // A known installation: normal print 80 wide, condensed 132.
    p.config.installation_title = "QUORVA Development System";
    p.config.date_text = "22/12/26";
    p.config.form_length = 66;
    p.config.print_lines = 60;
    p.config.normal_setup = "\x12";
    p.config.normal_width = 80;
    p.config.condensed_setup = "\x0f";
    p.config.condensed_width = 132;
    report.name = "SALES1";
    report.description = "Monthly sales";
    report.system = "DEMO";
    report.system_description = "Demonstration system";
  }
  ~PrintoutFixture() override { ::unsetenv(platform::kPrinterVariable); }

  // The layout: `count` lines of the report width, line n "Lnn" then dots
  // up to a closing "E" in the last column.
  void numbered_lines(int width, int count) {
    report.width = width;
    report.clear_layout();
    for (int n = 1; n <= count; ++n) {
      std::string text = "L" + std::string(n < 10 ? "0" : "") + std::to_string(n);
      report.lines[n] = text + std::string(width - 1 - text.size(), '.') + "E";
    }
    report.last_line = count;
  }

  // Places `f` at 1-based line and column; its record follows the others.
  void place(const painter::FieldRecord& f, int line, int column) {
    int k = report.first_empty_placement();
    report.placements[k] = {line, column, painter::kFirstFieldRecord + static_cast<int>(fields_.size())};
    fields_.push_back(f);
    ++report.field_count;
  }

  // Writes the ".RD" of the report (allocation header, report record,
  // placement table, field records) and opens it as the painter does.
  void open_definition() {
    std::string bytes;
    const int highest = painter::kFirstFieldRecord - 1 + static_cast<int>(fields_.size());
    bytes += record({int16(-1), int16(highest), int16(highest - 1), int16(painter::kMaxRecords)});
    bytes += record({std::string(1, '\0'), text(report.description, 25), text(report.system, 10),
                     text(report.system_description, 25), int16(report.last_line), int16(report.width),
                     int16(static_cast<int>(fields_.size())), int16(report.field_count)});
    for (int column = 1; column <= 3; ++column) {
      for (int block = 1; block <= 4; ++block) {
        std::string r(1, '\0');
        for (int m = 1; m <= 25; ++m) {
          const painter::Placement& e = report.placements[25 * (block - 1) + m];
          r += int16(column == 1 ? e.line : column == 2 ? e.column : e.record);
        }
        bytes += record({r});
      }
    }
    int sequence = 0;
    for (const painter::FieldRecord& f : fields_) bytes += field_record(f, ++sequence);
    std::ofstream(report.name + ".RD", std::ios::binary) << bytes;
    painter::open_report_definition(p, report.name);
  }

  // Types `keys`, writes and opens the ".RD" and runs the print-out.
  void print(const std::string& keys) {
    tm.keyboard.type(keys);
    open_definition();
    painter::print_definition(p, report);
  }

  // The lines the capturing printer kept.
  const std::vector<std::string>& printed() const { return tm.printer.lines; }
  // The form feeds so far, as the number of lines printed before each.
  const std::vector<std::size_t>& form_feeds() const { return tm.printer.form_feeds; }

  // PRINTER.PRN as CR LF lines; the bytes after the last CR LF are `tail`.
  static std::vector<std::string> printer_file_lines(std::string* tail = nullptr) {
    std::string bytes = read_bytes("PRINTER.PRN");
    std::vector<std::string> lines;
    std::size_t at = 0, end;
    while ((end = bytes.find("\r\n", at)) != std::string::npos) {
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    if (tail) *tail = bytes.substr(at);
    return lines;
  }

  static std::string int16(int v) {
    auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    return std::string{static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
  }
  static std::string text(const std::string& s, std::size_t width) {
    return s.substr(0, width) + std::string(width - std::min(width, s.size()), '\0');
  }
  static std::string record(const std::vector<std::string>& parts) {
    std::string r;
    for (const std::string& part : parts) r += part;
    r.resize(painter::kRecordLength, '\0');
    return r;
  }
  // A field record at the offsets of the report definition file.
  static std::string field_record(const painter::FieldRecord& f, int sequence) {
    auto byte = [](int v) { return std::string(1, static_cast<char>(v)); };
    return record({byte(1), text(f.name, 10), text(f.description, 25), text(f.type, 2), byte(f.width),
                   byte(f.decimals), byte(f.array), byte(f.element), byte(f.right_justify), byte(f.fill),
                   byte(f.suffix), text(f.file, 10), byte(f.layout_width), text(f.index_name, 10),
                   int16(sequence), byte(f.total), int16(f.total_element)});
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  ScreenLog log{tm.keyboard, tm.video};
  platform::RealPrinter standard_printer;
  platform::Machine machine;
  framework::Program p{machine};
  painter::Report report;
  std::vector<painter::FieldRecord> fields_;
};

}  // namespace printout_test
