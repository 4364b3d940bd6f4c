// The entry stage of program definition, the one program started under the
// names VOLTRA, VOLTRA1 and VOLTRA2: the "PROGRAM DEFINITION" screen where a
// program is named, described, typed and tied to a system, its databases
// and (for a keyed primary database) its key paths; the program definition
// {dir}PROGRAM.PD it creates or updates with the header "A", the program
// databases "B", the key paths "G" and the database list "C"; and the
// stage codes it receives back from VOLTRA3.
#pragma once

#include <array>
#include <string>

#include "framework/program.h"
#include "progdef/program_definition.h"

namespace progdef {

// A program definition holds at most ten databases: the "C" record has room
// for ten names.
constexpr int kEntryDatabases = 10;
// Program definitions the entry stage creates have keys of 110 bytes; an
// existing one must have at least 101, the length of the "C" record.
constexpr int kEntryKeyLength = 110;
constexpr int kEntryMinimumKeyLength = 101;
// The stage a report program goes on to.
constexpr const char* kReportStage = "VOLTRA3";

// The values of the entry screen.
struct ProgramEntry {
  std::string name;         // 1-8 of A-Z and 0-9
  std::string description;  // up to 25
  int type = 0;             // 1-6; 0 = not given yet
  std::string system, system_description;
  // The program's databases in order ([1] the primary database); the first
  // empty name ends the list.
  std::array<std::string, kEntryDatabases + 1> databases;
  int primary_kind = 0;  // the primary database's kind in the system
  KeyPaths key_paths;    // of a primary database of kind 1
};

// The entries as they are stored (before the engine's NUL padding).
// "A": type byte, program name (10), description (25), a NUL, system (10).
std::string program_header_key(const ProgramEntry& e);
// "B": database number, a NUL, name (10), then the three attributes: "R"
// (read) for inquiry and report programs, "U" (update) for the others, "N",
// "N".
std::string program_database_key(int number, const std::string& name, int type);
// "G": primary database (10), path number as two digits, description (60).
std::string key_path_key(const std::string& database, int path, const std::string& description);
// "C": the ten database names of 10 bytes each, NUL-padded (101 bytes).
std::string database_list_key(const ProgramEntry& e);

// Reads the program definition {dir}NAME.PD into `e` (name, header,
// databases, key paths; the system's description and the primary kind when
// the system can be read). False, with the refusal shown, when the file
// cannot be read as a program definition of keys of at least 101 bytes;
// `exists` says whether there was a file at all (false: nothing shown).
bool load_program_entry(framework::Program& p, const std::string& name, ProgramEntry& e, bool& exists);
// Creates {dir}NAME.PD (key length 110, unique keys) when there is none, or
// opens it, on channel 1, and replaces its header, program databases, key
// paths and database list by those of `e` in one engine group, so that a
// kill leaves the old entries or the new ones. Every other entry (report
// formats, loops, menus ...) stays. False, with the refusal shown, when the
// file cannot be created or read; an engine failure during the group goes
// to the keyed-file error display.
bool save_program_entry(framework::Program& p, const ProgramEntry& e);

// The entry stage's body. Started by the family without stage values it
// shows the entry screen afresh; with stage code 6 (VOLTRA3 completed the
// definition) it goes to the main menu with a timed message; with 11
// (VOLTRA3 went back) it shows the entry screen again with the program's
// values; with 0 (after a failure) or any other code, afresh. A report
// program goes on to VOLTRA3 with stage code 4 and channels 1 and 2 open;
// every other type is stored and the screen says that its stages are
// outside this system.
void run_entry_stage(framework::Program& p);
// Where the entry stage's exit path goes: the main menu, which first says
// so when VOLTRA3 could not be started.
void entry_stage_after_exit(framework::Program& p);

}  // namespace progdef
