// The report-program entries of a program definition: their key layouts,
// the scans that load each group and the saves that store it again. Every
// request goes to channel 1 with record number 1; a scan takes entries while
// they belong to its group and stops at the first that does not. A save
// deletes the keys the group was loaded from and adds the current values,
// inside one engine group, so that a kill leaves the old group or the new.
#include "progdef/program_definition.h"

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "framework/frame.h"
#include "platform/keyed_engine.h"
#include "progdef/entry_group.h"

namespace progdef {

namespace {

using definitions::bytes::get16;
using definitions::bytes::get8;
using definitions::bytes::get_mbf;
using definitions::bytes::get_text;
using definitions::bytes::padded;
using definitions::bytes::put16;
using definitions::bytes::put_mbf;
using framework::Program;

// Names of databases, reports, printers, fields and systems all take 10 bytes in a key, so the
// fields after a name stay at fixed offsets.
constexpr std::size_t kNameWidth = 10;
constexpr int kRecord = 1;  // every entry lives in its key; the record means nothing

// Offsets (from 0) inside the keys.
namespace at {
constexpr std::size_t kHeaderType = 1, kHeaderDescription = 12, kHeaderSystem = 38;  // "A"
// The byte at offset 2, between the number and the name, is not read by the loader.
constexpr std::size_t kDatabaseNumber = 1, kDatabaseName = 3;                        // "B"
constexpr std::size_t kPathDigits = 11, kPathDescription = 13;  // "G", after the database name at 1
constexpr std::size_t kFormatReport = 1, kFormatPrinter = 11, kFormLength = 21, kPrintLines = 22,
                      kPrintWidth = 23;                                                       // "I"
constexpr std::size_t kLoopReport = 1, kLoopNumber = 11, kLoopDatabase = 12, kLoopPath = 22;  // "J"
// The text runs from offset 5 to 94, so a full line of 90 characters makes a key of 95 bytes,
// which is kMinimumKeyLength.
constexpr std::size_t kLineLoop = 2, kLineBlock = 3, kLineNumber = 4, kLineText = 5;          // "J1"
constexpr std::size_t kTotalSequence = 1, kTotalPosition = 2, kTotalField = 3, kTotalDescription = 13,
                      kTotalElement = 58;  // "K"
// The fields follow each other without gaps: field 3-12, prompt 13-49, operation 50-52 and the
// 16-bit element 53-54, which gives kRangeLength = 55. A change to one width moves every later
// offset and makes stored entries unreadable.
constexpr std::size_t kRangeSequence = 1, kRangePosition = 2, kRangeField = 3, kRangePrompt = 13,
                      kRangeOperation = 50, kRangeElement = 53;             // "L"
constexpr std::size_t kHelpSequence = 2, kHelpPosition = 3, kHelpText = 4;  // "L1"
constexpr std::size_t kSystemDescription = 11, kSystemKind = 36;            // ".SY" "B"
}  // namespace at

constexpr std::size_t kProgramDescriptionWidth = 25, kPathDescriptionWidth = 60;
constexpr std::size_t kSubTotalDescriptionWidth = 45, kPromptWidth = 37, kOperationWidth = 3, kHelpWidth = 70,
                      kSystemDescriptionWidth = 25;
constexpr std::size_t kFormatLength = 27, kLoopLength = 23, kSubTotalLength = 60, kRangeLength = 55,
                      kHelpLength = 74;
constexpr std::size_t kSystemDatabaseSearch = 28;  // NULs after the name

// Builds one key byte from the low eight bits of `value`. Unlike text digits, a sequence of 3
// becomes the single byte 3, and 0 becomes a NUL that still counts in the length.
std::string byte(int value) { return std::string(1, static_cast<char>(value)); }

// The bytes of `key` from `at`, NUL-padded or cut to `width`.
std::string key_part(const std::string& key, std::size_t at, std::size_t width) {
  // The size test is needed because substr throws when it starts beyond the end; a key too short
  // to reach `at` gives `width` NULs instead.
  return padded(at < key.size() ? std::string_view(key).substr(at) : std::string_view(), width);
}

// The default empty key serves "SN", which goes on from the position the last request left and
// needs no key of its own.
int request(Program& p, const char* op, const std::string& key = {}) {
  return definitions::keyed_request(p, op, kProgramChannel, key, kRecord);
}

// The first key not below `from`: false at not found; an engine failure goes
// to the keyed-file error display.
bool scan_from(Program& p, const std::string& from) {
  return !definitions::request_failed(p, request(p, "SG", from));
}

// Steps from wherever the engine stands, so a request made for something else in the middle of a
// scan must be followed by a scan_from back onto the current key.
bool scan_next(Program& p) { return !definitions::request_failed(p, request(p, "SN")); }

// The key p.keyed holds after a successful scan starts with `prefix`.
bool starts_with(const Program& p, std::string_view prefix) {
  // A key shorter than the prefix compares unequal rather than failing, since substr on a view
  // cuts the length to what is there.
  return std::string_view(p.keyed.key).substr(0, prefix.size()) == prefix;
}

// Does not return, so a caller may use a checked number as an array index straight after the test
// that calls this.
[[noreturn]] void damaged(Program& p) {
  definitions::corruption_stop(p, channel_file_name(p, kProgramChannel, "PROGRAM DEFINITION"));
}

// A stored name that would become part of a file name must be a name of the
// family (or empty).
std::string stored_name(Program& p, std::string name) {
  // An empty name passes without the check because it means that nothing is named.
  if (!name.empty() && !definitions::valid_name(name)) damaged(p);
  return name;
}

}  // namespace

std::string clean_statement_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Control characters go before the cut, so they use up none of the 90 places: 95 characters of
  // which 5 are control characters keep all 90 others. Cleaning a text twice changes nothing,
  // which lets save_statement_block and statement_key both call this.
  for (char c : text)
    if (!framework::is_control_char(c)) out += c;
  if (out.size() > static_cast<std::size_t>(kStatementWidth)) out.resize(kStatementWidth);
  return out;
}

