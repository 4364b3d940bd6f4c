// Any bytes as a report definition file ".RD". Reading it either ends in
// the corruption stop with the report left as it was, or gives a report
// whose record 2 and placement table are in their ranges: width 1-254, last
// line 0-100, as many placed fields as the count says, each on the layout
// and naming its own field record inside the file. Every field record read
// then, placed or not, is in use and valid, or ends in the corruption stop.
// Reading never changes the file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "definitions/report.h"
#include "definitions/report_format.h"
#include "definitions/report_read.h"
#include "tests/fuzz/report_fuzz_support.h"

namespace {

using definitions::FieldRecord;
using definitions::Report;
namespace d = definitions;

constexpr int kOtherFieldReads = 2;

std::string file_bytes() {
  std::ifstream in(fuzz_support::definition_path("FUZZ.RD"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A report that no reading produces, to see that a stop leaves it alone.
Report sentinel() {
  Report r;
  r.description = "left alone";
  r.width = 7;
  r.last_line = 3;
  r.field_count = 1;
  r.placements[2] = {9, 9, 99};
  return r;
}

bool same_as_sentinel(const Report& r) {
  const Report s = sentinel();
  if (r.description != s.description || r.width != s.width || r.last_line != s.last_line ||
      r.field_count != s.field_count || !r.system.empty() || r.sequence != 0)
    return false;
  for (int k = 1; k <= d::kMaxFields; ++k)
    if (r.placements[k].line != s.placements[k].line || r.placements[k].column != s.placements[k].column ||
        r.placements[k].record != s.placements[k].record)
      return false;
  return true;
}

void check_report(const Report& r, long records) {
  if (r.width < 1 || r.width > d::kMaxWidth || r.last_line < 0 || r.last_line > d::kLayoutLines ||
      r.sequence < 0 || r.field_count < 0 || r.field_count > d::kMaxFields)
    __builtin_trap();
  if (r.description.size() > 25 || r.system.size() > 10 || r.system_description.size() > 25) __builtin_trap();
  std::set<int> used;
  for (int k = 1; k <= d::kMaxFields; ++k) {
    const d::Placement& e = r.placements[k];
    if (!e.used()) {
      if (e.column != 0 || e.record != 0) __builtin_trap();
      continue;
    }
    if (e.line < 1 || e.line > d::kLayoutLines || e.column < 1 || e.column > r.width) __builtin_trap();
    if (e.record < d::kFirstFieldRecord || e.record > records || !used.insert(e.record).second)
      __builtin_trap();
  }
  if (static_cast<int>(used.size()) != r.field_count) __builtin_trap();
}

// A program that goes on reading after every read that returns, and is
// started afresh after every corruption stop.
class Session {
 public:
  // Runs `call` on the program: true when it returned.
  bool run(const std::function<void(framework::Program&)>& call) {
    if (!started_) started_.emplace();
    framework::Program& p = started_->p;
    const bool returned = fuzz_support::returns_or_stops(*started_, [&] { call(p); });
    if (!returned) started_.reset();
    return returned;
  }

 private:
  std::optional<fuzz_support::Started> started_;
};

// Reads field record `record`: true when it read.
bool read_field(Session& session, int record) {
  FieldRecord f;
  const bool read = session.run([&](framework::Program& p) {
    d::open_report_definition_file(p, "FUZZ");
    f = d::read_field_record(p, record);
    d::close_report_definition(p);
  });
  if (read && (!f.in_use || !d::field_valid(f) || f.name.size() > 10 || f.file.size() > 10)) __builtin_trap();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  testing_support::make_file(fuzz_support::definition_path("FUZZ.RD"), bytes);
  const long records = static_cast<long>((size + d::kRecordLength - 1) / d::kRecordLength);

  Session session;
  Report r = sentinel();
  const bool read = session.run([&](framework::Program& p) {
    d::open_report_definition_file(p, "FUZZ");
    d::read_report_definition(p, r);
    d::close_report_definition(p);
  });
  if (read) {
    check_report(r, records);
  } else if (!same_as_sentinel(r)) {
    __builtin_trap();
  }

  // Every placed field record, then the first records of the field area
  // and those on both sides of it.
  std::set<int> tried;
  for (int k = 1; read && k <= d::kMaxFields; ++k)
    if (r.placements[k].used() && tried.insert(r.placements[k].record).second)
      read_field(session, r.placements[k].record);
  std::set<int> others = {d::kFirstFieldRecord - 1, static_cast<int>(records) + 1};
  for (int n = d::kFirstFieldRecord; n <= records && n < d::kFirstFieldRecord + kOtherFieldReads; ++n)
    others.insert(n);
  for (int n : others)
    if (tried.insert(n).second) {
      const bool field_read = read_field(session, n);
      if (field_read && (n < d::kFirstFieldRecord || n > records)) __builtin_trap();
    }

  if (file_bytes() != bytes) __builtin_trap();
  return 0;
}
