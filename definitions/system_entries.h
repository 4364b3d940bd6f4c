// The system definition ".SY" as the stages read it: the header entry "A"
// and the field entries "C" (57-byte keys) with their range checks, the
// field look-ups by name, and the reserved-word file "RESERVED.". A bad
// field entry is the corruption stop; a system that cannot be opened is a
// message, so that the caller can go back before any work is done.
#pragma once

#include <string>

#include "framework/program.h"

namespace definitions {

constexpr int kSystemChannel = 1;    // keyed channel of the ".SY"
constexpr int kReservedChannel = 2;  // keyed channel of "RESERVED."
constexpr int kSystemFieldEntryLength = 57;
constexpr int kMaxFieldElements = 999;

// A system field entry ("C") of the ".SY".
struct SystemField {
  std::string name, file, description, type;
  int width = 0, decimals = 0;
  char right_justify = 'N';
  std::string fill;  // empty when none
  char array = 'N';
  int elements = 0;
  int layout_width = 0;
  char suffix = '$';
};
SystemField parse_system_field(const std::string& key);  // key of a "C" entry
std::string system_field_key(const SystemField& f);  // 57 bytes, NUL-padded to the key length by the engine
// The values a field entry must hold for the field dialog and the painting:
// a known type, widths of 1-254, decimals that fit, 0-999 elements.
bool system_field_valid(const SystemField& f);
// The "D" cross-reference key of a field entry: "D" + file + name.
std::string system_cross_reference_key(const SystemField& f);

// Opens the system's ".SY" on kSystemChannel and reads its header entry
// into `description`. Returns 0, or the engine status that makes the system
// unusable, with the channel closed and nothing shown: the status of the
// failed open (24 when there is no such file, 5 for a file that is not a
// keyed file, 27 while it is locked) or of the failed read, or 2 when the
// first entry is not the header entry "A". A key length below 57 is the
// corruption stop.
int try_open_system(framework::Program& p, const std::string& system, std::string& description);
// Leaves the message of a system that cannot be used waiting in the message
// area, for the next show_message(p): "ISAM ERROR - " and the text of
// `status` on row 24, as the keyed-file error display writes it, and on row
// 25 "System definition not found" when there is no such ".SY", else
// "System definition cannot be read".
void leave_system_message(framework::Program& p, const std::string& system, int status);
// try_open_system; on a failure its message is shown (no fatal stop) and
// the result is false.
bool open_system(framework::Program& p, const std::string& system, std::string& description);
void close_system(framework::Program& p);
// Opens, reads the description, closes. False, after the message of
// open_system, when it cannot; `description` is then unchanged.
bool read_system_description(framework::Program& p, const std::string& system, std::string& description);

// Finds field `name` (under `file` when not empty, retrying without it).
// Found: true with the entry in `out`. Not found: false; `ended_on_other`
// tells whether the search stopped on another field entry, which
// next_system_field then shows.
bool find_system_field(framework::Program& p, const std::string& name, const std::string& file,
                       SystemField& out, bool& ended_on_other);
// The entry after the current one (or the one the last search ended on when
// `ended_on_other`, even after other searches moved the channel); false at
// the end of the field entries, where the caller shows "End of file".
bool next_system_field(framework::Program& p, bool ended_on_other, SystemField& out);

// "RESERVED." in the current directory on kReservedChannel. open: true when
// the file is there (or already open); it is opened by the first look-up,
// where a file that cannot be opened shows the engine's error and counts
// as no reserved word.
bool open_reserved_words(framework::Program& p);
bool is_reserved_word(framework::Program& p, const std::string& name);

}  // namespace definitions
