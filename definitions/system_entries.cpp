// The system definition ".SY" as the stages read it (the header entry "A"
// and the field entries "C") and the reserved-word file, through the
// keyed-file request routine. Field entries are range-checked when read; a
// bad one is the corruption stop.
#include "definitions/system_entries.h"

#include <string_view>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/field_types.h"
#include "definitions/keyed_channels.h"
#include "framework/keyed_request.h"
#include "framework/messages.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"

namespace definitions {

namespace {

using bytes::get16;
using bytes::get8;
using bytes::get_char;
using bytes::get_text;
using bytes::padded;
using bytes::put16;
using bytes::put_text;

// Works on entries whose whole content is the key: a field's name and file stand first and its
// description, type and widths follow in the same bytes. A system is opened first,
// find_system_field then places the channel on an entry, next_system_field moves on from there,
// and close_system ends the work. The two look-ups share `ended_on`, which remembers an entry the
// search stopped on. Reserved words use a channel of their own.
constexpr const char* kReservedFile = "RESERVED.";
constexpr std::size_t kNameWidth = 10, kFileWidth = 10, kDescriptionWidth = 25;
constexpr std::size_t kNameMatch = 1 + kNameWidth;                   // "C" + name
constexpr std::size_t kNameFileMatch = 1 + kNameWidth + kFileWidth;  // "C" + name + file
constexpr std::size_t kSearchTail = 45;

// "C" entry offsets.
namespace entry {
constexpr std::size_t kName = 1, kFile = 11, kDescription = 21, kType = 46, kWidth = 48, kDecimals = 49,
                      kRightJustify = 50, kFill = 51, kArray = 52, kElements = 53, kLayoutWidth = 55,
                      kSuffix = 56;
}

// What the last field search ended on when it stopped on another name, so
// that "next field" shows that entry rather than the one after it.
struct EndedOn {
  const framework::Program* program = nullptr;
  std::string key;
};
// One slot serves all programs in the process, so the pointer tells whose key it holds; a later
// search that stops on another name replaces it.
EndedOn ended_on;

// The field entry in `key`, range-checked.
SystemField checked_field(framework::Program& p, const std::string& key) {
  SystemField f = parse_system_field(key);
  if (!system_field_valid(f)) report_corruption(p);
  return f;
}

// The name is padded to full width, but the file goes in as given with NULs right behind it.
// Whether the answer really fits is decided by find_system_field, which compares with the padded
// file.
std::string search_key(const std::string& name, const std::string& file) {
  return "C" + padded(name, kNameWidth) + file + std::string(kSearchTail, '\0');
}

}  // namespace

SystemField parse_system_field(const std::string& key) {
  SystemField f;
  f.name = get_text(key, entry::kName, kNameWidth);
  f.file = get_text(key, entry::kFile, kFileWidth);
  f.description = get_text(key, entry::kDescription, kDescriptionWidth);
  f.type = get_text(key, entry::kType, 2);
  f.width = get8(key, entry::kWidth);
  f.decimals = get8(key, entry::kDecimals);
  f.right_justify = get_char(key, entry::kRightJustify);
  const char fill = get_char(key, entry::kFill);
  // The fill stays empty for flag N or a NUL byte. A flag that is neither Y nor N gets through
  // here and is refused by system_field_valid.
  if (f.right_justify != 'N' && fill != '\0') f.fill = std::string(1, fill);
  f.array = get_char(key, entry::kArray);
  f.elements = get16(key, entry::kElements);
  f.layout_width = get8(key, entry::kLayoutWidth);
  f.suffix = get_char(key, entry::kSuffix);
  return f;
}

bool system_field_valid(const SystemField& f) {
  if (!field_shape_valid(f.type, f.width, f.layout_width, f.decimals)) return false;
  // The flags go into field records as they are, where only Y and N are read.
  if (!yes_no(f.right_justify) || !yes_no(f.array)) return false;
  // The count is read from two bytes, which can hold more than 999, so the upper limit has to be
  // tested.
  return f.elements >= 0 && f.elements <= kMaxFieldElements;
}

std::string system_cross_reference_key(const SystemField& f) {
  // File before name, the reverse of the "C" key, so that the entries of one file share the same
  // first 11 bytes.
  return "D" + padded(f.file, kFileWidth) + padded(f.name, kNameWidth);
}

std::string system_field_key(const SystemField& f) {
  // The suffix at offset 56 is the last byte written, which makes the entry exactly 57 bytes.
  std::string b(kSystemFieldEntryLength, '\0');
  b[0] = 'C';
  put_text(b, entry::kName, f.name, kNameWidth);
  put_text(b, entry::kFile, f.file, kFileWidth);
  put_text(b, entry::kDescription, f.description, kDescriptionWidth);
  put_text(b, entry::kType, f.type, 2);
  b[entry::kWidth] = static_cast<char>(f.width);
  b[entry::kDecimals] = static_cast<char>(f.decimals);
  b[entry::kRightJustify] = f.right_justify;
  // No fill is stored as NUL here, where encode_field stores a blank.
  b[entry::kFill] = f.right_justify == 'Y' && !f.fill.empty() ? f.fill[0] : '\0';
  b[entry::kArray] = f.array;
  put16(b, entry::kElements, f.elements);
  b[entry::kLayoutWidth] = static_cast<char>(f.layout_width);
  b[entry::kSuffix] = f.suffix;
  return b;
}

int try_open_system(framework::Program& p, const std::string& system, std::string& description) {
  const std::string name = definition_file(p, system, ".SY");
  int result = open_channel(p, kSystemChannel, name);
  if (result != framework::kKeyedOk) return p.keyed.status();
  // A shorter key would have no room for the suffix at offset 56.
  if (p.keyed.key_length < kSystemFieldEntryLength) report_corruption(p);
  // A search with an empty key lands on the first entry, which has to be the header; a file
  // without entries ends in the same status as a wrong first entry.
  result = keyed_request(p, "SG", kSystemChannel);
  int status = platform::kStatusOk;
  if (result == framework::kKeyedFailure) status = p.keyed.status();
  else if (result != framework::kKeyedOk || p.keyed.key.empty() || p.keyed.key[0] != 'A')
    status = platform::kStatusCorruptHeader;
  // The status was saved above because closing sends another request through p.keyed.
  if (status != platform::kStatusOk) {
    close_system(p);
    return status;
  }
  description = get_text(p.keyed.key, 1, kDescriptionWidth);
  return platform::kStatusOk;
}

void leave_system_message(framework::Program& p, const std::string& system, int status) {
  p.messages.line1 = framework::keyed_error_text(status);
  p.messages.line2 = platform::file_exists(definition_file(p, system, ".SY"))
                         ? "System definition cannot be read"
                         : "System definition not found";
  // Cleared so that settings of an earlier message do not carry over to this one.
  p.messages.timed = p.messages.silent = false;
}

bool open_system(framework::Program& p, const std::string& system, std::string& description) {
  const int status = try_open_system(p, system, description);
  if (status == platform::kStatusOk) return true;
  leave_system_message(p, system, status);
  framework::show_message(p);
  return false;
}

void close_system(framework::Program& p) {
  // Sends nothing when the channel is already closed, so it may follow a failed open, as in
  // read_system_description. request_failed is called only for its error display.
  if (channel_open(p, kSystemChannel)) request_failed(p, keyed_request(p, "CL", kSystemChannel));
  // The remembered key belongs to the system being closed; one held for another program stays.
  if (ended_on.program == &p) ended_on = {};
}

bool read_system_description(framework::Program& p, const std::string& system, std::string& description) {
  std::string text;
  const bool opened = open_system(p, system, text);
  close_system(p);
  if (opened) description = text;
  return opened;
}

bool find_system_field(framework::Program& p, const std::string& name, const std::string& file,
                       SystemField& out, bool& ended_on_other) {
  ended_on_other = false;
  const std::string wanted = "C" + padded(name, kNameWidth);
  int result = keyed_request(p, "SG", kSystemChannel, search_key(name, file));
  if (engine_failure(p, result)) return false;
  // The search is repeated by name alone unless the answer matches "C", name and file over all 21
  // bytes, so a field kept under another file is still found.
  if (!file.empty() && (result != framework::kKeyedOk ||
                        p.keyed.key.compare(0, kNameFileMatch, wanted + padded(file, kFileWidth)) != 0)) {
    result = keyed_request(p, "SG", kSystemChannel, search_key(name, ""));
    if (engine_failure(p, result)) return false;
  }
  // Past the field entries there is nothing to show, so `ended_on_other` stays false.
  if (result != framework::kKeyedOk || p.keyed.key.empty() || p.keyed.key[0] != 'C') return false;
  // Compares "C" and the padded name: a search for QTY that lands on QTYMAX counts as another
  // name.
  if (p.keyed.key.compare(0, kNameMatch, wanted) != 0) {
    ended_on_other = true;
    // The key is copied, because the next request overwrites p.keyed.key.
    ended_on = {&p, p.keyed.key};
    return false;
  }
  out = checked_field(p, p.keyed.key);
  return true;
}

bool next_system_field(framework::Program& p, bool ended_on_other, SystemField& out) {
  int result;
  // Flag and owner must both agree; otherwise the step goes on from wherever the channel stands.
  if (ended_on_other && ended_on.program == &p) {
    result = keyed_request(p, "SG", kSystemChannel, ended_on.key);  // back onto that entry
  } else {
    result = keyed_request(p, "SN", kSystemChannel);
  }
  // Good for one use: the search has put the channel back on that entry, so the following call
  // steps on from it.
  ended_on = {};
  if (request_failed(p, result)) return false;
  // An entry of another kind ends the list just as the end of the file does.
  if (p.keyed.key.empty() || p.keyed.key[0] != 'C') return false;
  out = checked_field(p, p.keyed.key);
  return true;
}

// Starting needs the file to be there; it is opened at the first look-up,
// so that a start that never looks a name up opens no keyed file.
bool open_reserved_words(framework::Program& p) {
  return channel_open(p, kReservedChannel) || platform::file_exists(kReservedFile);
}

bool is_reserved_word(framework::Program& p, const std::string& name) {
  if (!channel_open(p, kReservedChannel)) {
    const int opened = open_channel(p, kReservedChannel, kReservedFile);
    if (opened != framework::kKeyedOk) {
      // Passed on as a failure whatever the open returned, so that the display is shown even for a
      // plain not found.
      engine_failure(p, framework::kKeyedFailure);
      return false;
    }
  }
  const int result = keyed_request(p, "SK", kReservedChannel, padded(name, kNameWidth));
  // Not found is the ordinary answer for a name that is not reserved and shows nothing.
  return !engine_failure(p, result) && result == framework::kKeyedOk;
}

}  // namespace definitions
