// The byte layout of the report definition file ".RD" (records of 72 bytes:
// the allocation header, the report record 2, the placement table in records
// 3-14 and the field records from 15 on) and the codec of its records. The
// readers are in report_read.h; writing is the painter's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "definitions/report.h"

namespace definitions {

constexpr int kHeaderRecord = 1, kReportRecord = 2;
constexpr int kReservedRecords = 13;  // records 2-14 count as in use from the start
constexpr int kEntriesPerRecord = 25;
constexpr int kPlacementBlocks = 4;

// Report record offsets.
namespace report_record {
constexpr std::size_t kDescription = 1, kSystemName = 26, kSystemDescription = 36, kLastLine = 61,
                      kWidth = 63, kSequence = 65, kFieldCount = 67;
constexpr std::size_t kDescriptionWidth = 25, kSystemNameWidth = 10;
}  // namespace report_record

// Field record offsets.
namespace field {
constexpr std::size_t kFlag = 0, kName = 1, kDescription = 11, kType = 36, kWidth = 38, kDecimals = 39,
                      kArray = 40, kElement = 41, kRightJustify = 42, kFill = 43, kSuffix = 44, kFile = 45,
                      kLayoutWidth = 55, kIndexName = 56, kSequence = 66, kTotal = 68, kTotalElement = 69;
constexpr std::size_t kNameWidth = 10, kDescriptionWidth = 25, kFileWidth = 10, kIndexWidth = 10;
constexpr int kMaxTotalElement = 40, kMaxElement = 255;
}  // namespace field

// A record of 72 NUL bytes.
inline std::string blank_record() { return std::string(kRecordLength, '\0'); }

// The record of placement column `column` (1 line, 2 column, 3 record) and
// block `block` (1-4, 25 entries each).
constexpr int placement_record(int column, int block) { return 4 * column + block - 2; }

// Field records: text cut at the first NUL; a NUL fill reads as a blank.
FieldRecord decode_field(std::string_view record);
std::string encode_field(const FieldRecord& f);
// The values of a field record that painting and printing rely on: a known
// type and suffix, widths that fit a line, decimals that fit the width,
// Y/N flags, a total element of 0-40.
bool field_valid(const FieldRecord& f);

// Report record 2 from `r` (the name is not stored), and the placement
// record of `column` and `block`.
std::string encode_report_record(const Report& r);
std::string encode_placement_record(const Report& r, int column, int block);

}  // namespace definitions
