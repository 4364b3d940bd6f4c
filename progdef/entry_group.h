// One group of program-definition entries saved as one: the deletes and adds
// on the program channel between the group's first request and its commit
// reach the file together or not at all. Which entries a group holds is the
// caller's.
#pragma once

#include <string>

#include "framework/program.h"

namespace progdef {

// The group begins with its first request. A refused request, begin or
// commit rolls the group back before the keyed-file error display, so that
// no lock is held while the display waits; a group left without commit()
// is rolled back.
class EntryGroup {
 public:
  explicit EntryGroup(framework::Program& p) : p_(p) {}
  ~EntryGroup();
  EntryGroup(const EntryGroup&) = delete;
  EntryGroup& operator=(const EntryGroup&) = delete;

  void remove(const std::string& key);
  // A delete whose status does not matter (a key that may be gone already).
  void remove_quietly(const std::string& key);
  void add(const std::string& key);
  // Commits what was sent; nothing when nothing was.
  void commit();

 private:
  int send(const char* op, const std::string& key);
  void check(int result);
  void check_status(int status);
  void fail(int status);

  framework::Program& p_;
  bool open_ = false;
};

}  // namespace progdef
