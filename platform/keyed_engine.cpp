// The keyed-file engine on SQLite: one database per keyed file holding a
// meta row (key length, kind) and a STRICT WITHOUT ROWID table of BLOB keys,
// which SQLite orders with memcmp, shorter first. The channels of this
// process on one file share one connection, each with its own prepared
// statements and the bytes of the last key found. Every request is its own
// transaction, so other programs on the file meet a lock only while one of
// them is inside a write. Durability is SQLite's: write-ahead log,
// synchronous=FULL.
#include "platform/keyed_engine.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <compare>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/dos_files.h"

namespace platform {
namespace {

// "QKF1": marks a database as a keyed file of ours; user_version is the layout.
constexpr int kApplicationId = 0x514B4631;
constexpr int kLayoutVersion = 1;
constexpr unsigned kMaxSuffix = 0xFFFF;

using Key = std::array<unsigned char, kMaxKeyLength>;

// One statement of a channel, prepared when it is first used (a channel
// that only searches never prepares its writes), and reset straight after
// use: on a shared connection a half-read statement of one channel would
// keep another channel's write from committing.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db), sql_(sql) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  // Prepares the statement unless it is already; SQLITE_OK or the failure.
  int ready() {
    if (stmt_) return SQLITE_OK;
    if (sqlite3_prepare_v3(db_, sql_, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK)
      return SQLITE_OK;
    int rc = sqlite3_extended_errcode(db_);
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  }
  void bind_key(int index, const unsigned char* bytes, int length) {
    if (ready() == SQLITE_OK) sqlite3_bind_blob(stmt_, index, bytes, length, SQLITE_STATIC);
  }
  void bind_int(int index, int value) {
    if (ready() == SQLITE_OK) sqlite3_bind_int(stmt_, index, value);
  }

  // Steps once. SQLITE_ROW copies the row's key and record out; the
  // statement is reset in every case. A statement that cannot be prepared
  // gives the failure of its preparation.
  // Steps through every row, handing each key and record to `row`, until
  // the rows run out or `row` returns false; the statement is reset in every
  // case. SQLITE_DONE when the rows ran out, SQLITE_ROW when `row` stopped
  // them, or the failure.
  template <class Row>
  int each(Row row) {
    if (int failed = ready(); failed != SQLITE_OK) return failed;
    struct Reset {
      sqlite3_stmt* stmt;
      ~Reset() { sqlite3_reset(stmt); }
    } reset{stmt_};
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt_, 0));
      std::string_view key(blob, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, 0)));
      if (!row(key, sqlite3_column_int(stmt_, 1))) return SQLITE_ROW;
    }
    return rc;
  }

  int fetch(std::string* key = nullptr, int* record = nullptr) {
    if (int failed = ready(); failed != SQLITE_OK) return failed;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
      if (key) {
        const void* blob = sqlite3_column_blob(stmt_, 0);
        int n = sqlite3_column_bytes(stmt_, 0);
        key->assign(static_cast<const char*>(blob), static_cast<std::size_t>(n));
      }
      if (record) *record = sqlite3_column_int(stmt_, 1);
    }
    int reset = sqlite3_reset(stmt_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    return reset != SQLITE_OK ? reset : rc;
  }

 private:
  sqlite3* db_;
  const char* sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The statements of one channel.
