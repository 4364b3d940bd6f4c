// The report-program entries of a program definition ".PD" (a keyed file
// whose entries live wholly in their keys, record number 1): the program
// databases "B", the key paths "G", the report format "I", the loops "J",
// the statement lines "J1", the sub-totals "K", the ranges "L" and their
// help "L1", with the rules by which VOLTRA3 loads and saves each group.
// Every request goes through the keyed-file request routine on the channel
// of the program definition; a failure other than not found goes to the
// keyed-file error display (which ends in the stage's failure exit).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "framework/program.h"

namespace progdef {

constexpr int kProgramChannel = 1;  // the program definition
constexpr int kSystemChannel = 2;   // its system definition
constexpr int kMinimumKeyLength = 95;
constexpr int kMaxDatabases = 30;
constexpr int kKeyPaths = 14;
constexpr int kStatementLines = 100;
constexpr int kStatementWidth = 90;
constexpr int kSubTotalPositions = 10;
constexpr int kRangePositions = 5;

// The program type of a report program (the header's type byte).
constexpr int kTypeReport = 4;

// Kinds of database in the system definition's database entries.
constexpr int kKindKeyed = 1, kKindExtension = 2, kKindRelative = 3, kKindSequential = 5;

// The program databases by number (1-30; [1] is the primary database); an
// empty name is no database.
using ProgramDatabases = std::array<std::string, kMaxDatabases + 1>;
// Key path descriptions of the primary database by path number 1-14; an
// empty slot has no key path entry.
using KeyPaths = std::array<std::string, kKeyPaths + 1>;

// The report format entry "I".
struct ReportFormat {
  std::string report;      // up to 8 typed, 10 stored
  std::string printer;     // up to 10
  int form_length = 0;     // 0-255
  int print_lines = 0;     // 0-255
  float width = 0;         // inches, stored as an MBF single
  std::string loaded_key;  // the key it was loaded from; empty when none
};

// The loop entry "J" of (report, loop).
struct LoopEntry {
  std::string database;  // up to 10
  int key_path = 0;      // 0-14, 0 = the default primary key
  std::string loaded_key;
};

// One statement block (1 before the loop starts, 2 before a loop record is
// printed) of a loop: lines 1-100 of up to 90 characters, each with the
// "J1" key it was loaded from (empty when none). Keys stay with positions.
struct StatementBlock {
  std::array<std::string, kStatementLines + 1> lines;
  std::array<std::string, kStatementLines + 1> loaded_keys;
};

// One position of the sub-totals of a sequence ("K").
struct SubTotal {
  std::string field;        // up to 10, or "REPORT"
  int element = 0;          // 0 = not an array
  std::string description;  // up to 45
  std::string loaded_key;
};
using SubTotals = std::array<SubTotal, kSubTotalPositions + 1>;  // [1..10]

// One position of the ranges of a sequence ("L" and its help "L1").
struct Range {
  std::string field;      // up to 10; "REC" is the record number
  int element = 0;        // 0 = not an array
  std::string operation;  // "RNG" "MAT" "MIN" "MAX" "QTN"
  std::string prompt;     // up to 37
  std::string help;       // up to 70
  std::string loaded_key, loaded_help_key;
};
using Ranges = std::array<Range, kRangePositions + 1>;  // [1..5]

// The Insert and Delete of the range and sub-total list editors. Values
// move; the loaded keys stay with their positions, so that a save deletes
// exactly what the group was loaded from. Moving whole structs would carry
// the keys along and leave entries behind or lose them. (Statement lines
// keep their keys in an array of their own.)
// Positions p to the last but one move down one place and p is emptied; the
// last one's values are lost.
void insert_position(Ranges& r, int position);
void insert_position(SubTotals& s, int position);
// Positions after p move up one place and the last is emptied.
void delete_position(Ranges& r, int position);
void delete_position(SubTotals& s, int position);
// Empties the values of one position, keeping its loaded keys.
void clear_values(Range& r);
void clear_values(SubTotal& s);

// The header entry "A" of a program definition as stored: the type byte at
// 2, the description at 13-37 and the system name at 39-48 (none checked).
struct ProgramHeader {
  int type = 0;
  std::string description, system;
};
ProgramHeader parse_program_header(std::string_view key);

// A database entry "B" of the system definition, read on kSystemChannel.
struct SystemDatabase {
  std::string name, description;  // description: 25
  int kind = 0;
};
// Looks the database `name` up in the system definition (key "B" + name
// padded to 10 + 28 NULs). False when the system has no such database.
bool find_system_database(framework::Program& p, const std::string& name, SystemDatabase& out);

// The file `channel` was opened by, as the engine holds it, or `otherwise`
// when the channel is not open: the file a corruption stop names.
std::string channel_file_name(framework::Program& p, int channel, const std::string& otherwise);

// Text as it may become a statement line: NUL and control bytes (below 32,
// and 127) removed, then cut to 90 characters. Every statement line that
// comes from a block file or the keyboard passes here before it is stored.
std::string clean_statement_text(std::string_view text);

// Loading. Each scan stops at the first key of another group or at not found;
// the entries of a group fill positions 1, 2, 3 ... in key order. A stored
// byte out of range (database number 1-30, key path digits "01"-"14", more
// than 100 lines in a statement block) is the corruption stop naming the
// program definition.
ProgramDatabases load_program_databases(framework::Program& p);
KeyPaths load_key_paths(framework::Program& p, const std::string& database);
ReportFormat load_report_format(framework::Program& p);
LoopEntry load_loop(framework::Program& p, const std::string& report, int loop);
StatementBlock load_statement_block(framework::Program& p, int loop, int block);
SubTotals load_sub_totals(framework::Program& p, int sequence);
Ranges load_ranges(framework::Program& p, int sequence);

// Saving. Each group is saved in one engine transaction, so a kill leaves
// the old group or the new one; every remembered key of the group is
// deleted before the current values are added. Afterwards the working copy
// holds what was stored, with the keys it was stored under: positions
// without a field name are closed up, and lines keep their places.
// The report format: the loaded key deleted, the new entry added only when
// a report is named.
void save_report_format(framework::Program& p, ReportFormat& f);
void save_loop(framework::Program& p, const std::string& report, int loop, LoopEntry& e);
// Only lines whose text differs from their loaded key are deleted and added:
// an unchanged block makes no request at all.
void save_statement_block(framework::Program& p, int loop, int block, StatementBlock& b);
// Positions without a field name are closed up: stored positions are 1, 2,
// 3 ... without gaps.
void save_sub_totals(framework::Program& p, int sequence, SubTotals& s);
void save_ranges(framework::Program& p, int sequence, Ranges& r);

// Entry codecs (keys as the engine stores them, before NUL padding).
std::string report_format_key(const ReportFormat& f);
std::string loop_key(const std::string& report, int loop, const LoopEntry& e);
std::string statement_key(int loop, int block, int line, const std::string& text);
std::string sub_total_key(int sequence, int position, const SubTotal& s);
std::string range_key(int sequence, int position, const Range& r);
std::string range_help_key(int sequence, int position, const std::string& help);

}  // namespace progdef
