// The keyed-file request routine of the main programs: two-letter operation
// codes, result codes 0 (success), 51 (key not found) and 71 (any other
// engine failure), duplicate suffixes removed. Also the engine status texts.
#pragma once

#include <string>

#include "platform/keyed_engine.h"

namespace framework {

enum KeyedResult : int { kKeyedOk = 0, kKeyNotFound = 51, kKeyedFailure = 71 };

// The text of an engine status ("" for a status without one).
const char* engine_status_text(int status);
// "ISAM ERROR - " and the text of `status`: the keyed-file error as the
// user reads it.
std::string keyed_error_text(int status);

class KeyedRequest {
 public:
  explicit KeyedRequest(platform::KeyedEngine& engine) : engine_(engine) {}

  // The shared request variables, as the programs set and read them.
  std::string op;  // "OC", "OO", "CL", "SK", "SG", "SN", "SP", "SF", "SL", "SA", "SD", "FN"
  int channel = 0;
  std::string file_name;
  std::string duplicate_flag;
  int key_length = 0;
  std::string key;
  int record = 0;
  int result = 0;  // 0, 51 or 71

  // After every request `key_length` and `duplicate_flag` hold what the
  // engine returned for the channel addressed (the values of the last
  // channel when the request failed before reaching one).

  // Sends the request named by `op`. Returns false (result 71, `status()` 1)
  // for an operation code that is none of the twelve: the caller then shows
  // the keyed-file error display.
  bool send();
  // The raw engine status of the last request.
  int status() const { return request_.error_code; }

  // A group of adds and deletes on `channel` that reaches the file as one:
  // every change between begin_group and commit_group, or none. Each returns
  // the engine status (0, 10 no such channel, 27 locked, 26 failed write);
  // a failed commit leaves the file as before the group.
  int begin_group(int channel);
  int commit_group(int channel);
  void rollback_group(int channel);

  // Every request sent (send, and the group requests), for counting.
  long requests_sent = 0;

 private:
  platform::KeyedEngine& engine_;
  platform::EngineRequest request_;
};

}  // namespace framework
