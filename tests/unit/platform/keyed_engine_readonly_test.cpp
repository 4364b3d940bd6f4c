// Keyed files that this program may only read: in a write-protected folder
// (a disk on read-only media), a write-protected file in a folder it may
// write, and a file whose log still holds keys a killed writer committed;
// and a file a write-protected folder links to, which may be written.
// Each runs as an ordinary user (see tests/support/child_check.h), for whom
// the permissions hold.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyed_engine.h"
#include "tests/support/child_check.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using platform::EngineRequest;
using platform::KeyedEngine;

const std::vector<std::string> kKeys = {"ALPHA", "BRAVO", "CHARLIE"};

EngineRequest request(KeyedEngine& engine, int function, int channel, const std::string& key = "",
                      const std::string& file = "") {
  EngineRequest r;
  r.function = static_cast<std::int16_t>(function);
  r.channel = static_cast<std::int16_t>(channel);
  r.filename = file;
  r.key_length = 8;
  r.key_in = key;
  r.key_in.resize(platform::kKeyFieldLength, '\0');
  r.record_in = 1;
  engine.call(r);
  return r;
}

// Makes `file` with the three keys; "" or what failed.
std::string make_keyed_file(const std::string& file) {
  KeyedEngine engine;
  if (int s = request(engine, platform::kFnCreate, 1, "", file).error_code; s != 0)
    return "create " + file + ": status " + std::to_string(s) + "\n";
  for (const std::string& key : kKeys) {
    if (int s = request(engine, platform::kFnAddKey, 1, key).error_code; s != 0)
      return "add " + key + ": status " + std::to_string(s) + "\n";
  }
  return "";
}

// Opens `file` and reads every key in order; "" when the keys are `expected`.
std::string read_all(KeyedEngine& engine, const std::string& file, const std::vector<std::string>& expected) {
  EngineRequest r = request(engine, platform::kFnOpen, 1, "", file);
  if (r.error_code != 0) return "open " + file + ": status " + std::to_string(r.error_code) + "\n";
  std::vector<std::string> found;
  r.function = platform::kFnFindFirst;
  for (engine.call(r); r.error_code == 0; engine.call(r)) {
    found.push_back(r.key_out.substr(0, r.key_out.find('\0')));
    r.function = platform::kFnFindNext;
  }
  if (r.error_code != platform::kStatusKeyNotFound)
    return "read " + file + ": status " + std::to_string(r.error_code) + "\n";
  if (found != expected) return "read " + file + ": not the keys written\n";
  return "";
}

std::string expect_status(const std::string& what, int status, int expected) {
  if (status == expected) return "";
  return what + ": status " + std::to_string(status) + ", not " + std::to_string(expected) + "\n";
}

class ReadOnlyKeyedFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;

  void run(const std::function<std::string()>& body) {
    std::optional<std::string> failure = testing_support::run_unprivileged(body);
    if (!failure) GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(*failure, "");
  }
};

// Every keyed file of a write-protected folder is read as it stands; a
// write is refused as a write; what really cannot be opened gets the
// status of the real cause, and a file that is not a keyed file stays one.
TEST_F(ReadOnlyKeyedFileTest, AWriteProtectedFolderIsReadAndRefusesOnlyWrites) {
  run([] {
    fs::create_directory("DISK");
    std::string said = make_keyed_file("DISK/KEYS.SY") + make_keyed_file("DISK/SHUT.SY");
    std::ofstream("DISK/TEXT.SY") << "a text file, not a keyed file\n";
    ::chmod("DISK/SHUT.SY", 0);
    ::chmod("DISK", 0555);
    {
      KeyedEngine engine;
      said += read_all(engine, "DISK/KEYS.SY", kKeys);
      said += expect_status("add", request(engine, platform::kFnAddKey, 1, "DELTA").error_code,
                            platform::kStatusIllegalWrite);
      request(engine, platform::kFnClose, 1);
      said += read_all(engine, "DISK/KEYS.SY", kKeys);  // opened again after the refused write
      said += expect_status("a file that cannot be read",
                            request(engine, platform::kFnOpen, 2, "", "DISK/SHUT.SY").error_code,
                            platform::kStatusOpenError);
      said +=
          expect_status("a text file", request(engine, platform::kFnOpen, 3, "", "DISK/TEXT.SY").error_code,
                        platform::kStatusNotKeyedFile);
      said += expect_status("create", request(engine, platform::kFnCreate, 4, "", "DISK/NEW.SY").error_code,
                            platform::kStatusCreateError);
    }
    ::chmod("DISK", 0755);
    KeyedEngine writer;
    said += read_all(writer, "DISK/KEYS.SY", kKeys);
    said += expect_status("add once the folder may be written",
                          request(writer, platform::kFnAddKey, 1, "DELTA").error_code, 0);
    return said;
  });
}

