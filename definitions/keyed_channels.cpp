// Requests on keyed channels for the definition readers.
#include "definitions/keyed_channels.h"

#include "framework/frame.h"
#include "framework/keyed_request.h"
#include "platform/keyed_engine.h"

namespace definitions {

// Passes each request through the shared block p.keyed: operation, channel, key and record go in,
// and the answer is read back from the same block, so a caller takes what it needs before the next
// request. The last two functions sort the result code.
bool channel_open(framework::Program& p, int channel) {
  for (const platform::OpenChannel& c : p.machine.engine.open_channels())
    if (c.channel == channel) return true;
  return false;
}

int keyed_request(framework::Program& p, const char* op, int channel, const std::string& key, int record) {
  p.keyed.op = op;
  p.keyed.channel = channel;
  p.keyed.key = key;
  p.keyed.record = record;
  return framework::keyed_call(p);
}

int open_channel(framework::Program& p, int channel, const std::string& file) {
  if (channel_open(p, channel)) keyed_request(p, "CL", channel);
  p.keyed.file_name = file;
  p.keyed.duplicate_flag = "U";
  return keyed_request(p, "OO", channel);
}

bool engine_failure(framework::Program& p, int result) {
  if (result != framework::kKeyedFailure) return false;
  framework::keyed_error_display(p, p.keyed.status());
  return true;
}

bool request_failed(framework::Program& p, int result) {
  // The failure test comes first because it also shows the display; not found then counts without
  // one.
  return engine_failure(p, result) || result != framework::kKeyedOk;
}

}  // namespace definitions