// ---- moving values ---------------------------------------------------------

namespace {

// Copies the values and leaves both loaded keys of `to` alone. A value field added to Range must
// be copied here too, or insert, delete and clear will lose or keep it wrongly.
void move_values(Range& to, const Range& from) {
  to.field = from.field;
  to.element = from.element;
  to.operation = from.operation;
  to.prompt = from.prompt;
  to.help = from.help;
}

void move_values(SubTotal& to, const SubTotal& from) {
  to.field = from.field;
  to.element = from.element;
  to.description = from.description;
}

// Serves both list types, whose slots count from 1 with slot 0 unused. A position outside 1 to
// `last` changes nothing.
template <typename List>
void insert_values(List& list, int position, int last) {
  if (position < 1 || position > last) return;
  // Runs from the end downwards so that each value is read before it is overwritten. With position
  // 2 and last 5, the moves are 4 to 5, 3 to 4 and 2 to 3, then 2 is emptied.
  for (int i = last; i > position; --i) move_values(list[i], list[i - 1]);
  clear_values(list[position]);
}

template <typename List>
void delete_values(List& list, int position, int last) {
  if (position < 1 || position > last) return;
  // Runs upwards for the same reason as the insert runs downwards: position 2 of 5 takes 3, then 3
  // takes 4 and 4 takes 5. Deleting the last position skips the loop and just empties it.
  for (int i = position; i < last; ++i) move_values(list[i], list[i + 1]);
  clear_values(list[last]);
}

}  // namespace

// Going through move_values with a default Range, rather than assigning one, is what keeps the
// loaded keys in place.
void clear_values(Range& r) { move_values(r, Range{}); }
void clear_values(SubTotal& s) { move_values(s, SubTotal{}); }
void insert_position(Ranges& r, int position) { insert_values(r, position, kRangePositions); }
void insert_position(SubTotals& s, int position) { insert_values(s, position, kSubTotalPositions); }
void delete_position(Ranges& r, int position) { delete_values(r, position, kRangePositions); }
void delete_position(SubTotals& s, int position) { delete_values(s, position, kSubTotalPositions); }

