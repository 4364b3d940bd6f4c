// The relative-file allocator: records of a fixed-length file handed out and
// taken back through a free list kept in the file itself. Record 1 is the
// allocation header; every other record starts with its in-use flag byte and,
// while free, holds the number of the next free record at offsets 2-3.
// The allocator never sets the in-use flag of a new record: its caller
// writes the record with flag 1.
#pragma once

#include <cstdint>
#include <string>

namespace framework {

struct Program;

// Record 1 of a file that uses the allocator: four 16-bit little-endian
// integers.
struct AllocationHeader {
  int free_head = -1;  // first free record, -1 = none
  int highest = 0;     // highest record number allocated so far
  int in_use = 0;      // records counted as in use
  int maximum = 0;     // maximum number of records
};

constexpr int kNoFreeRecord = -1;
constexpr int kInUse = 1, kFree = 0;

// Reads and writes the header in a record's bytes (the rest is kept).
AllocationHeader decode_header(const std::string& record);
void encode_header(const AllocationHeader& header, std::string& record);

// Allocates a record of the random-access file open on `file_number` and
// returns its number: the head of the free list, or the record after the
// highest when the list is empty. Then checks the fill level: above 99 per
// cent "File <name> is now FULL" and a wait for Return, above 95 per cent a
// timed warning; allocation is never refused for the fill level. A corrupt
// header or a record already in use shows its message on row 24 and ends in
// the fatal stop, the file unchanged. A file error raises RuntimeError.
int allocate(Program& p, int file_number, const std::string& display_name);

// Puts `record` back at the head of the free list. A record that is 1 or
// lower, above the highest, not in use, or a corrupt header shows its message
// and ends in the fatal stop, the file unchanged. A file error raises
// RuntimeError.
void release(Program& p, int file_number, const std::string& display_name, int record);

}  // namespace framework
