// TKAM3, the library path to the keyed-file engine used by the selection
// lists and the exit paths: its own request, engine statuses returned
// unchanged, duplicate suffixes kept.
#pragma once

#include <string>

#include "platform/keyed_engine.h"

namespace framework {

class Tkam3 {
 public:
  explicit Tkam3(platform::KeyedEngine& engine) : engine_(engine) {}

  void KEYOPEN(const std::string& file, int& channel, int& duplicates, int& key_length, int& status);
  void KEYCLOSE(int channel);
  void KEYFIND(int channel, const std::string& key, int record, std::string& key_found, int& record_found,
               int& status);
  void KEYNEXT(int channel, std::string& key_found, int& record_found, int& status);
  void KEYPREV(int channel, std::string& key_found, int& record_found, int& status);
  void KEYAFTER(int channel, const std::string& key, int record, std::string& key_found, int& record_found,
                int& status);
  void KEYBEFORE(int channel, const std::string& key, int record, std::string& key_found, int& record_found,
                 int& status);
  void KEYCLOSEALL();

 private:
  // Sends one search (function 5, 6, 7, 12 or 14) and writes the outputs back.
  void search(int function, int channel, const std::string& key, int record, std::string& key_found,
              int& record_found, int& status);

  platform::KeyedEngine& engine_;
  platform::EngineRequest request_;
};

}  // namespace framework
