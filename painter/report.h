// The report being painted, as the family holds it in memory
// (definitions/report.h), under the names the painter's modules use.
#pragma once

#include "definitions/report.h"

namespace painter {

using definitions::FieldRecord;
using definitions::kFirstFieldRecord;
using definitions::kLayoutLines;
using definitions::kMaxFields;
using definitions::kMaxRecords;
using definitions::kMaxWidth;
using definitions::kNewReportWidth;
using definitions::kRecordLength;
using definitions::Placement;
using definitions::Report;

}  // namespace painter
