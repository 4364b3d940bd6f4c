// The keyed-file request routine: turns a two-letter operation code into an
// engine function, sends the shared request and maps the engine status to
// the result codes 0, 51 and 71. Keys found in a "D" file lose their suffix.
#include "framework/keyed_request.h"

#include <array>
#include <string_view>

namespace framework {
namespace {

// The search and update operations in engine order: the pair at index i
// (0-based) is engine function 4 + i.
constexpr std::string_view kOperationPairs = "SKSGSNSPSFSLSASDFN";
constexpr int kFirstPairFunction = platform::kFnFindEqual;

struct StatusText {
  int status;
  const char* text;
};

constexpr std::array<StatusText, 22> kStatusTexts{{
    {1, "Unknown isam function call"},
    {2, "Corrupt header record"},
    {3, "Channel no. already in use"},
    {4, "Key not found"},
    {5, "File specified is not a Varnok index file"},
    {6, "Invalid key length supplied to create routine"},
    {7, "Corrupt header record"},
    {8, "Illegal next record number"},
    {9, "Key already on file for write key request"},
    {10, "File not open"},
    {11, "Error in creating file"},
    {12, "Maximum no. of levels exceeded"},
    {13, "Key not on file for deletion"},
    {14, "Key not on file for delete key request"},
    {20, "Duplicate specifier (D,d,U,u) invalid"},
    {21, "Illegal file position(lseek)"},
    {22, "Illegal write during creation"},
    {23, "Illegal read during open"},
    {24, "Error in opening file"},
    {25, "Illegal read"},
    {26, "Illegal write"},
    {27, "File Locked"},
}};

// The engine function of an operation code; 0 for an unknown code.
int function_of(const std::string& op) {
  if (op == "OC") return platform::kFnCreate;
  if (op == "OO") return platform::kFnOpen;
  if (op == "CL") return platform::kFnClose;
  if (op.size() != 2) return 0;
  // Steps by two so that only whole pairs match: "KS", which straddles two pairs, is unknown. "SN"
  // sits at offset 4, giving the first pair's function plus 2.
  for (std::size_t i = 0; i + 1 < kOperationPairs.size(); i += 2) {
    if (kOperationPairs.substr(i, 2) == op) return kFirstPairFunction + static_cast<int>(i / 2);
  }
  return 0;
}

// Only these functions bring back a key and record number; after any other, send leaves the
// caller's key and record alone.
bool returns_key(int function) {
  return (function >= platform::kFnFindEqual && function <= platform::kFnFindLast) ||
         function == platform::kFnFindAfter;
}

std::string field_of(const std::string& text) {
  std::string field = text.substr(0, platform::kKeyFieldLength);
  field.resize(platform::kKeyFieldLength, '\0');
  return field;
}

}  // namespace

// Numbers missing from the table, such as 15, give an empty text, so the message then ends after
// its dash.
const char* engine_status_text(int status) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.status == status) return entry.text;
  }
  return "";
}

std::string keyed_error_text(int status) { return std::string("ISAM ERROR - ") + engine_status_text(status); }

// Group calls count as requests but bypass the shared request: the engine's status goes straight
// to the caller and result is not updated.
int KeyedRequest::begin_group(int group_channel) {
  ++requests_sent;
  return engine_.begin_batch(group_channel);
}

int KeyedRequest::commit_group(int group_channel) {
  ++requests_sent;
  return engine_.commit_batch(group_channel);
}

void KeyedRequest::rollback_group(int group_channel) {
  ++requests_sent;
  engine_.rollback_batch(group_channel);
}

// The return value tells only whether the operation code was known. True does not mean success;
// that is in result.
bool KeyedRequest::send() {
  ++requests_sent;
  request_.channel = static_cast<std::int16_t>(channel);
  request_.key_in = field_of(key);
  request_.record_in = static_cast<std::int16_t>(record);
  int function = function_of(op);
  // Nothing reaches the engine here, yet the request has been counted and the status set, so the
  // error display has a number to show.
  if (function == 0) {
    request_.error_code = platform::kStatusUnknownFunction;
    result = kKeyedFailure;
    return false;
  }
  if (function == platform::kFnCreate) {
    request_.filename = file_name;  // whole: a cut name would be another file
    request_.key_length = static_cast<std::int16_t>(key_length);
    // The appended "U" makes index 0 valid for an empty flag: "" gives 'U', "D" stays 'D'.
    request_.duplicate_flag = (duplicate_flag + "U")[0];
  } else if (function == platform::kFnOpen) {
    request_.filename = file_name;
  }
  request_.function = static_cast<std::int16_t>(function);
  request_.key_out = field_of(request_.key_out);
  engine_.call(request_);

  // Copied back whatever the status, so the caller's fields always match the shared request after
  // a call.
  key_length = request_.key_length;
  duplicate_flag = std::string(1, request_.duplicate_flag);
  int status = request_.error_code;
  // A missing key is kept apart from real failures; a locked file (27), for example, becomes
  // kKeyedFailure, with the engine's own number still in error_code.
  result = status == 0 ? kKeyedOk : status == platform::kStatusKeyNotFound ? kKeyNotFound : kKeyedFailure;
  if (status == 0 && returns_key(function)) {
    key = request_.key_out;
    record = request_.record_out;
    if (request_.duplicate_flag == 'D') {
      int user_length = request_.key_length - platform::kDuplicateSuffixLength;
      // The length is held at 0 or more because a negative one, converted to an unsigned size,
      // would be huge and keep the whole field.
      key = key.substr(0, static_cast<std::size_t>(user_length > 0 ? user_length : 0));
    }
  }
  return true;
}

}  // namespace framework
