// TKAM3: the selection lists' and exit paths' own way to the keyed-file
// engine. Each operation fills TKAM3's request, calls the engine and hands
// back the engine status unchanged; keys found are cut to the key length,
// so a "D" file's duplicate suffix stays on them.
#include "framework/tkam3.h"

namespace framework {
namespace {

// Runs each keyed-file operation through one request object that outlives the call. That request
// is the shared state: a search leaves its key and record number in it, and KEYNEXT and KEYPREV,
// which take no key, send those again. A search therefore has to come before them, and since all
// channels use the same request, a search on another channel changes what they send.
std::string field_of(const std::string& text) {
  std::string field = text.substr(0, platform::kKeyFieldLength);
  // With the cut above, this makes the field exactly kKeyFieldLength long, short text being filled
  // with zero bytes.
  field.resize(platform::kKeyFieldLength, '\0');
  return field;
}

}  // namespace

void Tkam3::KEYOPEN(const std::string& file, int& channel, int& duplicates, int& key_length, int& status) {
  request_.filename = file;
  request_.channel = static_cast<std::int16_t>(channel);
  request_.function = platform::kFnOpen;
  engine_.call(request_);
  channel = request_.channel;
  // Only "U" in either case reports 0; any other flag counts as duplicates allowed.
  duplicates = (request_.duplicate_flag == 'U' || request_.duplicate_flag == 'u') ? 0 : 1;
  key_length = request_.key_length;
  status = request_.error_code;
}

void Tkam3::KEYCLOSE(int channel) {
  request_.channel = static_cast<std::int16_t>(channel);
  request_.function = platform::kFnClose;
  engine_.call(request_);
}

void Tkam3::KEYCLOSEALL() {
  request_.function = platform::kFnCloseAll;
  engine_.call(request_);
}

void Tkam3::search(int function, int channel, const std::string& key, int record, std::string& key_found,
                   int& record_found, int& status) {
  request_.channel = static_cast<std::int16_t>(channel);
  request_.function = static_cast<std::int16_t>(function);
  // KEYNEXT and KEYPREV pass request_.key_in itself as the key. field_of builds a separate string
  // first, so the field is complete before it is overwritten.
  request_.key_in = field_of(key);
  request_.record_in = static_cast<std::int16_t>(record);
  // The caller's key is the starting content of the output field. If the engine leaves the field
  // alone, the caller gets its own key back, cut or zero-filled to the key length.
  request_.key_out = field_of(key_found);
  engine_.call(request_);
  // A negative length would turn into a huge size in the cast below and return the whole field, so
  // it is held to 0.
  int length = request_.key_length > 0 ? request_.key_length : 0;
  key_found = request_.key_out.substr(0, static_cast<std::size_t>(length));
  record_found = request_.record_out;
  status = request_.error_code;
}

void Tkam3::KEYFIND(int channel, const std::string& key, int record, std::string& key_found,
                    int& record_found, int& status) {
  search(platform::kFnFindGreaterOrEqual, channel, key, record, key_found, record_found, status);
}

void Tkam3::KEYNEXT(int channel, std::string& key_found, int& record_found, int& status) {
  search(platform::kFnFindNext, channel, request_.key_in, request_.record_in, key_found, record_found,
         status);
}

void Tkam3::KEYPREV(int channel, std::string& key_found, int& record_found, int& status) {
  search(platform::kFnFindPrevious, channel, request_.key_in, request_.record_in, key_found, record_found,
         status);
}

void Tkam3::KEYAFTER(int channel, const std::string& key, int record, std::string& key_found,
                     int& record_found, int& status) {
  // The key given here stays in the request, so a following KEYNEXT or KEYPREV sends this one.
  search(platform::kFnFindAfter, channel, key, record, key_found, record_found, status);
}

void Tkam3::KEYBEFORE(int channel, const std::string& key, int record, std::string& key_found,
                      int& record_found, int& status) {
  search(platform::kFnFindBefore, channel, key, record, key_found, record_found, status);
}

}  // namespace framework
