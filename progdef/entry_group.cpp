// A group of program-definition entries sent between begin_group and
// commit_group on the program channel.
#include "progdef/entry_group.h"

#include "definitions/keyed_channels.h"
#include "framework/frame.h"
#include "framework/keyed_request.h"
#include "platform/keyed_engine.h"
#include "progdef/program_definition.h"

namespace progdef {

namespace {

constexpr int kRecord = 1;  // every entry lives in its key; the record means nothing

}  // namespace

EntryGroup::~EntryGroup() {
  if (open_) p_.keyed.rollback_group(kProgramChannel);
}

void EntryGroup::remove(const std::string& key) { check(send("SD", key)); }
void EntryGroup::remove_quietly(const std::string& key) { send("SD", key); }
void EntryGroup::add(const std::string& key) { check(send("SA", key)); }

void EntryGroup::commit() {
  if (!open_) return;
  open_ = false;
  check_status(p_.keyed.commit_group(kProgramChannel));
}

int EntryGroup::send(const char* op, const std::string& key) {
  if (!open_) {
    check_status(p_.keyed.begin_group(kProgramChannel));
    open_ = true;
  }
  return definitions::keyed_request(p_, op, kProgramChannel, key, kRecord);
}

void EntryGroup::check(int result) {
  if (result != framework::kKeyedOk) fail(p_.keyed.status());
}

void EntryGroup::check_status(int status) {
  if (status != platform::kStatusOk) fail(status);
}

void EntryGroup::fail(int status) {
  if (open_) p_.keyed.rollback_group(kProgramChannel);
  open_ = false;
  framework::keyed_error_display(p_, status);
}

}  // namespace progdef