// ---- codecs --------------------------------------------------------------

std::string report_format_key(const ReportFormat& f) {
  // The key starts at its full length in NULs and each replace puts in exactly as many bytes as it
  // takes out, so the later offsets hold. The lengths are stored as single bytes, which fits their
  // range of 0-255.
  std::string k(kFormatLength, '\0');
  k[0] = 'I';
  k.replace(at::kFormatReport, kNameWidth, padded(f.report, kNameWidth));
  k.replace(at::kFormatPrinter, kNameWidth, padded(f.printer, kNameWidth));
  k[at::kFormLength] = static_cast<char>(f.form_length);
  k[at::kPrintLines] = static_cast<char>(f.print_lines);
  put_mbf(k, at::kPrintWidth, f.width);
  return k;
}

// Report and loop number come before the database and path, so load_loop can find the entry by its
// first 12 bytes without knowing the rest.
std::string loop_key(const std::string& report, int loop, const LoopEntry& e) {
  std::string k(kLoopLength, '\0');
  k[0] = 'J';
  k.replace(at::kLoopReport, kNameWidth, padded(report, kNameWidth));
  k[at::kLoopNumber] = static_cast<char>(loop);
  k.replace(at::kLoopDatabase, kNameWidth, padded(e.database, kNameWidth));
  k[at::kLoopPath] = static_cast<char>(e.key_path);
  return k;
}

std::string statement_key(int loop, int block, int line, const std::string& text) {
  // "J1" and three NULs make the five bytes before the text; loop, block and line then replace the
  // NULs. The text is added without padding, so a 12-character line gives a 17-byte key. The line
  // number stands before the text, which puts the lines of a block in line order.
  std::string k = "J1" + std::string(at::kLineText - 2, '\0');
  k[at::kLineLoop] = static_cast<char>(loop);
  k[at::kLineBlock] = static_cast<char>(block);
  k[at::kLineNumber] = static_cast<char>(line);
  return k + clean_statement_text(text);
}

// Sequence and position lead the key, so a scan of one sequence meets its sub-totals in position
// order. The 16-bit element at 58-59 ends the key of 60 bytes.
std::string sub_total_key(int sequence, int position, const SubTotal& s) {
  std::string k(kSubTotalLength, '\0');
  k[0] = 'K';
  k[at::kTotalSequence] = static_cast<char>(sequence);
  k[at::kTotalPosition] = static_cast<char>(position);
  k.replace(at::kTotalField, kNameWidth, padded(s.field, kNameWidth));
  k.replace(at::kTotalDescription, kSubTotalDescriptionWidth,
            padded(s.description, kSubTotalDescriptionWidth));
  put16(k, at::kTotalElement, s.element);
  return k;
}

// The help is not part of this key; it has an entry of its own, built by range_help_key and tied
// to this one by sequence and position.
std::string range_key(int sequence, int position, const Range& r) {
  std::string k(kRangeLength, '\0');
  k[0] = 'L';
  k[at::kRangeSequence] = static_cast<char>(sequence);
  k[at::kRangePosition] = static_cast<char>(position);
  k.replace(at::kRangeField, kNameWidth, padded(r.field, kNameWidth));
  k.replace(at::kRangePrompt, kPromptWidth, padded(r.prompt, kPromptWidth));
  k.replace(at::kRangeOperation, kOperationWidth, padded(r.operation, kOperationWidth));
  put16(k, at::kRangeElement, r.element);
  return k;
}

// The second byte is the character "1" (value 49). Sequences run from 1 to 14, so a range key,
// which has its sequence there, cannot be taken for a help key.
std::string range_help_key(int sequence, int position, const std::string& help) {
  std::string k(kHelpLength, '\0');
  k[0] = 'L';
  k[1] = '1';
  k[at::kHelpSequence] = static_cast<char>(sequence);
  k[at::kHelpPosition] = static_cast<char>(position);
  k.replace(at::kHelpText, kHelpWidth, padded(help, kHelpWidth));
  return k;
}

