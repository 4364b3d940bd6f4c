// The options file of a system, the defaults, the separator rule and the
// dialect keyword sets.
#include "generator/options.h"

#include <algorithm>

#include "framework/text_items.h"
#include "platform/dos_files.h"

namespace generator {

namespace {

constexpr KeywordSet kClipperKeywords = {"DIM", "DECLARE",  "[", "]",  "PARAMETERS",
                                         "ntx", "SCN_CLR(", ")", "IF", "LASTREC()"};
constexpr KeywordSet kFoxKeywords = {"DIM", "DIMENSION", "(", ")",   "PARAMETER",
                                     "idx", "",          "",  "IIF", "RECCOUNT()"};

bool one_of(std::string_view value, std::initializer_list<std::string_view> answers) {
  return std::find(answers.begin(), answers.end(), value) != answers.end();
}

// The value read for one option, or nothing when the option refuses it.
using Check = bool (*)(std::string_view);
bool yes_no(std::string_view v) { return one_of(v, {"Y", "N"}); }
bool yes_select_no(std::string_view v) { return one_of(v, {"Y", "S", "N"}); }
// An empty Linker is what dialect "F" stores; it is settled after loading.
bool linker_name(std::string_view v) { return v.empty() || one_of(v, {kPlink86, kLink, kTlink}); }
// A text option is one line of the options file: a line break inside a
// value read from a damaged file would split the line when it is written
// again, so such a value keeps its default.
bool any_text(std::string_view v) { return quotable(v) && v.find_first_of("\r\n") == std::string_view::npos; }

struct Slot {
  std::string Options::*field;
  Check admits;
  std::size_t width;
};

// The options in the order of the options file.
const std::array<Slot, 9> kFileOrder = {{
    {&Options::generate, yes_no, 1},
    {&Options::networked, yes_no, 1},
    {&Options::compile, yes_no, 1},
    {&Options::all_modules, yes_select_no, 1},
    {&Options::link, yes_no, 1},
    {&Options::linker, linker_name, kLinkerWidth},
    {&Options::switches, any_text, kSwitchesWidth},
    {&Options::libraries, any_text, kListWidth},
    {&Options::objects, any_text, kListWidth},
}};

void replace_all(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

}  // namespace

std::optional<Dialect> dialect_of(std::string_view code_generation_type) {
  if (code_generation_type == "C") return Dialect::C;
  if (code_generation_type == "F") return Dialect::F;
  return std::nullopt;
}

const KeywordSet& keyword_set(Dialect d) { return d == Dialect::C ? kClipperKeywords : kFoxKeywords; }

std::string options_file_name(std::string_view definition_directory, std::string_view system) {
  return std::string(definition_directory) + std::string(system) + ".GRF";
}

bool quotable(std::string_view text) { return text.find('"') == std::string_view::npos; }

Options parse_options(std::string_view bytes, bool* complete) {
  Options o;
  bool all = true;
  framework::ItemReader reader(bytes);
  for (const Slot& slot : kFileOrder) {
    auto item = reader.item();
    if (!item) {
      all = false;
      continue;
    }
    std::string value = item->substr(0, slot.width);
    if (!slot.admits(value)) {
      all = false;
      continue;
    }
    o.*slot.field = value;
  }
  if (complete) *complete = all;
  return o;
}

std::string encode_options(const Options& o) {
  std::string line;
  for (const Slot& slot : kFileOrder) {
    if (!line.empty()) line += ',';
    line += '"' + o.*slot.field + '"';
  }
  return line + "\r\n";
}

Options load_options(std::string_view file_name, bool* found) {
  auto bytes = platform::read_whole_file(file_name);
  if (found) *found = bytes.has_value();
  return bytes ? parse_options(*bytes) : Options{};
}

bool save_options(std::string_view file_name, const Options& o, int* error) {
  const std::string bytes = encode_options(o);
  // Every module of a batch saves the options it read: mostly unchanged.
  if (platform::read_whole_file(file_name) == bytes) return true;
  return platform::write_whole_file(file_name, bytes, error);
}

void apply_list_separator(Options& o) {
  const bool plink = o.linker == kPlink86;
  for (std::string* list : {&o.libraries, &o.objects}) {
    if (plink) replace_all(*list, '+', ',');
    else replace_all(*list, ',', '+');
  }
}

void settle_for_dialect(Options& o, Dialect d) {
  if (d == Dialect::F) {
    o.link = "N";
    o.linker.clear();
    o.libraries.clear();
    o.objects.clear();
    return;
  }
  if (o.link.empty()) o.link = "Y";
  if (o.linker.empty()) o.linker = kPlink86;
  if (o.libraries.empty()) o.libraries = kDefaultLibraries;
  if (o.objects.empty()) o.objects = kDefaultObjects;
  apply_list_separator(o);
}

}  // namespace generator
