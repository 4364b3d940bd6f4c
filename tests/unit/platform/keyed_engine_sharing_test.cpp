// Programs sharing one keyed file, each a real process with its own engine:
// requests sent to them one at a time to interleave them exactly, loops of
// adds and reads running in two of them at once, a long write that another
// program's request waits out, and programs killed in the middle of their
// loops followed by a check of the whole file. Every program is started
// before this process opens the file, so no SQLite state crosses a fork.
#include "platform/keyed_engine.h"

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

using platform::EngineRequest;
using platform::KeyedEngine;
using namespace std::string_literals;

std::string padded(const std::string& key, std::size_t length = platform::kKeyFieldLength) {
  std::string field = key.substr(0, length);
  field.resize(length, '\0');
  return field;
}

// The stored key of a "D" file: the user key, NUL-padded to the key length
// less the suffix, then the 2-byte suffix.
std::string stored(const std::string& user_key, int key_length, int suffix) {
  std::string key = padded(user_key, static_cast<std::size_t>(key_length - 2));
  key += static_cast<char>(suffix >> 8);
  key += static_cast<char>(suffix & 0xFF);
  return key;
}

// A loop run by another program on channel 1 (see LoopOrder).
struct LoopOrder {
  char user_key[16] = {};  // the key added; with `numbered`, a prefix
  bool numbered = false;   // add prefix + step number (4 digits) at each step
  bool deletes = false;    // at every 4th step from 4 on, delete the key of 2 steps back
  int base_record = 0;     // step i adds record base_record + i
  int steps = 0;
};

// What travels to another program and back: an order, and its answer.
enum class Order : int { kCall, kBeginBatch, kCommitBatch, kCommitWhenTold, kLoop };
struct Message {
  Order order = Order::kCall;
  std::int16_t function = 0, channel = 0, key_length = 0, record_in = 0;
  std::int16_t record_out = 0, error_code = 0;
  char duplicate_flag = 'U';
  char key_in[platform::kKeyFieldLength] = {};
  char key_out[platform::kKeyFieldLength] = {};
  char filename[32] = {};
  LoopOrder loop;         // kLoop
  int failures = 0;       // kLoop: requests that did not end as they must
  int first_failure = 0;  // kLoop: the first such status
};

