// The statement editor of a report loop: the validation of a statement line,
// the window of eight lines over a block of 100 with its moves, Insert and
// Delete, the block files ".$$$" that blocks of lines are copied to and read
// from, and the editor screen that puts them together. The loop screen
// around it is report_loops.cpp; the entries it loads and saves are
// program_definition.h.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/program.h"
#include "progdef/program_definition.h"

namespace progdef {

// ---- statement validation ----------------------------------------------------

// What the system definition says of a field name.
struct FieldKind {
  bool found = false;
  bool array = false;
};
using FieldLookup = std::function<FieldKind(const std::string& name)>;

// Checks one statement (a line with the lines ending in ";" before it put in
// front): `marker` delimits field references, `item1` is the first key
// definition, whose "S(" form (like "SUM(") lets an array stand without an
// element. Quoted text and everything after "&&" are not examined. Returns
// the message of the first failure, or "" when the statement passes.
// `has_system` false: any field reference fails, as no system can be asked.
std::string validate_statement(std::string_view text, char marker, std::string_view item1,
                               const FieldLookup& lookup, bool has_system = true);
// The field look-up on the system definition open on kSystemChannel.
FieldLookup system_field_lookup(framework::Program& p);
// The text validated for `line` when it holds `text`: every line directly
// above it that ends in ";" in front of it, joined without separators.
std::string joined_statement(const StatementBlock& b, int line, const std::string& text);

// ---- the window --------------------------------------------------------------

constexpr int kWindowRows = 8;
constexpr int kLastWindowTop = kStatementLines - kWindowRows + 1;  // 93

// Where the window stands over the block, and the marked block.
struct StatementWindow {
  int top = 1;  // first line shown, 1-93
  int row = 1;  // cursor row in the window, 1-8
  bool marked = false;
  int mark_start = 0;  // while marked, the block runs from here to the current line
  int line() const { return top + row - 1; }
  // The lines of the marked block, top to bottom (nothing when not marked).
  int block_first() const;
  int block_last() const;
};

// The moves of the list keys. Each keeps the top within 1-93 and the cursor
// row within 1-8.
void window_up(StatementWindow& w);
void window_down(StatementWindow& w);  // not past line 100
void window_home(StatementWindow& w);  // the marking is dropped
void window_end(const StatementBlock& b, StatementWindow& w);
void window_page_up(StatementWindow& w);
void window_page_down(StatementWindow& w);
// Insert: the lines from the current one move down by one and the current
// line becomes empty. False (nothing changes) on line 100 or when line 100
// holds a statement, which would be lost. The loaded keys stay with their
// positions.
bool insert_line(StatementBlock& b, int line);
// Delete: the line is removed, the lines below move up, line 100 empties.
void delete_line(StatementBlock& b, int line);

// ---- block files ------------------------------------------------------------------

// A block file name: 1 to 8 of A-Z and 0-9, and not "BMF" (the batch
// progress file of the generator has that name).
bool valid_block_name(std::string_view name);
// Writes definition directory + name + ".$$$" anew with every non-empty line
// from `first` to `last`. False on any file error (the old file is kept).
bool write_block_file(framework::Program& p, const std::string& name, const StatementBlock& b, int first,
                      int last);
// Reads the block file into the lines from `at` on, skipping empty lines,
// while empty lines remain at the end of the block; the lines that stood from
// `at` on follow the lines read. Each line read loses NUL and control bytes
// and is cut to 90. False, with the block unchanged, when the file cannot
// be read.
bool read_block_file(framework::Program& p, const std::string& name, StatementBlock& b, int at);
// The same on the bytes of a block file.
void insert_block_text(StatementBlock& b, int at, std::string_view bytes);

// ---- the editor screen -------------------------------------------------------------

enum class BlockExit { Forward, Back };

// One statement block of a loop on rows 13 to 25: loaded, edited, and saved
// when left with Return (Forward); Esc leaves without saving (Back).
// `has_system`: whether field references can be looked up.
BlockExit edit_statement_block(framework::Program& p, int loop, int block, bool has_system = true);

}  // namespace progdef
