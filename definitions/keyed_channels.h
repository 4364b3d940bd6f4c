// Small helpers over the keyed-file request routine for the stages that read
// and add definition entries: one request on a channel, opening a file on a
// channel, and the two ways a request can fail.
#pragma once

#include <string>

#include "framework/program.h"

namespace definitions {

// True when `channel` is open in the engine.
bool channel_open(framework::Program& p, int channel);
// Sends one request (`op` as the request routine knows it) on `channel`;
// returns the request routine's result (framework::kKeyedOk, not found or
// framework::kKeyedFailure) with the engine's answer left in p.keyed.
int keyed_request(framework::Program& p, const char* op, int channel, const std::string& key = {},
                  int record = 0);
// Opens `file` on `channel`, closing what the channel held first. The engine
// status of a failure is left in p.keyed.
int open_channel(framework::Program& p, int channel, const std::string& file);
// An engine failure other than not found shows the keyed-file error display
// (which returns only where a handler takes it over) and is true.
bool engine_failure(framework::Program& p, int result);
// Not a success: an engine failure (after its display) or not found.
bool request_failed(framework::Program& p, int result);

}  // namespace definitions