bool read_all(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
bool write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

EngineRequest request_of(const Message& m) {
  EngineRequest r;
  r.function = m.function;
  r.channel = m.channel;
  r.filename = m.filename;
  r.key_length = m.key_length;
  r.duplicate_flag = m.duplicate_flag;
  r.key_in.assign(m.key_in, sizeof m.key_in);
  r.record_in = m.record_in;
  return r;
}

// One step after another on channel 1, up to the first failure; each step's
// number goes to `reports` once all its requests have ended. Adds, the search for the key just added,
// a step on to the next key and deletes must all end in status 0 (the step
// on: 0 or 4, when the key added is the last).
void run_loop(KeyedEngine& engine, Message& m, int reports) {
  const LoopOrder& loop = m.loop;
  auto key_of = [&](int step) {
    if (!loop.numbered) return std::string(loop.user_key);
    char number[12];
    std::snprintf(number, sizeof number, "%04d", step);
    return loop.user_key + std::string(number);
  };
  auto send = [&](int function, const std::string& key, int record, bool not_found_ok = false) {
    EngineRequest r;
    r.function = static_cast<std::int16_t>(function);
    r.channel = 1;
    r.key_in = padded(key);
    r.record_in = static_cast<std::int16_t>(record);
    engine.call(r);
    bool ok = r.error_code == 0 || (not_found_ok && r.error_code == platform::kStatusKeyNotFound);
    if (!ok && m.failures++ == 0) m.first_failure = r.error_code;
    return r;
  };
  for (int step = 0; step < loop.steps && m.failures == 0; ++step) {
    int record = loop.base_record + step;
    EngineRequest added = send(platform::kFnAddKey, key_of(step), record);
    if (added.error_code == 0) {
      EngineRequest found = send(platform::kFnFindEqual, added.key_out, record);
      if (found.error_code == 0 && found.record_out != record && m.failures++ == 0) m.first_failure = -1;
      send(platform::kFnFindNext, "", 0, true);
    }
    if (loop.deletes && step >= 4 && step % 4 == 0) {
      send(platform::kFnDeleteKey, key_of(step - 2), loop.base_record + step - 2);
    }
    if (!write_all(reports, &step, sizeof step)) break;
  }
}

// The other program's side: orders carried out until the pipe closes.
void serve(int busy_timeout_ms, int orders, int answers, int reports) {
  KeyedEngine engine(busy_timeout_ms);
  Message m;
  while (read_all(orders, &m, sizeof m)) {
    switch (m.order) {
      case Order::kCall: {
        EngineRequest r = request_of(m);
        engine.call(r);
        m.error_code = r.error_code;
        m.record_out = r.record_out;
        m.key_length = r.key_length;
        m.duplicate_flag = r.duplicate_flag;
        std::memcpy(m.key_out, r.key_out.data(), sizeof m.key_out);
        break;
      }
      case Order::kBeginBatch:
        m.error_code = static_cast<std::int16_t>(engine.begin_batch(m.channel));
        break;
      case Order::kCommitBatch:
        m.error_code = static_cast<std::int16_t>(engine.commit_batch(m.channel));
        break;
      case Order::kCommitWhenTold: {
        if (!write_all(answers, &m, sizeof m)) return;
        Message go;
        if (!read_all(orders, &go, sizeof go)) return;
        m.error_code = static_cast<std::int16_t>(engine.commit_batch(m.channel));
        break;
      }
      case Order::kLoop:
        run_loop(engine, m, reports);
        break;
    }
    if (!write_all(answers, &m, sizeof m)) break;
  }
}

// A busy timeout no wait of a loaded machine comes near, for the programs
// of the tests whose subject is not how long a request waits.
constexpr int kPatientMs = 60000;

// Another program of the family: a child process with an engine of its own
// that carries out the orders sent to it, in the folder of the test.
class OtherProgram {
 public:
  explicit OtherProgram(int busy_timeout_ms = platform::kDefaultBusyTimeoutMs) {
    int orders[2], answers[2], reports[2];
    if (::pipe(orders) != 0 || ::pipe(answers) != 0 || ::pipe(reports) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only its own pipes: an end of another program's pipe kept open here
      // would keep that program from seeing its orders end.
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != orders[0] && fd != answers[1] && fd != reports[1]) ::close(fd);
      }
      serve(busy_timeout_ms, orders[0], answers[1], reports[1]);
      _exit(0);
    }
    ::close(orders[0]);
    ::close(answers[1]);
    ::close(reports[1]);
    orders_ = orders[1];
    answers_ = answers[0];
    reports_ = reports[0];
  }
  ~OtherProgram() {
    ::close(orders_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    ::close(answers_);
    ::close(reports_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool started() const { return pid_ > 0; }

  // One request, carried out before this returns.
  Message call(int function, const std::string& key = "", int record = 0, const std::string& filename = "",
               int key_length = 0, char flag = 'U') {
    Message m;
    m.function = static_cast<std::int16_t>(function);
    m.channel = 1;
    m.key_length = static_cast<std::int16_t>(key_length);
    m.duplicate_flag = flag;
    m.record_in = static_cast<std::int16_t>(record);
    std::memcpy(m.key_in, padded(key).data(), sizeof m.key_in);
    std::snprintf(m.filename, sizeof m.filename, "%s", filename.c_str());
    return ask(m);
  }
  int begin_batch() { return order(Order::kBeginBatch).error_code; }
  int commit_batch() { return order(Order::kCommitBatch).error_code; }
  // The batch commits once tell() is called; answer() then gives the
  // commit's status.
  void commit_when_told() { order(Order::kCommitWhenTold); }
  void tell() { send(Message{}); }
  // One request sent without waiting; answer() gives its result.
  void start_call(int function, const std::string& key, int record) {
    Message m;
    m.function = static_cast<std::int16_t>(function);
    m.channel = 1;
    m.record_in = static_cast<std::int16_t>(record);
    std::memcpy(m.key_in, padded(key).data(), sizeof m.key_in);
    send(m);
  }
  // Starts a loop and returns at once; answer() waits for its end.
  void start(const LoopOrder& loop) {
    Message m;
    m.order = Order::kLoop;
    m.loop = loop;
    send(m);
  }
  Message answer() {
    Message m;
    m.error_code = -1;
    if (!read_all(answers_, &m, sizeof m)) m.error_code = -1;
    return m;
  }
  bool answered(int timeout_ms = 0) {
    pollfd p{answers_, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) == 1;
  }
  // The number of the next step the loop has finished; none once the
  // program has ended.
  std::optional<int> report() {
    int step = 0;
    if (!read_all(reports_, &step, sizeof step)) return std::nullopt;
    return step;
  }
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  void send(const Message& m) { write_all(orders_, &m, sizeof m); }
  Message ask(const Message& m) {
    send(m);
    return answer();
  }
  Message order(Order what) {
    Message m;
    m.order = what;
    m.channel = 1;
    return ask(m);
  }

  pid_t pid_ = -1;
  int orders_ = -1, answers_ = -1, reports_ = -1;
};

class KeyedEngineSharingTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;

  // Every stored key of the file in key order with its record, read by a
  // program of its own (this process, after the others have started).
  static std::vector<std::pair<std::string, int>> all_keys(KeyedEngine& engine, int channel) {
    std::vector<std::pair<std::string, int>> keys;
    EngineRequest r;
    r.channel = static_cast<std::int16_t>(channel);
    r.function = platform::kFnFindFirst;
    for (engine.call(r); r.error_code == 0; engine.call(r)) {
      keys.emplace_back(r.key_out.substr(0, static_cast<std::size_t>(r.key_length)), r.record_out);
      r.function = platform::kFnFindNext;
    }
    EXPECT_EQ(r.error_code, platform::kStatusKeyNotFound);
    return keys;
  }
  static int open_channel(KeyedEngine& engine, const std::string& name, int channel) {
    EngineRequest r;
    r.function = platform::kFnOpen;
    r.filename = name;
    r.channel = static_cast<std::int16_t>(channel);
    engine.call(r);
    return r.error_code;
  }
  static std::string integrity(const std::string& name) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      result = "no answer";
      if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
  }
};

