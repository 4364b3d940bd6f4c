// The relative-file allocator. Every check is made before anything is
// written, so a failed allocation or release leaves the file as it was; the
// record is written before the header.
#include "framework/allocator.h"

#include "framework/basic_str.h"
#include "framework/program.h"
#include "framework/questions.h"
#include "framework/run_error.h"

namespace framework {

namespace {

// Hands out and takes back record numbers for a random-access file, with all bookkeeping kept in
// the file. Both allocate and release read record 1, decode it into an AllocationHeader, test it,
// and finish by encoding the changed counters over the same bytes. The free list works as a stack:
// release pushes a record by storing the old head in it, and allocate pops one by moving the head
// to that record's link. Nothing is cached between calls, so the header on file is the only shared
// state. File errors carry location 1110 for allocate and 1120 for release.
constexpr double kAllocateLocation = 1110, kReleaseLocation = 1120;
constexpr int kHeaderRecord = 1;
constexpr std::size_t kHeaderBytes = 8, kFlagOffset = 0, kLinkOffset = 2;

// Bytes are widened as unsigned so that values from 80 hexadecimal up do not spread their sign; FF
// FF then becomes -1, the end-of-list mark. A text too short gives 0, so an empty header decodes
// to a maximum of 0, which allocate reports as corruption.
int get16(const std::string& bytes, std::size_t at) {
  if (bytes.size() < at + 2) return 0;
  auto lo = static_cast<std::uint8_t>(bytes[at]), hi = static_cast<std::uint8_t>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Low byte first, the reverse of get16: 300 is stored as 2C 01 and -1 as FF FF.
void put16(std::string& bytes, std::size_t at, int value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2, '\0');
  auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
  bytes[at] = static_cast<char>(v & 0xff);
  bytes[at + 1] = static_cast<char>(v >> 8);
}

// An empty record counts as free, so allocate accepts it and release refuses it.
int flag_of(const std::string& record) {
  return record.empty() ? 0 : static_cast<std::uint8_t>(record[kFlagOffset]);
}

// A record number a header or a free link may hold: -1 or a record after
// the header, no higher than the highest allocated.
bool valid_link(int link, int highest) {
  // With highest 5, the links -1 and 2 to 5 pass, while 0, 1 and 6 fail. Record 1 must fail
  // because handing it out would let a caller overwrite the header.
  return link == kNoFreeRecord || (link > kHeaderRecord && link <= highest);
}

// basic_str supplies the blank before a positive number, so 7 gives "Record 7".
std::string record_text(int n) { return "Record" + basic_str(n); }

// Does not return, so the code after each check can rely on the check having passed.
[[noreturn]] void refuse(Program& p, const std::string& text) {
  show_message(p, text, "");
  fatal_stop(p);
}

[[noreturn]] void corruption(Program& p, const std::string& name) {
  refuse(p, "CORRUPTION of header record on file " + name);
}

std::string read_record(Program& p, int file_number, int record, double location) {
  std::string bytes;
  if (int error = p.files.get(file_number, record, bytes)) throw RuntimeError{error, location};
  return bytes;
}

void write_record(Program& p, int file_number, int record, const std::string& bytes, double location) {
  if (int error = p.files.put(file_number, record, bytes)) throw RuntimeError{error, location};
}

// Percentages are whole numbers; the comparisons are made exactly.
void check_fill_level(Program& p, const std::string& name, int count_before, int maximum) {
  // The count was taken before this allocation, so the new record is added here. With a maximum of
  // 200, record 191 brings the first warning (19100 > 19000) and record 199 the first FULL message
  // (19900 > 19800).
  const long used = static_cast<long>(count_before) + 1;
  if (used * 100 > 99L * maximum) {
    show_message(p, "File " + name + " is now FULL", "");
    ask_choice(p, "Press the return key to continue", "  ", false);
  } else if (used * 100 > 95L * maximum) {
    // Whole division drops the fraction: 191 of 200 shows as 95. allocate has already rejected a
    // maximum of 0 or less, so the divisor is positive.
    const long percent = used * 100 / maximum;
    show_message(p, "Warning - File " + name + " is" + basic_str(percent) + "% FULL", "", true);
  }
}

}  // namespace

AllocationHeader decode_header(const std::string& record) {
  return {get16(record, 0), get16(record, 2), get16(record, 4), get16(record, 6)};
}

void encode_header(const AllocationHeader& h, std::string& record) {
  if (record.size() < kHeaderBytes) record.resize(kHeaderBytes, '\0');
  put16(record, 0, h.free_head);
  put16(record, 2, h.highest);
  put16(record, 4, h.in_use);
  put16(record, 6, h.maximum);
}

int allocate(Program& p, int file_number, const std::string& name) {
  std::string header_bytes = read_record(p, file_number, kHeaderRecord, kAllocateLocation);
  AllocationHeader h = decode_header(header_bytes);
  if (h.maximum <= 0 || h.in_use < 0) corruption(p, name);

  int record;
  AllocationHeader next = h;
  if (h.free_head == kNoFreeRecord) {
    record = h.highest + 1;
    // A highest of 0 would hand out record 1, the header itself, so a usable header starts with
    // highest at 1 or more.
    if (record <= kHeaderRecord) corruption(p, name);
    // A record past the highest should never have been given out; an in-use flag there means the
    // header lags behind the file.
    if (flag_of(read_record(p, file_number, record, kAllocateLocation)) != kFree)
      refuse(p, record_text(record) + " ALREADY in USE on file " + name);
    next.highest = record;
  } else {
    record = h.free_head;
    if (!valid_link(record, h.highest)) corruption(p, name);
    std::string free_record = read_record(p, file_number, record, kAllocateLocation);
    // The link must be taken now, because the caller will overwrite the record with its own data.
    int link = get16(free_record, kLinkOffset);
    if (!valid_link(link, h.highest)) corruption(p, name);
    if (flag_of(free_record) != kFree) refuse(p, record_text(record) + " ALREADY in USE on file " + name);
    next.free_head = link;
  }
  next.in_use = h.in_use + 1;
  // Encoding into the bytes just read keeps whatever record 1 holds after its first 8 bytes.
  encode_header(next, header_bytes);
  write_record(p, file_number, kHeaderRecord, header_bytes, kAllocateLocation);
  // Runs after the header is written, so the wait for a key comes when the allocation is already
  // recorded.
  check_fill_level(p, name, h.in_use, h.maximum);
  return record;
}

void release(Program& p, int file_number, const std::string& name, int record) {
  std::string header_bytes = read_record(p, file_number, kHeaderRecord, kReleaseLocation);
  AllocationHeader h = decode_header(header_bytes);
  if (record <= kHeaderRecord)
    refuse(p, record_text(record) + " for deletion will cause header record corruption");
  if (h.in_use - 1 < 0) corruption(p, name);
  std::string bytes;
  // Records above the highest are not read; the next test refuses them by number.
  if (record <= h.highest) bytes = read_record(p, file_number, record, kReleaseLocation);
  // The flag test also stops a second release of the same record, which could link the list head
  // to itself.
  if (record > h.highest || flag_of(bytes) != kInUse)
    refuse(p, record_text(record) + " for deletion is NOT in USE on file " + name);
  if (!valid_link(h.free_head, h.highest)) corruption(p, name);

  bytes[kFlagOffset] = static_cast<char>(kFree);
  // With free head 7, releasing record 4 stores link 7 in record 4 and makes 4 the new head. The
  // other bytes of the record stay as they were.
  put16(bytes, kLinkOffset, h.free_head);
  write_record(p, file_number, record, bytes, kReleaseLocation);
  AllocationHeader next = h;
  next.free_head = record;
  next.in_use = h.in_use - 1;
  encode_header(next, header_bytes);
  write_record(p, file_number, kHeaderRecord, header_bytes, kReleaseLocation);
}

}  // namespace framework
