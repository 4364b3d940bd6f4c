// The keyed browse lists: LISTAFD chooses a system field entry ("C") and
// LISTFF a system database entry ("B") of the system definition file open on
// a channel of the caller. They hold one window's worth of entries and page
// through the index with searches relative to the first or last entry shown;
// they never open or close the channel.
#pragma once

#include <string>
#include <vector>

namespace framework {

struct Program;
class Tkam3;

// One row of a keyed page. `stem` is the entry's letter followed by its names,
// each NUL-padded to 10; an empty stem is an empty entry, which ends the page.
struct KeyedPageEntry {
  std::string text;  // what the row shows
  std::string stem;
  bool empty() const { return stem.empty(); }
};

// The page of a keyed browse list and its five ways of loading.
class KeyedPage {
 public:
  // `letter` is 'C' (system field entries) or 'B' (system database entries).
  KeyedPage(Tkam3& tkam3, int channel, char letter, int rows);

  int rows() const { return static_cast<int>(entries_.size()); }
  // Row r (from 1); an empty entry past the page.
  const KeyedPageEntry& at(int row) const;
  KeyedPageEntry& at(int row);

  // The page entry a key found gives: empty unless the status is 0 and the
  // key begins with the list's letter.
  KeyedPageEntry entry_of(const std::string& key, int status) const;
  // A page entry standing for given names, to start a search from.
  KeyedPageEntry anchor(const std::string& name, const std::string& file) const;

  // fill: entry 1 := find(entry 1), then next until the page is full or an
  // entry comes back empty (every later entry stays empty).
  void fill();
  // The entry just before entry 1, or the one just after the last entry
  // (without changing the page).
  KeyedPageEntry one_before() const;
  KeyedPageEntry one_after() const;
  // page down: entry 1 := old last entry, then the entries after it.
  void page_down();
  // page up: last entry := old entry 1, then the entries before it upwards.
  void page_up();

  // The names of an entry: field and file name, or database name and "".
  static std::string name_of(const KeyedPageEntry& entry);
  static std::string file_of(const KeyedPageEntry& entry);

 private:
  KeyedPageEntry find(const std::string& key) const;
  KeyedPageEntry next() const;
  KeyedPageEntry previous() const;
  KeyedPageEntry after(const std::string& key) const;
  KeyedPageEntry before(const std::string& key) const;

  Tkam3& tkam3_;
  int channel_;
  char letter_;
  std::vector<KeyedPageEntry> entries_;
};

// Lists the system field entries from the first one at or after `field_name`
// and `file_name`. On select both receive the chosen entry's names; on
// abandon, or when there is no system field entry at or after the start
// (then the screen is left unchanged), both are empty.
void LISTAFD(Program& p, int top, int left, int bottom, int right, std::string& field_name,
             std::string& file_name, int channel);
// Lists the system database entries from the first. On select `name` receives
// the chosen database name; otherwise it is empty.
void LISTFF(Program& p, int top, int left, int bottom, int right, std::string& name, int channel);

}  // namespace framework