// Two programs with the file open take turns, neither willing to wait at all
// (busy timeout 0): between its requests a program holds no lock the other
// could meet. Each sees the other's adds and deletes at its next request, and
// a channel's position (the last key found) survives the other program's
// changes around it.
TEST_F(KeyedEngineSharingTest, TwoProgramsWithTheFileOpenTakeTurnsWithoutWaiting) {
  OtherProgram a(0), b(0);
  ASSERT_TRUE(a.started() && b.started());
  constexpr int kLength = 6;  // "D": 4 bytes of user key and the suffix
  ASSERT_EQ(a.call(platform::kFnCreate, "", 0, "SYS.SY", kLength, 'D').error_code, 0);
  ASSERT_EQ(b.call(platform::kFnOpen, "", 0, "sys.sy").error_code, 0);

  struct Step {
    OtherProgram* who;
    int function;
    std::string key;
    int record;
    int status;
    std::string found;  // stored key found or added, "" when not checked
    int record_out;
  } steps[] = {
      {&a, platform::kFnAddKey, "F1", 1, 0, stored("F1", kLength, 1), 0},
      {&b, platform::kFnFindEqual, "F1", 0, 0, stored("F1", kLength, 1), 1},
      {&b, platform::kFnAddKey, "F1", 2, 0, stored("F1", kLength, 2), 0},  // after a's suffix
      {&a, platform::kFnAddKey, "F1", 3, 0, stored("F1", kLength, 3), 0},  // after b's
      {&a, platform::kFnFindEqual, "F1", 0, 0, stored("F1", kLength, 1), 1},
      {&b, platform::kFnAddKey, "G", 4, 0, stored("G", kLength, 1), 0},
      {&a, platform::kFnFindNext, "", 0, 0, stored("F1", kLength, 2), 2},
      {&a, platform::kFnFindNext, "", 0, 0, stored("F1", kLength, 3), 3},
      {&a, platform::kFnFindNext, "", 0, 0, stored("G", kLength, 1), 4},
      // b removes the key a stands on and adds keys on either side of it.
      {&b, platform::kFnDeleteKey, "G", 4, 0, "", 0},
      {&b, platform::kFnAddKey, "GA", 5, 0, stored("GA", kLength, 1), 0},
      {&b, platform::kFnAddKey, "F2", 6, 0, stored("F2", kLength, 1), 0},
      {&a, platform::kFnFindNext, "", 0, 0, stored("GA", kLength, 1), 5},
      {&a, platform::kFnFindPrevious, "", 0, 0, stored("F2", kLength, 1), 6},
      {&b, platform::kFnDeleteKey, "F1", 2, 0, "", 0},  // the duplicate with record 2
      {&b, platform::kFnDeleteKey, "F1", 2, platform::kStatusRecordNotOnFile, "", 0},
      {&a, platform::kFnFindPrevious, "", 0, 0, stored("F1", kLength, 3), 3},
      {&a, platform::kFnFindPrevious, "", 0, 0, stored("F1", kLength, 1), 1},
      {&a, platform::kFnFindPrevious, "", 0, platform::kStatusKeyNotFound, "", 0},
      {&b, platform::kFnFindLast, "", 0, 0, stored("GA", kLength, 1), 5},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(++n) + (s.who == &a ? " a" : " b"));
    Message m = s.who->call(s.function, s.key, s.record);
    ASSERT_EQ(m.error_code, s.status);
    if (!s.found.empty()) {
      EXPECT_EQ(std::string(m.key_out, kLength), s.found);
    }
    if (s.function != platform::kFnAddKey && s.status == 0 && !s.found.empty()) {
      EXPECT_EQ(m.record_out, s.record_out);
    }
  }

  // Once both have closed it, the file is one file again.
  EXPECT_EQ(a.call(platform::kFnCloseAll).error_code, 0);
  EXPECT_EQ(b.call(platform::kFnCloseAll).error_code, 0);
  EXPECT_TRUE(std::filesystem::exists("SYS.SY"));
  EXPECT_FALSE(std::filesystem::exists("SYS.SY-wal"));
  EXPECT_FALSE(std::filesystem::exists("SYS.SY-shm"));
}

