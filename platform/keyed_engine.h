// The keyed-file engine: ordered indexes of keys, each key carrying a 16-bit
// record number, reached by channel number through one ten-field request.
// One SQLite database per keyed file. The engine keeps the open channels
// with their current positions, so a program can hand them on to the next.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int kKeyFieldLength = 110;

// The ten fields of one engine request, in the order the engine takes them.
// The file name is carried whole (never cut).
struct EngineRequest {
  std::string filename;
  char duplicate_flag = 'U';
  std::int16_t channel = 0;
  std::int16_t key_length = 0;
  std::int16_t function = 0;
  std::string key_in = std::string(kKeyFieldLength, '\0');
  std::int16_t record_in = 0;
  std::string key_out = std::string(kKeyFieldLength, '\0');
  std::int16_t record_out = 0;
  std::int16_t error_code = 0;
};

// An open channel as it travels to the next program.
struct OpenChannel {
  int channel = 0;
  std::string path;          // host path of the keyed file
  std::string position;      // key bytes of the current position; empty = none
  bool has_position = false;
};

class KeyedEngine {
 public:
  KeyedEngine();
  ~KeyedEngine();
  KeyedEngine(const KeyedEngine&) = delete;
  KeyedEngine& operator=(const KeyedEngine&) = delete;

  // Carries out one request (function codes 1-14) and writes the outputs back.
  void call(EngineRequest& request);

  std::vector<OpenChannel> open_channels() const;
  // Reopens a channel handed over by the previous program; false if the file
  // can no longer be opened.
  bool reopen(const OpenChannel& channel);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
