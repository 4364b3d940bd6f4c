// The painter's writes to a report definition file ".RD": a new file's
// allocation header, record 2 and the placement table at a save, the field
// records and their allocation, and the system field entries the painter
// adds. Reading is definitions/report_read.cpp.
#include "painter/report_files.h"

#include "definitions/keyed_channels.h"
#include "definitions/report_format.h"
#include "framework/allocator.h"
#include "framework/frame.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"

namespace painter {

namespace {

// Each location goes into the RuntimeError of its own group of writes, so the same error number
// still shows whether the new header, the definition save or a field record failed.
constexpr double kOpenLocation = 2110, kWriteLocation = 2130, kFieldWriteLocation = 2150;
// "C" and the field name: the part of a field entry that names the field.
constexpr std::size_t kFieldNameKeyLength = 11;

// Throws on the first nonzero result of the put, so a caller writing several records stops there
// with the earlier ones already written.
void put_record(framework::Program& p, int record, const std::string& b, double location) {
  if (int error = p.files.put(kReportDefinitionFile, record, b))
    throw framework::RuntimeError{error, location};
}

}  // namespace

void open_report_definition(framework::Program& p, const std::string& report) {
  // Asked before the open, which creates a missing file; asked afterwards, a new file would pass
  // for an old one and get no header.
  const bool existed = platform::file_exists(definition_file(p, report, ".RD"));
  definitions::open_report_definition_file(p, report);
  if (existed) return;
  framework::AllocationHeader h;
  h.free_head = framework::kNoFreeRecord;
  // 15 - 1 = 14, the last placement record, so the highest mark starts just below the field
  // records.
  h.highest = kFirstFieldRecord - 1;
  h.in_use = definitions::kReservedRecords;
  h.maximum = kMaxRecords;
  std::string b = definitions::blank_record();
  framework::encode_header(h, b);
  put_record(p, definitions::kHeaderRecord, b, kOpenLocation);
}

void write_report_definition(framework::Program& p, const Report& r) {
  put_record(p, definitions::kReportRecord, definitions::encode_report_record(r), kWriteLocation);
  // Three columns of four blocks fill the twelve records 3-14. Each is rewritten at every save, so
  // no old placement stays behind.
  for (int column = 1; column <= 3; ++column)
    for (int block = 1; block <= definitions::kPlacementBlocks; ++block)
      put_record(p, definitions::placement_record(column, block),
                 definitions::encode_placement_record(r, column, block), kWriteLocation);
}

void write_field_record(framework::Program& p, int record, const FieldRecord& f) {
  // Record 14 would overwrite the end of the placement table, and 1000 lies past the maximum in
  // the header.
  if (record < kFirstFieldRecord || record > kMaxRecords) report_corruption(p);
  put_record(p, record, definitions::encode_field(f), kFieldWriteLocation);
}

int allocate_field_record(framework::Program& p) {
  return framework::allocate(p, kReportDefinitionFile, definitions::kFieldFileName);
}

void free_field_record(framework::Program& p, int record) {
  framework::release(p, kReportDefinitionFile, definitions::kFieldFileName, record);
}

FieldAdd add_system_field(framework::Program& p, const SystemField& f) {
  using definitions::keyed_request;
  // The status arrives by value, read before the rollback, so the display shows the error that
  // caused the failure.
  auto fail = [&p](int status) {
    p.keyed.rollback_group(kSystemChannel);
    framework::keyed_error_display(p, status);
    return FieldAdd::Failed;
  };
  if (const int status = p.keyed.begin_group(kSystemChannel)) return fail(status);
  const std::string entry = definitions::system_field_key(f);
  const std::string name_key = entry.substr(0, kFieldNameKeyLength);
  int result = keyed_request(p, "SG", kSystemChannel, name_key, 1);
  if (result == framework::kKeyedFailure) return fail(p.keyed.status());
  // An Ok lookup may still return another key, so the first 11 characters decide; whatever follows
  // the name in the entry is ignored.
  if (result == framework::kKeyedOk && p.keyed.key.compare(0, name_key.size(), name_key) == 0) {
    p.keyed.rollback_group(kSystemChannel);
    return FieldAdd::DefinedMeanwhile;
  }
  if (keyed_request(p, "SA", kSystemChannel, entry, 1) != framework::kKeyedOk) return fail(p.keyed.status());
  // Only a duplicate key is accepted here; any other failure also rolls back the "C" entry just
  // added.
  if (keyed_request(p, "SA", kSystemChannel, definitions::system_cross_reference_key(f), 1) !=
          framework::kKeyedOk &&
      p.keyed.status() != platform::kStatusKeyAlreadyOnFile)
    return fail(p.keyed.status());
  if (const int status = p.keyed.commit_group(kSystemChannel)) return fail(status);
  return FieldAdd::Added;
}

}  // namespace painter