std::string channel_file_name(Program& p, int channel, const std::string& otherwise) {
  for (const platform::OpenChannel& c : p.machine.engine.open_channels())
    if (c.channel == channel) return c.filename;
  return otherwise;
}

// Reads type at 1, description at 12-36 and system at 38-47; the bytes between them are not looked
// at.
ProgramHeader parse_program_header(std::string_view key) {
  ProgramHeader h;
  h.type = get8(key, at::kHeaderType);
  h.description = get_text(key, at::kHeaderDescription, kProgramDescriptionWidth);
  h.system = get_text(key, at::kHeaderSystem, kNameWidth);
  return h;
}

// ---- the system definition ----------------------------------------------

bool find_system_database(Program& p, const std::string& name, SystemDatabase& out) {
  // The padding is part of the comparison: a search for "CUST" looks for "CUST" and six NULs, so
  // an entry for "CUSTOMER" does not match it.
  const std::string wanted = "B" + padded(name, kNameWidth);
  const int result = definitions::keyed_request(p, "SG", kSystemChannel,
                                                wanted + std::string(kSystemDatabaseSearch, '\0'), kRecord);
  // The search gives the first key not below the one asked for, which may belong to another
  // database, so success alone proves nothing and the name is compared too. On false `out` is left
  // as it was.
  if (definitions::request_failed(p, result) || !starts_with(p, wanted)) return false;
  out.name = name;
  out.description = get_text(p.keyed.key, at::kSystemDescription, kSystemDescriptionWidth);
  out.kind = get8(p.keyed.key, at::kSystemKind);
  return true;
}

// ---- loading ---------------------------------------------------------------

ProgramDatabases load_program_databases(Program& p) {
  ProgramDatabases databases;
  for (bool found = scan_from(p, "B"); found && starts_with(p, "B"); found = scan_next(p)) {
    // The slot is the number stored in the key, not a count, so gaps survive: with entries 1 and
    // 3, slot 2 stays empty. The range test must come before the number is used as an index.
    const int number = get8(p.keyed.key, at::kDatabaseNumber);
    if (number < 1 || number > kMaxDatabases) damaged(p);
    databases[number] = get_text(p.keyed.key, at::kDatabaseName, kNameWidth);
  }
  return databases;
}