struct Statements {
  explicit Statements(sqlite3* db)
      : equal(db, "SELECT k, rec FROM keys WHERE k = ?1"),
        greater_or_equal(db, "SELECT k, rec FROM keys WHERE k >= ?1 ORDER BY k LIMIT 1"),
        greater(db, "SELECT k, rec FROM keys WHERE k > ?1 ORDER BY k LIMIT 1"),
        less(db, "SELECT k, rec FROM keys WHERE k < ?1 ORDER BY k DESC LIMIT 1"),
        first(db, "SELECT k, rec FROM keys ORDER BY k LIMIT 1"),
        every(db, "SELECT k, rec FROM keys ORDER BY k"),
        last(db, "SELECT k, rec FROM keys ORDER BY k DESC LIMIT 1"),
        insert(db, "INSERT INTO keys(k, rec) VALUES(?1, ?2)"),
        erase(db, "DELETE FROM keys WHERE k = ?1"),
        last_in_range(db, "SELECT k, rec FROM keys WHERE k BETWEEN ?1 AND ?2 ORDER BY k DESC LIMIT 1"),
        first_in_range(db, "SELECT k, rec FROM keys WHERE k BETWEEN ?1 AND ?2 ORDER BY k LIMIT 1"),
        first_in_range_with_record(
            db, "SELECT k, rec FROM keys WHERE k BETWEEN ?1 AND ?2 AND rec = ?3 ORDER BY k LIMIT 1"),
        begin(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        rollback(db, "ROLLBACK") {}
  Statement equal, greater_or_equal, greater, less, first, every, last;
  Statement insert, erase, last_in_range, first_in_range, first_in_range_with_record;
  Statement begin, commit, rollback;
};

// One connection to one keyed file, shared by every channel of this process
// that has the file open, and closed with the last of them. It runs in the
// normal locking mode with the write-ahead log: a read sees every write that
// any program has committed before it and never waits, a write waits (up to
// the busy timeout) only for another program's write, and between requests
// the connection holds nothing another program could wait for.
struct Connection {
  sqlite3* db = nullptr;
  int busy_timeout_ms = -1;
  bool configured = false;  // on the write-ahead log, every commit synced
  bool read_only = false;   // this program may not write the file
  std::chrono::steady_clock::time_point waiting_since;
  const Statements* batch_owner = nullptr;  // the channel whose batch is open

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (db) sqlite3_close_v2(db);
  }
  // How long a request waits for another program's lock before status 27;
  // 0 or less: not at all.
  void use_timeout(int ms) {
    if (ms == busy_timeout_ms) return;
    busy_timeout_ms = ms;
    sqlite3_busy_handler(db, ms > 0 ? &Connection::wait_for_lock : nullptr, this);
  }

  // SQLite's busy handler: 1 to try the lock again after a short sleep, 0 to
  // give up once the timeout has passed since the first try. The sleeps stay
  // at 1 ms or less, so a program waiting for the write lock finds the short
  // gap between another program's back-to-back writes and does not starve
  // behind them.
  static int wait_for_lock(void* self, int tries) {
    auto* conn = static_cast<Connection*>(self);
    auto now = std::chrono::steady_clock::now();
    if (tries == 0) {
      conn->waiting_since = now;
    } else if (now - conn->waiting_since >= std::chrono::milliseconds(conn->busy_timeout_ms)) {
      return 0;
    }
    long us = std::min(100L << std::min(tries, 4), 1000L);
    timespec pause{0, us * 1000};
    ::nanosleep(&pause, nullptr);
    return 1;
  }
};

// The open connections of this process by file identity (device and inode,
// as SQLite's own locks go), so that every engine of the program reaches a
// file through one connection and never waits for its own lock. A child
// made by fork starts with none: it must not use what it inherited, nor
// open a file its parent has open (SQLite's own state of the file, its
// locks and shared log index, would be the parent's); exec first.
struct FileId {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FileId&) const = default;
};
struct ConnectionRegistry {
  pid_t owner = 0;
  std::map<FileId, std::weak_ptr<Connection>> open;
};
ConnectionRegistry& registry() {
  static ConnectionRegistry instance;
  return instance;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Puts a connection on the write-ahead log with a sync at every commit, so
// that a commit that has returned survives a killed program (and the loss
// of power), and a write that had not committed leaves nothing behind. The
// log mode is kept in the file, so this changes the file only the first
// time; a file SQLite can only read stays in the mode it has. SQLITE_OK or
// the failure code.
int use_write_ahead_log(sqlite3* db) {
  int rc = exec(db, "PRAGMA journal_mode=WAL");
  if (rc != SQLITE_OK) return rc;
  return exec(db, "PRAGMA synchronous=FULL");
}

// SQLite otherwise sets aside room for 20 pages in every page cache it
// creates and writes every one of them at once, whatever the file's size;
// pages are allocated as they are read instead. Set before SQLite starts,
// once for the process; changes nothing in what a file holds.
void hold_little_memory_at_open() {
  static const bool once = [] {
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return true;
  }();
  (void)once;
}

// How a file is opened. A file on a write-protected disk is read all the
// same: a file this program may write, with its log and the log's index
// beside it, is opened for writing; one it may only read while its log
// holds commits (a writer of the file has it open, or was killed) is read
// through that log and index; one it may only read with nothing in a log is
// read as it stands, making no side file at all: in a write-protected
// folder none could be made, and one made beside a write-protected file
// takes that file's permissions and would keep a later writer from the log.
enum class OpenMode { kReadWrite, kReadThroughLog, kAsItStands };

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

OpenMode open_mode(const std::string& path) {
  const std::string log = path + "-wal";
  const std::string index = path + "-shm";
  if (writable(path)) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (::access(folder.c_str(), W_OK | X_OK) == 0 || (writable(log) && writable(index)))
      return OpenMode::kReadWrite;
  }
  struct stat st {};
  if (::stat(log.c_str(), &st) == 0 && st.st_size > 0) return OpenMode::kReadThroughLog;
  return OpenMode::kAsItStands;
}

