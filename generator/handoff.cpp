// The hand-off values, the root-module collection and the start of the
// sibling programs.
#include "generator/handoff.h"

#include <algorithm>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"
#include "platform/program_replacement.h"

namespace generator {

namespace {

namespace bytes = definitions::bytes;

constexpr int kProgramChannel = 1;
// Read here but neither opened nor closed: the caller must have the system definition open on it
// before a collection.
constexpr int kSystemChannel = 2;
constexpr int kRecord = 1;
constexpr std::size_t kNameWidth = 10;

// File reference record "B": name at byte 4, attributes at bytes 14-16.
constexpr std::size_t kReferenceName = 3, kReferenceAttributes = 13;
// Index use record "D": code at byte 12, flags at bytes 13-26.
constexpr std::size_t kIndexUseCode = 11, kIndexUseFlags = 12;
// Index definition "E": number at byte 12, expression at bytes 13-72,
// attribute at byte 73, continuation from byte 74.
constexpr std::size_t kIndexNumber = 11, kIndexExpression = 12, kIndexExpressionWidth = 60;
constexpr std::size_t kIndexAttribute = 72, kIndexContinuation = 73;

std::string one_char(std::string_view key, std::size_t at) {
  char c = bytes::get_char(key, at);
  return c == '\0' ? std::string() : std::string(1, c);
}

// A failed request gives false, which simply ends the callers' loops. A hit leaves its key in
// p.keyed.key until the next scan on either channel, and that key may lie beyond the group asked
// for, so callers test it with key_starts.
bool scan(framework::Program& p, int channel, const char* op, const std::string& key = {}) {
  return !definitions::request_failed(p, definitions::keyed_request(p, op, channel, key, kRecord));
}

bool key_starts(const framework::Program& p, std::string_view prefix) {
  return std::string_view(p.keyed.key).substr(0, prefix.size()) == prefix;
}

struct Reference {
  std::string name, a1, a2, a3;
};

// The file reference records of the program definition open on channel 1.
std::vector<Reference> file_references(framework::Program& p) {
  // The list is complete before it is returned, so the caller can scan channel 2 while going
  // through it, although both channels share p.keyed.key.
  std::vector<Reference> refs;
  for (bool found = scan(p, kProgramChannel, "SG", "B"); found && key_starts(p, "B");
       found = scan(p, kProgramChannel, "SN")) {
    const std::string& k = p.keyed.key;
    Reference r{bytes::get_text(k, kReferenceName, kNameWidth), one_char(k, kReferenceAttributes),
                one_char(k, kReferenceAttributes + 1), one_char(k, kReferenceAttributes + 2)};
    if (!r.name.empty()) refs.push_back(std::move(r));
  }
  return refs;
}

// An invalid name, an absent file and a failed open all give false, and the collection then passes
// over the module.
bool open_module(framework::Program& p, const std::string& module) {
  if (!definitions::valid_name(module)) return false;
  const std::string file = definitions::definition_file(p, module, ".PD");
  if (!platform::file_exists(file)) return false;
  return !definitions::request_failed(p, definitions::open_channel(p, kProgramChannel, file));
}

void close_module(framework::Program& p) { definitions::keyed_request(p, "CL", kProgramChannel); }

void read_index_definitions(framework::Program& p, RootFile& f) {
  for (int j = 0; j < kIndexesPerFile; ++j) f.indexes[j] = {};
  // The name is padded to its full 10 bytes so that CUST does not also match CUSTOMER. With the
  // letter that makes 11 bytes; the next one is the index number, so the scan starts at number 1.
  const std::string file_key = "E" + bytes::padded(f.name, kNameWidth);
  for (bool found = scan(p, kSystemChannel, "SG", file_key + '\x01'); found && key_starts(p, file_key);
       found = scan(p, kSystemChannel, "SN")) {
    const std::string& k = p.keyed.key;
    const int number = bytes::get8(k, kIndexNumber);
    // Numbers outside 1 to 14 have no slot in the array. Number 3 of CUST goes to indexes[2] under
    // the name CUST3.
    if (number < 1 || number > kIndexesPerFile) continue;
    RootIndex& index = f.indexes[number - 1];
    // The attribute byte splits a long expression: of 75 characters, 60 stand before it and 15
    // after. The std::min keeps substr from throwing when the key ends before the expression.
    std::string expression = k.substr(std::min(k.size(), kIndexExpression), kIndexExpressionWidth);
    if (k.size() > kIndexContinuation) expression += k.substr(kIndexContinuation);
    expression = expression.substr(0, expression.find('\0'));
    index.name = f.name + std::to_string(number);
    index.expression = expression;
    index.attribute = one_char(k, kIndexAttribute);
    index.used = expression.empty() ? "N" : "Y";
  }
}

void read_index_use(framework::Program& p, RootFile& f) {
  const std::string key = "D" + bytes::padded(f.name, kNameWidth);
  if (!scan(p, kProgramChannel, "SG", key) || !key_starts(p, key)) return;
  const std::string& k = p.keyed.key;
  // The first non-zero code met is kept, so a later module does not change it. The cast keeps a
  // code of 128 or more from turning negative where char is signed.
  if (f.index_use == 0) f.index_use = static_cast<unsigned char>(bytes::get_char(k, kIndexUseCode));
  for (int j = 0; j < kIndexesPerFile; ++j)
    if (bytes::get_char(k, kIndexUseFlags + j) == 'Y' && !f.indexes[j].expression.empty())
      f.indexes[j].used = "Y";
}

std::string number_text(double v) {
  std::string s = std::to_string(v);
  // std::to_string writes six decimals: 12.5 comes as 12.500000 and is cut to 12.5, while 40 comes
  // as 40.000000, is cut back to the point and then loses that too. The point protects the zero of
  // 40 itself.
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

RootTables collect_root_tables(framework::Program& p, const std::vector<std::string>& modules) {
  RootTables t;
  // Counting pass: the number of distinct files decides whether they fit.
  std::vector<std::string> names;
  for (const std::string& module : modules) {
    if (!open_module(p, module)) continue;
    for (const Reference& r : file_references(p))
      if (std::find(names.begin(), names.end(), r.name) == names.end()) names.push_back(r.name);
    close_module(p);
  }
  // Fifty distinct files pass; one more sets `too_many` before any index definition is read, and
  // `files` is then empty.
  if (names.size() > static_cast<std::size_t>(kRootModuleFileLimit)) {
    t.too_many = true;
    return t;
  }
  // Filling pass.
  for (const std::string& module : modules) {
    if (!open_module(p, module)) continue;
    for (const Reference& r : file_references(p)) {
      auto it =
          std::find_if(t.files.begin(), t.files.end(), [&](const RootFile& f) { return f.name == r.name; });
      if (it == t.files.end()) {
        RootFile f;
        f.name = r.name;
        f.attribute1 = r.a1;
        f.attribute2 = r.a2;
        f.attribute3 = r.a3;
        read_index_definitions(p, f);
        t.files.push_back(std::move(f));
      } else {
        if (r.a1 != "C" && r.a1 != "I" && r.a1 != "R") it->attribute1 = r.a1;
        if (r.a3 == "Y") it->attribute3 = "Y";
      }
    }
    // Covers the files of earlier modules too, and must come before close_module, because the
    // index use records are read from this module's definition.
    for (RootFile& f : t.files) read_index_use(p, f);
    close_module(p);
  }
  return t;
}

std::vector<std::string> handoff_values(const Handoff& h) {
  const Options& o = h.options;
  // The values carry no names, so their order is the format: 21 texts here, then the keywords,
  // then the table size.
  std::vector<std::string> v = {"1",
                                h.system,
                                std::to_string(h.program_type),
                                number_text(h.code_size),
                                h.definition_directory,
                                h.program,
                                h.batch ? "Y" : "N",
                                h.root_module ? "1" : "0",
                                h.prefix,
                                h.batch_name,
                                "",
                                o.generate,
                                o.compile,
                                o.networked,
                                o.all_modules,
                                o.link,
                                o.linker,
                                o.switches,
                                o.libraries,
                                o.objects,
                                h.compile_only ? "1" : "0"};
  for (std::string_view k : keyword_set(h.dialect)) v.emplace_back(k);
  if (!h.collected) {
    v.push_back(std::to_string(kRootModuleFileLimit));
    return v;
  }
  // A batch without database files still has a table of one row: an empty
  // one, so that a reader of size x 61 values finds them all.
  const std::vector<RootFile> empty_row(1);
  const std::vector<RootFile>& rows = h.tables.files.empty() ? empty_row : h.tables.files;
  v.push_back(std::to_string(rows.size()));
  // Each row gives 61 values: four texts, the code, and 14 indexes of four texts each. Three files
  // thus add 183.
  for (const RootFile& f : rows) {
    for (const std::string* s : {&f.name, &f.attribute1, &f.attribute2, &f.attribute3}) v.push_back(*s);
    v.push_back(std::to_string(f.index_use));
    for (const RootIndex& i : f.indexes)
      for (const std::string* s : {&i.name, &i.expression, &i.attribute, &i.used}) v.push_back(*s);
  }
  return v;
}

std::string not_found_text(const std::string& program) { return program + " not found"; }

bool start_generator(framework::Program& p, const std::string& program, const Handoff& h) {
  // Looked for first, so that a false return leaves the files open and the chain area as it was.
  // Past this point the function leaves only by the throw, with the chain area already filled.
  if (!platform::find_program(program)) return false;
  p.close_all_files();
  p.chain.chain_indicator = 1;
  p.chain.handoff_values = handoff_values(h);
  throw framework::ProgramEnd{framework::ProgramEnd::Kind::Replace, program};
}

}  // namespace generator