// Two programs add duplicates of one user key as fast as they can, each
// searching for the key it added and stepping on from it, while a third
// walks the file. Every request ends well, and the suffixes come out 1 to
// 2N with no number taken twice: each program's duplicates in the order it
// added them.
TEST_F(KeyedEngineSharingTest, TwoProgramsAddingAtOnceNeverTakeTheSameSuffix) {
  constexpr int kLength = 8;
  constexpr int kAdds = 150;
  OtherProgram a(kPatientMs), b(kPatientMs);
  ASSERT_TRUE(a.started() && b.started());
  ASSERT_EQ(a.call(platform::kFnCreate, "", 0, "SHARED.PD", kLength, 'D').error_code, 0);
  ASSERT_EQ(b.call(platform::kFnOpen, "", 0, "SHARED.PD").error_code, 0);
  LoopOrder loop;
  std::snprintf(loop.user_key, sizeof loop.user_key, "SAME");
  loop.steps = kAdds;
  a.start(loop);
  loop.base_record = 1000;
  b.start(loop);

  KeyedEngine walker;
  ASSERT_EQ(open_channel(walker, "SHARED.PD", 1), 0);
  int walks = 0;
  while (!a.answered() || !b.answered()) {
    std::vector<std::pair<std::string, int>> keys = all_keys(walker, 1);
    for (std::size_t i = 1; i < keys.size(); ++i) ASSERT_LT(keys[i - 1].first, keys[i].first);
    ++walks;
  }
  Message done_a = a.answer(), done_b = b.answer();
  EXPECT_EQ(done_a.failures, 0) << "first status " << done_a.first_failure;
  EXPECT_EQ(done_b.failures, 0) << "first status " << done_b.first_failure;
  EXPECT_GT(walks, 0);

  std::vector<std::pair<std::string, int>> keys = all_keys(walker, 1);
  ASSERT_EQ(keys.size(), 2u * kAdds);
  int next_a = 0, next_b = 1000;
  for (int i = 0; i < 2 * kAdds; ++i) {
    SCOPED_TRACE("duplicate " + std::to_string(i + 1));
    EXPECT_EQ(keys[i].first, stored("SAME", kLength, i + 1));
    int record = keys[i].second;
    if (record < 1000) {
      EXPECT_EQ(record, next_a++);
    } else {
      EXPECT_EQ(record, next_b++);
    }
  }
  EXPECT_EQ(next_a, kAdds);
  EXPECT_EQ(next_b, 1000 + kAdds);
}