// A log or log index this program owns but may not write, beside a file it
// may write, was made while the file was write-protected: it takes the
// file's permissions again, as SQLite gives them to the side files it makes,
// so that the write does not fail on it.
void free_side_files(const std::string& path, const struct stat& file) {
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path + suffix;
    struct stat st {};
    if (::stat(side.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && !writable(side))
      ::chmod(side.c_str(), (file.st_mode & 0777) | S_IWUSR);
  }
}

// The URI that opens `path` as it stands: SQLite neither locks the file nor
// looks for its log, and makes no file beside it.
std::string as_it_stands_uri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri + "?immutable=1";
}

// The file a name stands for, links followed: SQLite keeps a file's log and
// log index beside the file a link names, not beside the link, so that is
// where what may be written and what a log holds are seen.
std::string file_behind_links(const std::string& path) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  return ec ? path : real.string();
}

// The connection to the regular file `named`: the one this process has open
// already, or a new one. Null when the file is not there or SQLite cannot
// open it.
std::shared_ptr<Connection> acquire_connection(const std::string& named) {
  struct stat st {};
  if (::stat(named.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const std::string path = file_behind_links(named);
  ConnectionRegistry& reg = registry();
  if (reg.owner != ::getpid()) {
    reg.open.clear();  // inherited across fork: dropped, never closed here
    reg.owner = ::getpid();
  }
  FileId id{st.st_dev, st.st_ino};
  auto found = reg.open.find(id);
  if (found != reg.open.end()) {
    if (std::shared_ptr<Connection> shared = found->second.lock()) return shared;
  }
  hold_little_memory_at_open();
  auto connection = std::make_shared<Connection>();
  const OpenMode mode = open_mode(path);
  connection->read_only = mode != OpenMode::kReadWrite;
  int rc = SQLITE_CANTOPEN;
  switch (mode) {
    case OpenMode::kReadWrite:
      free_side_files(path, st);
      rc = sqlite3_open_v2(path.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
      break;
    case OpenMode::kReadThroughLog:
      rc =
          sqlite3_open_v2(path.c_str(), &connection->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
      break;
    case OpenMode::kAsItStands:
      rc = sqlite3_open_v2(as_it_stands_uri(path).c_str(), &connection->db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
      break;
  }
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_extended_result_codes(connection->db, 1);
  // No slots for SQLite's small allocations kept ahead (some 120 KiB a
  // connection, every page of it written at the open): the few statements
  // of a channel get by with the ordinary allocator.
  sqlite3_db_config(connection->db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
  std::erase_if(reg.open, [](const auto& entry) { return entry.second.expired(); });
  reg.open[id] = connection;
  return connection;
}

struct Channel {
  std::shared_ptr<Connection> conn;
  sqlite3* db = nullptr;  // conn->db
  std::unique_ptr<Statements> sql;
  std::string path;
  std::string filename;
  char flag = 'U';
  int key_length = 0;
  std::string position;
  bool has_position = false;
  bool in_batch = false;

  Channel() = default;
  Channel(Channel&& other) noexcept { *this = std::move(other); }
  Channel& operator=(Channel&& other) noexcept {
    std::swap(conn, other.conn);
    std::swap(db, other.db);
    std::swap(sql, other.sql);
    path = std::move(other.path);
    filename = std::move(other.filename);
    flag = other.flag;
    key_length = other.key_length;
    position = std::move(other.position);
    has_position = other.has_position;
    in_batch = other.in_batch;
    return *this;
  }
  ~Channel() {
    sql.reset();  // statements before the connection
  }
  bool duplicates() const { return flag == 'D'; }
  // Another channel on this connection has a batch open: its transaction
  // must not take this channel's writes.
  bool held_by_another_batch() const {
    return conn->batch_owner != nullptr && conn->batch_owner != sql.get();
  }
};

bool is_lock_error(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Status of a failed read (search) or write (add, delete).
EngineStatus read_failure(int rc) {
  if (is_lock_error(rc)) return kStatusFileLocked;
  if ((rc & 0xFF) == SQLITE_NOTADB) return kStatusNotKeyedFile;
  if ((rc & 0xFF) == SQLITE_CORRUPT) return kStatusCorruptHeader;
  return kStatusIllegalRead;
}
EngineStatus write_failure(int rc) {
  if (is_lock_error(rc)) return kStatusFileLocked;
  if ((rc & 0xFF) == SQLITE_CONSTRAINT) return kStatusKeyAlreadyOnFile;
  if ((rc & 0xFF) == SQLITE_NOTADB) return kStatusNotKeyedFile;
  if ((rc & 0xFF) == SQLITE_CORRUPT) return kStatusCorruptHeader;
  return kStatusIllegalWrite;
}

// Status of a file whose first read failed: it could not be read at all
// (24), was locked (27), or is not a database of ours (5).
EngineStatus first_read_failure(int rc) {
  if (is_lock_error(rc)) return kStatusFileLocked;
  switch (rc & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
      return kStatusOpenError;
    default:
      return kStatusNotKeyedFile;
  }
}

// The first `length` bytes of the Key in field, NUL-padded when it is shorter.
void take_key(const std::string& key_in, int length, Key& key) {
  std::size_t n = std::min<std::size_t>(key_in.size(), static_cast<std::size_t>(length));
  std::memcpy(key.data(), key_in.data(), n);
  std::memset(key.data() + n, 0, static_cast<std::size_t>(length) - n);
}

void write_key_out(const std::string& found, EngineRequest& request) {
  request.key_out.assign(found);
  request.key_out.resize(kKeyFieldLength, '\0');
}

char normal_flag(char flag) {
  switch (flag) {
    case 'U':
    case 'u':
      return 'U';
    case 'D':
    case 'd':
      return 'D';
    default:
      return 0;
  }
}

std::string host_path(const std::string& name) {
  std::error_code ec;
  std::filesystem::path p = resolve_name(name);
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  return (ec ? p : abs).lexically_normal().string();
}

}  // namespace

struct KeyedEngine::Impl {
  int busy_timeout_ms;
  std::map<int, Channel> channels;
  std::string found;  // scratch for the key of a row, reused between calls

  // Opens an existing database read-write (SQLite falls back to read-only
  // for a write-protected file), on the connection this process has to it
  // when there is one, and checks that it is one of our keyed files.
  // Returns a status; on 0 `channel` is ready for requests.
  std::int16_t connect(const std::string& path, Channel& channel) {
    if (path.empty()) return kStatusOpenError;
    channel.conn = acquire_connection(path);
    if (!channel.conn) return kStatusOpenError;
    channel.db = channel.conn->db;
    channel.conn->use_timeout(busy_timeout_ms);
    std::int16_t status = read_layout(channel);
    if (status != kStatusOk) return status;
    if (!channel.conn->configured && !channel.conn->read_only) {
      int rc = use_write_ahead_log(channel.db);
      if (rc != SQLITE_OK) return is_lock_error(rc) ? kStatusFileLocked : kStatusOpenError;
      channel.conn->configured = true;
    }
    channel.sql = std::make_unique<Statements>(channel.db);
    // The search statement shows that the keys table is there as the layout
    // has it; the channel's other statements are prepared when first used.
    int rc = channel.sql->greater_or_equal.ready();
    if (rc != SQLITE_OK) return is_lock_error(rc) ? kStatusFileLocked : kStatusCorruptHeader;
    return kStatusOk;
  }

  // Checks the identity, the layout version and the meta row, each failure
  // with its status; on 0 the channel has the file's flag and key length.
  static std::int16_t read_layout(Channel& channel) {
    int id = 0;
    int rc = read_pragma(channel.db, "PRAGMA application_id", id);
    if (rc != SQLITE_OK) return first_read_failure(rc);
    if (id != kApplicationId) return kStatusNotKeyedFile;
    int version = 0;
    rc = read_pragma(channel.db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return is_lock_error(rc) ? kStatusFileLocked : kStatusCorruptHeader;
    if (version != kLayoutVersion) return kStatusCorruptHeader;
    Statement meta(channel.db, "SELECT kind, keylen FROM meta");
    if (rc = meta.ready(); rc != SQLITE_OK)
      return is_lock_error(rc) ? kStatusFileLocked : kStatusCorruptHeader;
    std::string kind;
    int key_length = 0;
    rc = meta.fetch(&kind, &key_length);
    if (rc != SQLITE_ROW) return is_lock_error(rc) ? kStatusFileLocked : kStatusCorruptHeader;
    return take_meta(channel, kind, key_length) ? kStatusOk : kStatusCorruptHeader;
  }

  // The meta row's kind and key length onto the channel; false when they
  // are not those of a keyed file.
  static bool take_meta(Channel& channel, const std::string& kind, int key_length) {
    char flag = kind.size() == 1 ? normal_flag(kind[0]) : 0;
    int shortest = flag == 'D' ? kDuplicateSuffixLength + 1 : 1;
    if (!flag || key_length < shortest || key_length > kMaxKeyLength) return false;
    channel.flag = flag;
    channel.key_length = key_length;
    return true;
  }

  // Reads an integer pragma; SQLITE_OK or the failure code.
  static int read_pragma(sqlite3* db, const char* sql, int& value) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        value = sqlite3_column_int(stmt, 0);
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        rc = SQLITE_NOTADB;
      }
    } else {
      rc = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(stmt);
    return rc;
  }

  // Function 1: a new file (refused when one of that name exists already).
  std::int16_t create(EngineRequest& r, Channel& channel) {
    char flag = normal_flag(r.duplicate_flag);
    if (!flag) return kStatusInvalidDuplicateSpecifier;
    int shortest = flag == 'D' ? kDuplicateSuffixLength + 1 : 1;
    if (r.key_length < shortest || r.key_length > kMaxKeyLength) return kStatusInvalidKeyLength;
    if (r.filename.empty()) return kStatusCreateError;
    std::string path = host_path(r.filename);
    // O_EXCL: never overwrite an existing file, even one created a moment ago.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return kStatusCreateError;
    ::close(fd);
    // The layout goes in as one transaction: another program that opens the
    // file meanwhile finds it empty (status 5) or whole, never half made.
    const std::string length = std::to_string(r.key_length);
    std::string schema = "BEGIN IMMEDIATE;";
    schema += "PRAGMA application_id=" + std::to_string(kApplicationId) + ";";
    schema += "PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";";
    schema += "CREATE TABLE meta(keylen INTEGER NOT NULL, kind TEXT NOT NULL) STRICT;";
    schema += "INSERT INTO meta VALUES(" + length + ", '" + flag + "');";
    schema += "CREATE TABLE keys(k BLOB PRIMARY KEY CHECK(length(k) = " + length + "),";
    schema += " rec INTEGER NOT NULL) STRICT, WITHOUT ROWID;";
    schema += "COMMIT;";
    std::shared_ptr<Connection> conn = acquire_connection(path);
    int rc = SQLITE_CANTOPEN;
    if (conn) {
      conn->use_timeout(busy_timeout_ms);
      rc = use_write_ahead_log(conn->db);
      if (rc == SQLITE_OK) rc = exec(conn->db, schema.c_str());
      if (rc != SQLITE_OK) exec(conn->db, "ROLLBACK");
    }
    if (rc != SQLITE_OK || connect(path, channel) != kStatusOk) {
      channel = Channel();
      conn.reset();  // closed before the file goes
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return kStatusCreateError;
    }
    channel.path = path;
    channel.filename = r.filename;
    channel.flag = flag;
    channel.key_length = r.key_length;
    return kStatusOk;
  }

  std::int16_t open(EngineRequest& r, Channel& channel) {
    if (r.filename.empty()) return kStatusOpenError;
    std::string path = host_path(r.filename);
    std::int16_t status = connect(path, channel);
    if (status != kStatusOk) return status;
    channel.path = path;
    channel.filename = r.filename;
    return kStatusOk;
  }

  // A search: the row found becomes the position and fills the outputs; a
  // failed search leaves no position.
  std::int16_t finish_search(Channel& c, int rc, int record, EngineRequest& r) {
    if (rc == SQLITE_ROW) {
      c.position.assign(found);
      c.has_position = true;
      write_key_out(found, r);
      r.record_out = static_cast<std::int16_t>(record);
      return kStatusOk;
    }
    c.has_position = false;
    c.position.clear();
    return rc == SQLITE_DONE ? kStatusKeyNotFound : read_failure(rc);
  }

  std::int16_t search(Channel& c, EngineRequest& r) {
    Statements& s = *c.sql;
    const int n = c.key_length;
    Key key;
    take_key(r.key_in, n, key);
    int record = 0;
    int rc = SQLITE_DONE;
    switch (r.function) {
      case kFnFindEqual:
        if (c.duplicates() && key[n - 2] == 0 && key[n - 1] == 0) {
          // A user key without a suffix finds its first duplicate.
          rc = first_duplicate(c, key, record);
        } else {
          s.equal.bind_key(1, key.data(), n);
          rc = s.equal.fetch(&found, &record);
        }
        break;
      case kFnFindGreaterOrEqual:
        s.greater_or_equal.bind_key(1, key.data(), n);
        rc = s.greater_or_equal.fetch(&found, &record);
        break;
      case kFnFindAfter:
        s.greater.bind_key(1, key.data(), n);
        rc = s.greater.fetch(&found, &record);
        break;
      case kFnFindBefore:
        s.less.bind_key(1, key.data(), n);
        rc = s.less.fetch(&found, &record);
        break;
      case kFnFindNext:
      case kFnFindPrevious: {
        if (!c.has_position) return kStatusKeyNotFound;
        Statement& st = r.function == kFnFindNext ? s.greater : s.less;
        st.bind_key(1, reinterpret_cast<const unsigned char*>(c.position.data()),
                    static_cast<int>(c.position.size()));
        rc = st.fetch(&found, &record);
        break;
      }
      case kFnFindFirst:
        rc = s.first.fetch(&found, &record);
        break;
      case kFnFindLast:
        rc = s.last.fetch(&found, &record);
        break;
    }
    return finish_search(c, rc, record, r);
  }

  // The lowest and highest possible stored key of the user key in `key`.
  static void duplicate_range(const Channel& c, const Key& key, Key& low, Key& high) {
    const int u = c.key_length - kDuplicateSuffixLength;
    low = key;
    high = key;
    low[u] = low[u + 1] = 0x00;
    high[u] = high[u + 1] = 0xFF;
  }

  int first_duplicate(Channel& c, const Key& key, int& record) {
    Key low, high;
    duplicate_range(c, key, low, high);
    Statement& st = c.sql->first_in_range;
    st.bind_key(1, low.data(), c.key_length);
    st.bind_key(2, high.data(), c.key_length);
    return st.fetch(&found, &record);
  }

  // Function 10. A "D" file gets the user key + (highest suffix + 1),
  // big-endian so that duplicates keep the order they were added in; the
  // highest suffix is read and the key added in one write, so two programs
  // adding the same user key at once never take the same suffix.
  std::int16_t add(Channel& c, EngineRequest& r) {
    if (c.held_by_another_batch()) return kStatusFileLocked;
    Statements& s = *c.sql;
    const int n = c.key_length;
    Key key;
    take_key(r.key_in, n, key);
    if (!c.duplicates()) {
      s.insert.bind_key(1, key.data(), n);
      s.insert.bind_int(2, r.record_in);
      int rc = s.insert.fetch();
      return rc == SQLITE_DONE ? kStatusOk : write_failure(rc);
    }
    std::int16_t status = as_one_write(c, [&] { return add_duplicate(c, key, r.record_in); });
    if (status == kStatusOk) write_key_out(std::string(reinterpret_cast<char*>(key.data()), n), r);
    return status;
  }

  // Runs the steps of one request (`steps` returns a status) inside one
  // write transaction, so that no other program's write falls between them:
  // BEGIN IMMEDIATE takes the file's write lock first (waiting for another
  // program's write as any write does), and COMMIT or ROLLBACK lets it go.
  // Inside the channel's batch the steps simply join the batch.
  template <class Steps>
  static std::int16_t as_one_write(Channel& c, Steps steps) {
    if (c.in_batch) return steps();
    Statements& s = *c.sql;
    int rc = s.begin.fetch();
    if (rc != SQLITE_DONE) return write_failure(rc);
    std::int16_t status = steps();
    if (status != kStatusOk) {
      s.rollback.fetch();
      return status;
    }
    rc = s.commit.fetch();
    if (rc != SQLITE_DONE) {
      s.rollback.fetch();
      return write_failure(rc);
    }
    return kStatusOk;
  }

  std::int16_t add_duplicate(Channel& c, Key& key, int record) {
    Statements& s = *c.sql;
    const int n = c.key_length;
    Key low, high;
    duplicate_range(c, key, low, high);
    s.last_in_range.bind_key(1, low.data(), n);
    s.last_in_range.bind_key(2, high.data(), n);
    int rc = s.last_in_range.fetch(&found);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return read_failure(rc);
    unsigned suffix = 1;
    if (rc == SQLITE_ROW) {
      unsigned highest =
          static_cast<unsigned char>(found[n - 2]) * 256u + static_cast<unsigned char>(found[n - 1]);
      if (highest == kMaxSuffix) return kStatusKeyAlreadyOnFile;
      suffix = highest + 1;
    }
    key[n - 2] = static_cast<unsigned char>(suffix >> 8);
    key[n - 1] = static_cast<unsigned char>(suffix & 0xFF);
    s.insert.bind_key(1, key.data(), n);
    s.insert.bind_int(2, record);
    rc = s.insert.fetch();
    return rc == SQLITE_DONE ? kStatusOk : write_failure(rc);
  }

  // Function 11. A "D" key sent without a suffix removes the first duplicate
  // carrying Data record in (13 when the key is there with other records);
  // the look-up and the delete are one write, so the key found is the key
  // removed.
  std::int16_t erase(Channel& c, EngineRequest& r) {
    if (c.held_by_another_batch()) return kStatusFileLocked;
    const int n = c.key_length;
    Key key;
    take_key(r.key_in, n, key);
    if (c.duplicates() && key[n - 2] == 0 && key[n - 1] == 0) {
      return as_one_write(c, [&] { return erase_duplicate(c, key, r.record_in); });
    }
    return erase_key(c, key);
  }

  // The first duplicate of the user key in `key` that carries `record_in`,
  // removed (13 or 14 when there is none, as for function 11).
  std::int16_t erase_duplicate(Channel& c, Key& key, int record_in) {
    Statement& st = c.sql->first_in_range_with_record;
    const int n = c.key_length;
    Key low, high;
    duplicate_range(c, key, low, high);
    st.bind_key(1, low.data(), n);
    st.bind_key(2, high.data(), n);
    st.bind_int(3, record_in);
    int rc = st.fetch(&found);
    if (rc == SQLITE_DONE) {
      int record = 0;
      rc = first_duplicate(c, key, record);
      if (rc == SQLITE_ROW) return kStatusRecordNotOnFile;
      return rc == SQLITE_DONE ? kStatusKeyNotOnFile : read_failure(rc);
    }
    if (rc != SQLITE_ROW) return read_failure(rc);
    std::memcpy(key.data(), found.data(), static_cast<std::size_t>(n));
    return erase_key(c, key);
  }

  // Removes exactly the stored key `key`: 0, or 14 when it is not there.
  std::int16_t erase_key(Channel& c, const Key& key) {
    Statements& s = *c.sql;
    const int n = c.key_length;
    s.erase.bind_key(1, key.data(), n);
    int rc = s.erase.fetch();
    if (rc != SQLITE_DONE) return write_failure(rc);
    return sqlite3_changes(c.db) > 0 ? kStatusOk : kStatusKeyNotOnFile;
  }

  void close(Channel& c) {
    if (c.in_batch) end_batch(c, c.sql->rollback);
  }

  // Ends the channel's batch with COMMIT or ROLLBACK; the step's result.
  static int end_batch(Channel& c, Statement& how) {
    int rc = how.fetch();
    if (rc != SQLITE_DONE && &how != &c.sql->rollback) return rc;
    c.in_batch = false;
    c.conn->batch_owner = nullptr;
    return rc;
  }
};

KeyedEngine::KeyedEngine(int busy_timeout_ms) : impl_(std::make_unique<Impl>()) {
  impl_->busy_timeout_ms = busy_timeout_ms;
}

KeyedEngine::~KeyedEngine() {
  for (auto& [number, channel] : impl_->channels) impl_->close(channel);
}

void KeyedEngine::call(EngineRequest& r) {
  Impl& e = *impl_;
  switch (r.function) {
    case kFnCreate:
    case kFnOpen: {
      if (e.channels.count(r.channel)) {
        r.error_code = kStatusChannelInUse;
        return;
      }
      Channel channel;
      r.error_code = r.function == kFnCreate ? e.create(r, channel) : e.open(r, channel);
      if (r.error_code != kStatusOk) return;
      r.duplicate_flag = channel.flag;
      r.key_length = static_cast<std::int16_t>(channel.key_length);
      e.channels.emplace(r.channel, std::move(channel));
      return;
    }
    case kFnCloseAll:
      for (auto& [number, channel] : e.channels) e.close(channel);
      e.channels.clear();
      r.error_code = kStatusOk;
      return;
    default:
      break;
  }
  if (r.function < kFnCreate || r.function > kFnFindBefore) {
    r.error_code = kStatusUnknownFunction;
    return;
  }
  auto it = e.channels.find(r.channel);
  if (it == e.channels.end()) {
    r.error_code = kStatusFileNotOpen;
    return;
  }
  Channel& c = it->second;
  c.conn->use_timeout(e.busy_timeout_ms);
  r.duplicate_flag = c.flag;
  r.key_length = static_cast<std::int16_t>(c.key_length);
  switch (r.function) {
    case kFnClose:
      e.close(c);
      e.channels.erase(it);
      r.error_code = kStatusOk;
      return;
    case kFnAddKey:
      r.error_code = e.add(c, r);
      return;
    case kFnDeleteKey:
      r.error_code = e.erase(c, r);
      return;
    default:
      r.error_code = e.search(c, r);
      return;
  }
}

std::vector<OpenChannel> KeyedEngine::open_channels() const {
  std::vector<OpenChannel> list;
  for (const auto& [number, c] : impl_->channels) {
    list.push_back(OpenChannel{number, c.path, c.filename, c.flag, c.key_length,
                               c.has_position ? c.position : std::string(), c.has_position});
  }
  return list;
}

bool KeyedEngine::reopen(const OpenChannel& handed) {
  if (impl_->channels.count(handed.channel)) return false;
  Channel channel;
  if (impl_->connect(handed.path, channel) != kStatusOk) return false;
  if (channel.key_length != handed.key_length || channel.flag != normal_flag(handed.duplicate_flag)) {
    return false;
  }
  channel.path = handed.path;
  channel.filename = handed.filename;
  channel.has_position =
      handed.has_position && handed.position.size() == static_cast<std::size_t>(channel.key_length);
  if (channel.has_position) channel.position = handed.position;
  impl_->channels.emplace(handed.channel, std::move(channel));
  return true;
}

int KeyedEngine::scan(int number, const std::function<bool(std::string_view, int)>& each) {
  auto it = impl_->channels.find(number);
  if (it == impl_->channels.end()) return kStatusFileNotOpen;
  Channel& c = it->second;
  c.conn->use_timeout(impl_->busy_timeout_ms);
  std::string& last = impl_->found;
  bool any = false;
  int rc = c.sql->every.each([&](std::string_view key, int record) {
    last.assign(key);
    any = true;
    return each(key, record);
  });
  c.has_position = any && (rc == SQLITE_DONE || rc == SQLITE_ROW);
  if (c.has_position) {
    c.position = last;
  } else {
    c.position.clear();
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return kStatusOk;
  return read_failure(rc);
}

int KeyedEngine::begin_batch(int number) {
  auto it = impl_->channels.find(number);
  if (it == impl_->channels.end()) return kStatusFileNotOpen;
  Channel& c = it->second;
  if (c.in_batch) return kStatusOk;
  if (c.held_by_another_batch()) return kStatusFileLocked;
  c.conn->use_timeout(impl_->busy_timeout_ms);
  int rc = c.sql->begin.fetch();
  if (rc != SQLITE_DONE) return write_failure(rc);
  c.in_batch = true;
  c.conn->batch_owner = c.sql.get();
  return kStatusOk;
}

int KeyedEngine::commit_batch(int number) {
  auto it = impl_->channels.find(number);
  if (it == impl_->channels.end()) return kStatusFileNotOpen;
  Channel& c = it->second;
  if (!c.in_batch) return kStatusOk;
  c.conn->use_timeout(impl_->busy_timeout_ms);
  int rc = Impl::end_batch(c, c.sql->commit);
  if (rc != SQLITE_DONE) {
    Impl::end_batch(c, c.sql->rollback);
    return write_failure(rc);
  }
  return kStatusOk;
}

void KeyedEngine::rollback_batch(int number) {
  auto it = impl_->channels.find(number);
  if (it == impl_->channels.end() || !it->second.in_batch) return;
  Impl::end_batch(it->second, it->second.sql->rollback);
}

}  // namespace platform

// The statically linked programs take SQLite's one call of the dynamic
// loader (for loadable extensions, which the system never loads) here
// instead (the link wraps `dlopen`): a static program then holds no loader
// that would need the build machine's shared C library at run time.
extern "C" void* __wrap_dlopen(const char*, int) { return nullptr; }
