// The keyed-file engine: ordered indexes of keys, each key carrying a 16-bit
// record number, reached by channel number through one ten-field request.
// One SQLite database per keyed file, which any number of programs may have
// open, read and write at once: a request waits only while another
// program's write runs (up to the busy timeout, then status 27). The engine
// keeps the open channels with their current positions, so a program can
// hand them on to the next. It does not interpret keys: they are byte
// strings compared unsigned.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kKeyFieldLength = 110;         // the Key in / Key out fields
constexpr int kMaxKeyLength = 110;           // longest key a file may have
constexpr int kDuplicateSuffixLength = 2;    // appended to every key of a "D" file
constexpr int kDefaultBusyTimeoutMs = 1500;  // then status 27 "File Locked"

// Function codes of the engine request.
enum EngineFunction : std::int16_t {
  kFnCreate = 1,
  kFnOpen = 2,
  kFnClose = 3,
  kFnFindEqual = 4,
  kFnFindGreaterOrEqual = 5,
  kFnFindNext = 6,
  kFnFindPrevious = 7,
  kFnFindFirst = 8,
  kFnFindLast = 9,
  kFnAddKey = 10,
  kFnDeleteKey = 11,
  kFnFindAfter = 12,
  kFnCloseAll = 13,
  kFnFindBefore = 14,
};

// Engine statuses (the Error code field). Only those the engine produces.
enum EngineStatus : std::int16_t {
  kStatusOk = 0,
  kStatusUnknownFunction = 1,
  kStatusCorruptHeader = 2,
  kStatusChannelInUse = 3,
  kStatusKeyNotFound = 4,
  kStatusNotKeyedFile = 5,
  kStatusInvalidKeyLength = 6,
  kStatusKeyAlreadyOnFile = 9,
  kStatusFileNotOpen = 10,
  kStatusCreateError = 11,
  kStatusRecordNotOnFile = 13,  // "D" file: the key is there, not with that record
  kStatusKeyNotOnFile = 14,     // no such key to delete
  kStatusInvalidDuplicateSpecifier = 20,
  kStatusOpenError = 24,
  kStatusIllegalRead = 25,
  kStatusIllegalWrite = 26,
  kStatusFileLocked = 27,
};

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
  std::string path;           // host path of the keyed file (absolute)
  std::string filename;       // the name the program opened it by
  char duplicate_flag = 'U';  // 'U' or 'D'
  int key_length = 0;
  std::string position;  // key bytes of the current position; empty = none
  bool has_position = false;
};

class KeyedEngine {
 public:
  explicit KeyedEngine(int busy_timeout_ms = kDefaultBusyTimeoutMs);
  ~KeyedEngine();
  KeyedEngine(const KeyedEngine&) = delete;
  KeyedEngine& operator=(const KeyedEngine&) = delete;

  // Carries out one request (function codes 1-14) and writes the outputs
  // back: Error code always; Duplicate flag ('U' or 'D') and Key length after
  // every call on an open channel; Key out (found key + NULs to 110) and
  // Data record out after a successful search. Never throws.
  void call(EngineRequest& request);

  // The open channels in channel order, for handing on to the next program.
  std::vector<OpenChannel> open_channels() const;
  // Reopens a channel handed over by the previous program, with its
  // position; false if the channel number is in use or the file can no
  // longer be opened as the same keyed file (key length and flag checked).
  bool reopen(const OpenChannel& channel);

  // Hands every key of the channel's file (the whole stored key, with a
  // "D" file's suffix) and its record number to `each`, in key order, until
  // the keys run out or `each` returns false. The keys are read by one
  // statement in one read transaction: they are the file as it stood when
  // the scan began, whatever other programs write meanwhile. The channel's
  // position is the last key handed over. An engine status: 0, 10 no such
  // channel, or the status of a failed read.
  int scan(int channel, const std::function<bool(std::string_view key, int record)>& each);

  // A batch of adds and deletes on one channel that commits as one: either
  // every change of the batch reaches the file or none does. Each returns an
  // engine status (10 no such channel, 27 locked, 26 write failure).
  int begin_batch(int channel);
  int commit_batch(int channel);
  void rollback_batch(int channel);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