// A write-protected file in a folder that may be written is read without
// leaving anything beside it that would keep a later writer from writing
// once the file may be written again; a write-protected log index left
// there before is no hindrance either.
TEST_F(ReadOnlyKeyedFileTest, AWriteProtectedFileLeavesNothingThatBlocksALaterWriter) {
  run([] {
    std::string said = make_keyed_file("KEYS.PD");
    ::chmod("KEYS.PD", 0444);
    for (int round = 0; round < 2; ++round) {  // a second reader finds what the first left
      KeyedEngine engine;
      said += read_all(engine, "KEYS.PD", kKeys);
      said += expect_status("add", request(engine, platform::kFnAddKey, 1, "DELTA").error_code,
                            platform::kStatusIllegalWrite);
    }
    // What a reader of an earlier make left: a log index as write-protected
    // as the file was.
    if (fs::exists("KEYS.PD-shm")) said += "a log index was left beside the file\n";
    std::ofstream("KEYS.PD-shm").close();
    ::chmod("KEYS.PD-shm", 0444);
    ::chmod("KEYS.PD", 0644);
    KeyedEngine writer;
    said += read_all(writer, "KEYS.PD", kKeys);
    said += expect_status("add once the file may be written",
                          request(writer, platform::kFnAddKey, 1, "DELTA").error_code, 0);
    return said;
  });
}

// A writer killed after its commits leaves them in the file's log; a
// reader that may not write the file or its folder still finds them.
TEST_F(ReadOnlyKeyedFileTest, KeysALogStillHoldsAreReadWithoutWriting) {
  run([] {
    fs::create_directory("DISK");
    std::string said = make_keyed_file("DISK/KEYS.SY");
    int ready[2];
    if (::pipe(ready) != 0) return said + "no pipe\n";
    pid_t writer = ::fork();
    if (writer == 0) {
      KeyedEngine engine;
      char c = request(engine, platform::kFnOpen, 1, "", "DISK/KEYS.SY").error_code == 0 &&
                       request(engine, platform::kFnAddKey, 1, "DELTA").error_code == 0
                   ? 'y'
                   : 'n';
      (void)!::write(ready[1], &c, 1);
      ::pause();
      ::_exit(0);
    }
    char c = 'n';
    (void)!::read(ready[0], &c, 1);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    if (c != 'y') return said + "the writer did not add its key\n";
    if (fs::file_size("DISK/KEYS.SY-wal") == 0) return said + "the log holds nothing\n";
    ::chmod("DISK/KEYS.SY", 0444);
    ::chmod("DISK", 0555);
    KeyedEngine engine;
    said += read_all(engine, "DISK/KEYS.SY", {"ALPHA", "BRAVO", "CHARLIE", "DELTA"});
    ::chmod("DISK", 0755);
    return said;
  });
}

// A keyed file reached through a link from a write-protected folder: its
// log and log index lie beside the file the link names, in a folder that
// may be written, so it is written there like any other file.
TEST_F(ReadOnlyKeyedFileTest, ALinkFromAWriteProtectedFolderWritesTheFileItNames) {
  run([] {
    fs::create_directory("DISK");
    fs::create_directory("ELSEWHERE");
    std::string said = make_keyed_file("ELSEWHERE/KEYS.SY");
    fs::create_symlink("../ELSEWHERE/KEYS.SY", "DISK/KEYS.SY");
    ::chmod("DISK", 0555);
    {
      KeyedEngine engine;
      said += read_all(engine, "DISK/KEYS.SY", kKeys);
      said += expect_status("add through the link",
                            request(engine, platform::kFnAddKey, 1, "DELTA").error_code, 0);
    }
    ::chmod("DISK", 0755);
    KeyedEngine reader;
    said += read_all(reader, "ELSEWHERE/KEYS.SY", {"ALPHA", "BRAVO", "CHARLIE", "DELTA"});
    if (!fs::is_symlink(fs::symlink_status("DISK/KEYS.SY"))) said += "the link is gone\n";
    return said;
  });
}

}  // namespace