// A long write of another program (a batch held open until the test lets it
// commit) is waited out: an add sent meanwhile goes on when the batch commits
// instead of ending in status 27, and a search sent meanwhile does not wait
// at all (busy timeout 0) and does not see the batch's key before its commit.
TEST_F(KeyedEngineSharingTest, ARequestWaitsOnlyForTheOtherProgramsWrite) {
  OtherProgram holder(kPatientMs), writer(kPatientMs), reader(0);
  ASSERT_TRUE(holder.started() && writer.started() && reader.started());
  ASSERT_EQ(holder.call(platform::kFnCreate, "", 0, "LONG.PD", 8, 'U').error_code, 0);
  ASSERT_EQ(writer.call(platform::kFnOpen, "", 0, "LONG.PD").error_code, 0);
  ASSERT_EQ(reader.call(platform::kFnOpen, "", 0, "LONG.PD").error_code, 0);
  ASSERT_EQ(writer.call(platform::kFnAddKey, "BEFORE", 1).error_code, 0);

  ASSERT_EQ(holder.begin_batch(), 0);
  ASSERT_EQ(holder.call(platform::kFnAddKey, "BATCH", 2).error_code, 0);
  holder.commit_when_told();
  EXPECT_EQ(reader.call(platform::kFnFindEqual, "BEFORE").error_code, 0);
  EXPECT_EQ(reader.call(platform::kFnFindEqual, "BATCH").error_code, platform::kStatusKeyNotFound);
  writer.start_call(platform::kFnAddKey, "WAITED", 3);
  // The add cannot end while the batch holds the file: an answer now would
  // be a refusal that did not wait.
  EXPECT_FALSE(writer.answered(200));
  holder.tell();
  EXPECT_EQ(holder.answer().error_code, 0);  // the commit
  EXPECT_EQ(writer.answer().error_code, 0);

  for (auto [key, record] : {std::pair{"BATCH"s, 2}, std::pair{"WAITED"s, 3}}) {
    Message m = reader.call(platform::kFnFindEqual, key);
    EXPECT_EQ(m.error_code, 0) << key;
    EXPECT_EQ(m.record_out, record) << key;
  }
}

