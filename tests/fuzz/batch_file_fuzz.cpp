// Any bytes as a batch mode file ".BMF" (both dialects), as the batch
// progress file "bmf.$$$" and as an options file ".GRF". Each reader either
// refuses the bytes with its message or gives values the generator can rely
// on: modules with valid names, each once, at most 26 in dialect "C", and
// none without its items; two valid names for a batch in progress; nine
// admitted option values. What is accepted is written again as the
// generator writes it (the version 2.0 form of the manual selection, the
// progress line, the options line) and reads back the same.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "definitions/definition_file.h"
#include "generator/batch_file.h"
#include "generator/options.h"

namespace {

using namespace generator;

void check_batch_file(std::string_view bytes, Dialect dialect) {
  const BatchFile f = parse_batch_file(bytes, dialect);
  if (f.version != 1 && f.version != 2) __builtin_trap();
  const std::string message = batch_fault_message(f);
  if (f.complete() != message.empty() || message.size() > 80) __builtin_trap();
  // Lines read before a faulty one are kept; every one names a valid module.
  for (const BatchModule& m : f.modules)
    if (!definitions::valid_name(m.name)) __builtin_trap();
  if (!f.complete()) return;
  std::set<std::string> names;
  for (const BatchModule& m : f.modules)
    if (!names.insert(m.name).second) __builtin_trap();
  if (f.modules.empty()) __builtin_trap();
  if (dialect == Dialect::C && f.modules.size() > static_cast<std::size_t>(kMaxPrefixedModules))
    __builtin_trap();

  // The manual selection writes the list again; it must read back as the
  // same modules, items and flags.
  const BatchFile again = parse_batch_file(encode_batch_file(f.modules), dialect);
  if (!again.complete() || again.version != 2 || again.modules != f.modules) __builtin_trap();
}

void check_progress(std::string_view bytes) {
  const ProgressRead r = parse_batch_progress(bytes);
  if (r.state == ProgressState::Absent) __builtin_trap();  // the bytes exist
  if (r.state != ProgressState::Read) return;
  if (!definitions::valid_name(r.progress.batch) || !definitions::valid_name(r.progress.last_module))
    __builtin_trap();
  const std::string line = '"' + r.progress.batch + "\",\"" + r.progress.last_module + "\"\r\n";
  const ProgressRead again = parse_batch_progress(line);
  if (again.state != ProgressState::Read || !(again.progress == r.progress)) __builtin_trap();
}

bool one_of(const std::string& value, std::initializer_list<std::string_view> admitted) {
  for (std::string_view a : admitted)
    if (value == a) return true;
  return false;
}

void check_options(std::string_view bytes) {
  bool complete = false;
  const Options o = parse_options(bytes, &complete);
  for (const std::string* yes_no : {&o.generate, &o.networked, &o.compile, &o.link})
    if (!one_of(*yes_no, {"Y", "N"})) __builtin_trap();
  if (!one_of(o.all_modules, {"Y", "S", "N"})) __builtin_trap();
  if (!one_of(o.linker, {"", kPlink86, kLink, kTlink})) __builtin_trap();  // empty: settled later
  if (o.switches.size() > kSwitchesWidth || o.libraries.size() > kListWidth || o.objects.size() > kListWidth)
    __builtin_trap();
  for (const std::string* text : {&o.switches, &o.libraries, &o.objects})
    if (!quotable(*text)) __builtin_trap();
  bool again_complete = false;
  const Options again = parse_options(encode_options(o), &again_complete);
  if (!again_complete || !(again == o)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_batch_file(bytes, Dialect::C);
  check_batch_file(bytes, Dialect::F);
  check_progress(bytes);
  check_options(bytes);
  return 0;
}