// The path number is held as two text digits, not as a byte, so "14" is read as 1 * 10 + 4 = 14.
// The scan starts at "01", which passes over an entry with "00", while "15" is the corruption
// stop.
KeyPaths load_key_paths(Program& p, const std::string& database) {
  KeyPaths paths;
  const std::string group = "G" + padded(database, kNameWidth);
  for (bool found = scan_from(p, group + "01"); found && starts_with(p, group); found = scan_next(p)) {
    const char tens = p.keyed.key[at::kPathDigits], units = p.keyed.key[at::kPathDigits + 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9') damaged(p);
    const int path = (tens - '0') * 10 + (units - '0');
    if (path < 1 || path > kKeyPaths) damaged(p);
    paths[path] = get_text(p.keyed.key, at::kPathDescription, kPathDescriptionWidth);
  }
  return paths;
}

ReportFormat load_report_format(Program& p) {
  ReportFormat f;
  // One format is taken, the first "I" entry. With none, the defaults go back with an empty
  // loaded_key, and a later save then deletes nothing.
  if (!scan_from(p, "I") || !starts_with(p, "I")) return f;
  const std::string& k = p.keyed.key;
  f.report = stored_name(p, get_text(k, at::kFormatReport, kNameWidth));
  f.printer = get_text(k, at::kFormatPrinter, kNameWidth);
  f.form_length = get8(k, at::kFormLength);
  f.print_lines = get8(k, at::kPrintLines);
  f.width = get_mbf(k, at::kPrintWidth);
  // The whole key is kept as the engine returned it, because the save must name that exact key to
  // delete the entry.
  f.loaded_key = k;
  return f;
}

// The prefix holds report and loop, so the key found tells which database and path the loop uses.
// Without an entry the result has no database, path 0 and no loaded key.
LoopEntry load_loop(Program& p, const std::string& report, int loop) {
  LoopEntry e;
  const std::string group = "J" + padded(report, kNameWidth) + byte(loop);
  if (!scan_from(p, group) || !starts_with(p, group)) return e;
  const std::string& k = p.keyed.key;
  e.database = get_text(k, at::kLoopDatabase, kNameWidth);
  e.key_path = get8(k, at::kLoopPath);
  e.loaded_key = k;
  return e;
}

StatementBlock load_statement_block(Program& p, int loop, int block) {
  StatementBlock b;
  const std::string group = "J1" + byte(loop) + byte(block);
  int line = 0;
  for (bool found = scan_from(p, group); found && starts_with(p, group); found = scan_next(p)) {
    if (++line > kStatementLines) damaged(p);
    b.lines[line] = get_text(p.keyed.key, at::kLineText, kStatementWidth);
    b.loaded_keys[line] = p.keyed.key;
  }
  return b;
}

SubTotals load_sub_totals(Program& p, int sequence) {
  SubTotals totals;
  const std::string group = "K" + byte(sequence);
  int position = 0;
  // Ten entries end the scan without an error, unlike a statement block, where one line too many
  // is the corruption stop.
  for (bool found = scan_from(p, group); found && starts_with(p, group) && position < kSubTotalPositions;
       found = scan_next(p)) {
    SubTotal& s = totals[++position];
    const std::string& k = p.keyed.key;
    s.field = get_text(k, at::kTotalField, kNameWidth);
    s.description = get_text(k, at::kTotalDescription, kSubTotalDescriptionWidth);
    s.element = get16(k, at::kTotalElement);
    s.loaded_key = k;
  }
  return totals;
}

Ranges load_ranges(Program& p, int sequence) {
  Ranges ranges;
  const std::string group = "L" + byte(sequence);
  int position = 0;
  for (bool found = scan_from(p, group); found && starts_with(p, group) && position < kRangePositions;
       found = scan_next(p)) {
    Range& r = ranges[++position];
    // A copy, not a reference as in load_sub_totals: the help request below replaces p.keyed.key,
    // and this key is still needed for the remaining fields and for the way back.
    const std::string key = p.keyed.key;
    r.field = get_text(key, at::kRangeField, kNameWidth);
    r.prompt = get_text(key, at::kRangePrompt, kPromptWidth);
    r.operation = get_text(key, at::kRangeOperation, kOperationWidth);
    r.element = get16(key, at::kRangeElement);
    r.loaded_key = key;
    // The help entry of the same sequence and position, then back onto this
    // entry so that the next step of the scan follows it.
    const std::string help = "L1" + byte(sequence) + byte(get8(key, at::kRangePosition));
    // The help is looked up by the position stored in the range key, not by the slot being filled.
    // An entry stored as position 3 but loaded into slot 1 still gets the help of position 3.
    if (scan_from(p, help) && starts_with(p, help)) {
      r.help = get_text(p.keyed.key, at::kHelpText, kHelpWidth);
      r.loaded_help_key = p.keyed.key;
    }
    // Without this the next step would start from the help entry, or from whatever followed when
    // there was none, and the ranges after the first would be missed.
    if (!scan_from(p, key)) break;
  }
  return ranges;
}

// ---- saving ----------------------------------------------------------------

void save_report_format(Program& p, ReportFormat& f) {
  EntryGroup group(p);
  // The removal comes before the add because an unchanged format yields the same key again; in the
  // other order the entry just stored would be the one deleted.
  if (!f.loaded_key.empty()) group.remove(f.loaded_key);
  std::string stored;
  // Clearing the report name is how a format is deleted: the old key goes, nothing is added, and
  // loaded_key ends up empty.
  if (!f.report.empty()) {
    stored = report_format_key(f);
    group.add(stored);
  }
  group.commit();
  f.loaded_key = stored;
}

// Stores an entry even when no database is named, unlike the report format, which is dropped
// without a report name.
void save_loop(Program& p, const std::string& report, int loop, LoopEntry& e) {
  EntryGroup group(p);
  if (!e.loaded_key.empty()) group.remove(e.loaded_key);
  const std::string stored = loop_key(report, loop, e);
  group.add(stored);
  group.commit();
  e.loaded_key = stored;
}

void save_statement_block(Program& p, int loop, int block, StatementBlock& b) {
  // A line is unchanged when its loaded entry holds its text (NUL-padded to
  // 90) at positions 6-95 under its own line number; only changed lines are
  // deleted and added again.
  std::array<bool, kStatementLines + 1> changed{};
  for (int line = 1; line <= kStatementLines; ++line) {
    const std::string& key = b.loaded_keys[line];
    const std::string text = clean_statement_text(b.lines[line]);
    if (key.empty()) {
      // A place with neither key nor text is unchanged, so the unused places of the 100 cost
      // nothing.
      changed[line] = !text.empty();
    } else {
      // Both sides are brought to 90 bytes, so NULs at the end of a stored key do not count as a
      // difference. The line number is compared as well, because loading may have moved a line to
      // a lower place.
      changed[line] = key_part(key, at::kLineText, kStatementWidth) != padded(text, kStatementWidth) ||
                      get8(key, at::kLineNumber) != line;
    }
  }
  EntryGroup group(p);
  for (int line = 1; line <= kStatementLines; ++line)
    if (changed[line] && !b.loaded_keys[line].empty()) group.remove_quietly(b.loaded_keys[line]);
  for (int line = 1; line <= kStatementLines; ++line) {
    if (!changed[line]) continue;
    // The working copy takes the cleaned text, so it matches what its new key holds and the next
    // save finds the line unchanged.
    b.lines[line] = clean_statement_text(b.lines[line]);
    // Cleared before the test for empty text: a line that was emptied must not go on remembering a
    // key that has just been deleted.
    b.loaded_keys[line].clear();
    if (b.lines[line].empty()) continue;
    b.loaded_keys[line] = statement_key(loop, block, line, b.lines[line]);
    group.add(b.loaded_keys[line]);
  }
  group.commit();
}

void save_sub_totals(Program& p, int sequence, SubTotals& s) {
  EntryGroup group(p);
  // Every loaded key is removed, also that of a position whose field is now empty, before the
  // second loop adds the first new one.
  for (int position = 1; position <= kSubTotalPositions; ++position)
    if (!s[position].loaded_key.empty()) group.remove(s[position].loaded_key);
  SubTotals stored;
  int counter = 0;
  for (int position = 1; position <= kSubTotalPositions; ++position) {
    if (s[position].field.empty()) continue;
    // `counter` moves on for filled positions alone, so fields at 1, 3 and 4 are stored as 1, 2
    // and 3. The copy brings the old loaded key with it, and the line after replaces that with the
    // new one.
    SubTotal& t = stored[++counter];
    t = s[position];
    t.loaded_key = sub_total_key(sequence, counter, t);
    group.add(t.loaded_key);
  }
  group.commit();
  // The caller's list is replaced after the commit, so its positions and keys then agree with the
  // file and a second save deletes the right entries.
  s = stored;
}

void save_ranges(Program& p, int sequence, Ranges& r) {
  EntryGroup group(p);
  for (int position = 1; position <= kRangePositions; ++position) {
    if (!r[position].loaded_key.empty()) group.remove(r[position].loaded_key);
    // Range and help are separate entries, so each remembered key needs its own removal; otherwise
    // a help would outlive its range.
    if (!r[position].loaded_help_key.empty()) group.remove(r[position].loaded_help_key);
  }
  Ranges stored;
  int counter = 0;
  for (int position = 1; position <= kRangePositions; ++position) {
    if (r[position].field.empty()) continue;
    Range& s = stored[++counter];
    s = r[position];
    s.loaded_key = range_key(sequence, counter, s);
    group.add(s.loaded_key);
    // The struct copy carried over the old help key, which has been removed above. It must go even
    // when the help is now empty, or the next save would try to delete it again.
    s.loaded_help_key.clear();
    if (!s.help.empty()) {
      s.loaded_help_key = range_help_key(sequence, counter, s.help);
      group.add(s.loaded_help_key);
    }
  }
  group.commit();
  r = stored;
}

}  // namespace progdef