// A program killed (SIGKILL) in the middle of its loop of adds, searches and
// deletes, round after round, while another program keeps adding: the other
// program's requests all end well, before and after the kill, and at the end
// the file passes SQLite's integrity check and holds exactly the keys whose
// requests had returned (and possibly the one request under way: its add,
// or its delete).
TEST_F(KeyedEngineSharingTest, AProgramKilledInTheMiddleOfItsRequestsLeavesAWholeFile) {
  constexpr int kLength = 12;  // "D": 10 bytes of user key and the suffix
  constexpr int kRounds = 6;
  constexpr int kSurvivorAdds = 30;
  OtherProgram survivor(kPatientMs);
  ASSERT_TRUE(survivor.started());
  ASSERT_EQ(survivor.call(platform::kFnCreate, "", 0, "KILL.SY", kLength, 'D').error_code, 0);

  std::vector<int> last_reported(kRounds, -1);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    OtherProgram victim(kPatientMs);
    ASSERT_TRUE(victim.started());
    ASSERT_EQ(victim.call(platform::kFnOpen, "", 0, "KILL.SY").error_code, 0);
    LoopOrder loop;
    std::snprintf(loop.user_key, sizeof loop.user_key, "K%d", round);
    loop.numbered = true;
    loop.deletes = true;
    loop.base_record = round * 1000;
    loop.steps = 9999;  // until killed
    victim.start(loop);
    auto wait_reports = [&](int count) {
      for (int i = 0; i < count; ++i) {
        std::optional<int> step = victim.report();
        ASSERT_TRUE(step.has_value());
        last_reported[round] = *step;
      }
    };
    wait_reports(10);
    LoopOrder adds;
    std::snprintf(adds.user_key, sizeof adds.user_key, "SAME");
    adds.base_record = 20000 + round * kSurvivorAdds;
    adds.steps = kSurvivorAdds;
    survivor.start(adds);
    wait_reports(5 + 3 * round);  // the kill falls at another step each round
    victim.kill();
    while (std::optional<int> step = victim.report()) last_reported[round] = *step;
    Message done = survivor.answer();
    EXPECT_EQ(done.failures, 0) << "first status " << done.first_failure;
    EXPECT_EQ(survivor.call(platform::kFnAddKey, "AFTER", round).error_code, 0);
  }
  ASSERT_EQ(survivor.call(platform::kFnCloseAll).error_code, 0);

  EXPECT_EQ(integrity("KILL.SY"), "ok");
  KeyedEngine checker;
  ASSERT_EQ(open_channel(checker, "KILL.SY", 1), 0);
  std::map<std::string, int> keys;  // user key -> record
  std::vector<int> same_records, after_records;
  for (const auto& [key, record] : all_keys(checker, 1)) {
    std::string user = key.substr(0, kLength - 2);
    user.erase(user.find_last_not_of('\0') + 1);
    if (user == "SAME") {
      same_records.push_back(record);
    } else if (user == "AFTER") {
      after_records.push_back(record);
    } else {
      EXPECT_TRUE(keys.emplace(user, record).second) << user << " twice";
    }
  }
  // The survivor's keys: all there, in the order it added them.
  ASSERT_EQ(same_records.size(), static_cast<std::size_t>(kRounds * kSurvivorAdds));
  for (int i = 0; i < kRounds * kSurvivorAdds; ++i) EXPECT_EQ(same_records[i], 20000 + i);
  ASSERT_EQ(after_records.size(), static_cast<std::size_t>(kRounds));
  for (int round = 0; round < kRounds; ++round) EXPECT_EQ(after_records[round], round);

  // The victims' keys: step i added K<round><i>, and step i (from 4 on, every
  // 4th) deleted the key of step i - 2.
  for (int round = 0; round < kRounds; ++round) {
    const int last = last_reported[round];
    SCOPED_TRACE("round " + std::to_string(round) + " killed after step " + std::to_string(last));
    ASSERT_GE(last, 14 + 3 * round);
    auto deleted_at = [](int step) { return step + 2 >= 4 && (step + 2) % 4 == 0 ? step + 2 : -1; };
    for (int step = 0; step <= last + 1; ++step) {
      char name[16];
      std::snprintf(name, sizeof name, "K%d%04d", round, step);
      auto found = keys.find(name);
      bool there = found != keys.end();
      if (there) {
        EXPECT_EQ(found->second, round * 1000 + step) << name;
        keys.erase(found);
      }
      int deletion = deleted_at(step);
      if (step == last + 1) continue;      // added or not: the request under way
      if (deletion == last + 1) continue;  // deleted or not: the request under way
      EXPECT_EQ(there, deletion < 0 || deletion > last) << name;
    }
  }
  EXPECT_TRUE(keys.empty()) << keys.size() << " keys no request added, first "
                            << (keys.empty() ? "" : keys.begin()->first);
}

// A program that only read a file and closes it after the last writer has
// gone still puts the writer's keys into the file itself: a copy of the
// file alone, once nobody has it open, holds every key.
TEST_F(KeyedEngineSharingTest, TheLastToCloseAfterAWriterLeavesEveryKeyInTheFileItself) {
  OtherProgram writer;
  ASSERT_TRUE(writer.started());
  ASSERT_EQ(writer.call(platform::kFnCreate, "", 0, "LOG.SY", 4, 'U').error_code, 0);
  ASSERT_EQ(writer.call(platform::kFnAddKey, "A", 1).error_code, 0);
  KeyedEngine reader;
  ASSERT_EQ(open_channel(reader, "LOG.SY", 1), 0);
  ASSERT_EQ(writer.call(platform::kFnAddKey, "B", 2).error_code, 0);
  ASSERT_EQ(writer.call(platform::kFnCloseAll).error_code, 0);
  EXPECT_EQ(all_keys(reader, 1),
            (std::vector<std::pair<std::string, int>>{{padded("A", 4), 1}, {padded("B", 4), 2}}));
  EngineRequest close_all;
  close_all.function = platform::kFnCloseAll;
  reader.call(close_all);

  std::filesystem::copy_file("LOG.SY", "COPY.SY");
  KeyedEngine later;
  ASSERT_EQ(open_channel(later, "COPY.SY", 1), 0);
  EXPECT_EQ(all_keys(later, 1),
            (std::vector<std::pair<std::string, int>>{{padded("A", 4), 1}, {padded("B", 4), 2}}));
}

}  // namespace
