// The keyed browse lists LISTAFD and LISTFF: page loading relative to the
// entries shown and the key loop around it. Any engine status other than 0,
// or a key of another entry type, ends the page at that entry; nothing is
// searched from an empty entry.
#include "framework/keyed_lists.h"

#include <optional>

#include "framework/listfile.h"
#include "framework/program.h"

namespace framework {

namespace {

constexpr std::size_t kNameLength = 10;
constexpr std::size_t kDescriptionLength = 25;
constexpr std::size_t kFieldColumn = 12;    // field name and file name columns of LISTAFD
constexpr std::size_t kDatabaseColumn = 8;  // database name column of LISTFF
constexpr char kPastPrefix = '\xff';        // after a stem: skips every key beginning with it

// Names in a key are padded with NULs to a fixed width; cutting at the first one keeps the padding
// off the screen and out of the names returned.
std::string cut_at_nul(std::string text) {
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

// A key may end before the field asked for. The offset test yields an empty string there, where
// substr would throw.
std::string part(const std::string& key, std::size_t offset, std::size_t length) {
  return offset < key.size() ? cut_at_nul(key.substr(offset, length)) : std::string();
}

// The resize works both ways: a short name is filled up, a longer one is cut to 10.
std::string nul_padded(std::string name) {
  name.resize(kNameLength, '\0');
  return name;
}

std::string space_padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

KeyedPage::KeyedPage(Tkam3& tkam3, int channel, char letter, int rows)
    : tkam3_(tkam3),
      channel_(channel),
      letter_(letter),
      entries_(static_cast<std::size_t>(rows > 0 ? rows : 0)) {}

// Reading outside the page gives one shared empty entry instead of failing.
const KeyedPageEntry& KeyedPage::at(int row) const {
  static const KeyedPageEntry none;
  return row >= 1 && row <= rows() ? entries_[row - 1] : none;
}

// Overload resolution picks this one for any non-const page, even for a plain read. It throws
// outside 1..rows(), so browse tests the row before each access to a neighbour.
KeyedPageEntry& KeyedPage::at(int row) { return entries_.at(row - 1); }

// A "C" key is the letter, field name (10), file name (10) and description, so the description
// starts at offset 21; in a "B" key it starts at 11. The stem leaves the description out, which is
// why it is shorter than the key it came from.
KeyedPageEntry KeyedPage::entry_of(const std::string& key, int status) const {
  if (status != 0 || key.empty() || key[0] != letter_) return {};
  const std::string name = part(key, 1, kNameLength);
  if (letter_ == 'C') {
    const std::string file = part(key, 1 + kNameLength, kNameLength);
    const std::string description = part(key, 1 + 2 * kNameLength, kDescriptionLength);
    return {space_padded(name, kFieldColumn) + space_padded(file, kFieldColumn) + description,
            "C" + nul_padded(name) + nul_padded(file)};
  }
  const std::string description = part(key, 1 + kNameLength, kDescriptionLength);
  return {space_padded(name, kDatabaseColumn) + description, std::string(1, letter_) + nul_padded(name)};
}

// The text is only a placeholder: fill uses the stem to search and replaces the whole entry with
// the one found, so the names given need not exist.
KeyedPageEntry KeyedPage::anchor(const std::string& name, const std::string& file) const {
  std::string stem(1, letter_);
  stem += nul_padded(name.substr(0, kNameLength));
  if (letter_ == 'C') stem += nul_padded(file.substr(0, kNameLength));
  return {name, stem};
}

KeyedPageEntry KeyedPage::find(const std::string& key) const {
  std::string found;
  int record = 0, status = 0;
  tkam3_.KEYFIND(channel_, key, 1, found, record, status);
  return entry_of(found, status);
}

// No key is passed, so this continues from where the channel's last request stood. It belongs
// directly after find, after or another next.
KeyedPageEntry KeyedPage::next() const {
  std::string found;
  int record = 0, status = 0;
  tkam3_.KEYNEXT(channel_, found, record, status);
  return entry_of(found, status);
}

// The counterpart of next, with the same dependence on position; page_up calls it only following
// before or another previous.
KeyedPageEntry KeyedPage::previous() const {
  std::string found;
  int record = 0, status = 0;
  tkam3_.KEYPREV(channel_, found, record, status);
  return entry_of(found, status);
}

KeyedPageEntry KeyedPage::after(const std::string& key) const {
  std::string found;
  int record = 0, status = 0;
  tkam3_.KEYAFTER(channel_, key, 1, found, record, status);
  return entry_of(found, status);
}

KeyedPageEntry KeyedPage::before(const std::string& key) const {
  std::string found;
  int record = 0, status = 0;
  tkam3_.KEYBEFORE(channel_, key, 1, found, record, status);
  return entry_of(found, status);
}

void KeyedPage::fill() {
  if (entries_.empty()) return;
  entries_[0] = entries_[0].empty() ? KeyedPageEntry{} : find(entries_[0].stem);
  // Each entry tests the one above it, so the first empty one stops the requests and blanks
  // whatever the remaining rows held.
  for (std::size_t i = 1; i < entries_.size(); ++i)
    entries_[i] = entries_[i - 1].empty() ? KeyedPageEntry{} : next();
}

// Searches from the stem of entry 1, because the channel's position may have been left at the
// other end of the page.
KeyedPageEntry KeyedPage::one_before() const {
  if (entries_.empty() || entries_.front().empty()) return {};
  return before(entries_.front().stem);
}

// The full key continues past the stem with its description, so a search after the bare stem would
// find the last entry again; the added prefix byte steps over it. A page that is not full has an
// empty last entry and yields nothing.
KeyedPageEntry KeyedPage::one_after() const {
  if (entries_.empty() || entries_.back().empty()) return {};
  return after(entries_.back().stem + kPastPrefix);
}

// Pages overlap by one entry: with three rows, A B C becomes C D E. When nothing follows C, it
// stays alone on the page.
void KeyedPage::page_down() {
  if (entries_.empty()) return;
  const KeyedPageEntry old_last = entries_.back();
  entries_[0] = old_last;
  if (entries_.size() < 2) return;
  entries_[1] = old_last.empty() ? KeyedPageEntry{} : after(old_last.stem + kPastPrefix);
  for (std::size_t i = 2; i < entries_.size(); ++i)
    entries_[i] = entries_[i - 1].empty() ? KeyedPageEntry{} : next();
}

// Fills from the bottom up, so C D E becomes A B C. When only B precedes C, the empty entry ends
// up at the top, a gap that browse has to close.
void KeyedPage::page_up() {
  if (entries_.empty()) return;
  const KeyedPageEntry old_first = entries_.front();
  const std::size_t last = entries_.size() - 1;
  entries_[last] = old_first;
  if (last == 0) return;
  entries_[last - 1] = old_first.empty() ? KeyedPageEntry{} : before(old_first.stem);
  // The test comes before the decrement, which keeps the unsigned index from running below zero.
  // With last = 4 the body sees 2, 1, 0; with last = 1 it does not run.
  for (std::size_t i = last - 1; i-- > 0;)
    entries_[i] = entries_[i + 1].empty() ? KeyedPageEntry{} : previous();
}

std::string KeyedPage::name_of(const KeyedPageEntry& entry) { return part(entry.stem, 1, kNameLength); }

// A "B" stem is 11 characters long, so the offset lies past its end and the result is empty.
std::string KeyedPage::file_of(const KeyedPageEntry& entry) {
  return part(entry.stem, 1 + kNameLength, kNameLength);
}

namespace {

void draw_page(ListWindow& window, const KeyedPage& page) {
  for (int row = 1; row <= page.rows(); ++row) {
    if (page.at(row).empty()) {
      window.clear_from(row);
      return;
    }
    window.write_entry(row, page.at(row).text, false);
  }
}

// Takes for granted that entry 1 is filled; the answer is never below 1.
int last_row(const KeyedPage& page) {
  int row = 1;
  while (row < page.rows() && !page.at(row + 1).empty()) ++row;
  return row;
}

// The shared flow of both lists. Returns the chosen entry, or nothing on
// abandon or when the page starting at `start` is empty.
std::optional<KeyedPageEntry> browse(Program& p, int top, int left, int bottom, int right, KeyedPage& page,
                                     const KeyedPageEntry& start) {
  Screen& screen = p.screen;
  const KeyTable& keys = p.keys;
  ListWindow window(screen, top, left, bottom, right);
  const int rows = page.rows();
  if (rows < 1) return std::nullopt;

  // Slot 1, because the key reader's dialogs save into slot 2 while this list is open.
  screen.SCRSAVE(1);
  page.at(1) = start;
  page.fill();
  // The page is loaded before anything is drawn, so an empty list leaves no trace on the screen.
  if (page.at(1).empty()) {
    screen.SCRREST(1);
    return std::nullopt;
  }

  screen.COLNORMAL();
  window.clear_window();
  window.draw_frame();
  draw_page(window, page);
  write_list_help_lines(p);

  std::optional<KeyedPageEntry> chosen;
  int row = 1;
  for (;;) {
    // The current row is marked only while waiting. It is rewritten plain right after the key, so
    // scrolling and moving never carry the mark along.
    window.write_entry(row, page.at(row).text, true);
    std::string key;
    p.reader.KBREAD(key, 0, 0, keys.item(kInterruptKey), keys.item(kExecuteKey));
    window.write_entry(row, page.at(row).text, false);

    if (keys.is_key(key, kEscape)) break;
    if (keys.is_key(key, kReturn)) {
      chosen = page.at(row);
      break;
    }
    if (key.size() != 2) continue;  // single characters choose nothing here

    const char code = key[1];
    if (keys.is_code(code, kUp)) {
      if (row > 1) {
        --row;
      } else if (KeyedPageEntry got = page.one_before(); !got.empty()) {
        window.scroll_down();
        // Entries shift in step with the window, from the bottom up so that none is overwritten
        // before it is copied. The new entry 1 is drawn by the write at the top of the loop.
        for (int r = rows; r > 1; --r) page.at(r) = page.at(r - 1);
        page.at(1) = got;
      }
    } else if (keys.is_code(code, kDown)) {
      if (row < rows) {
        // On a partly filled page the bar stops at the last filled entry.
        if (!page.at(row + 1).empty()) ++row;
      } else if (KeyedPageEntry got = page.one_after(); !got.empty()) {
        window.scroll_up();
        for (int r = 1; r < rows; ++r) page.at(r) = page.at(r + 1);
        page.at(rows) = got;
      }
    } else if (keys.is_code(code, kHome) || keys.is_code(code, kHome2)) {
      row = 1;
    } else if (keys.is_code(code, kEnd) || keys.is_code(code, kEnd2)) {
      row = last_row(page);
    } else if (keys.is_code(code, kPageDown)) {
      // An empty last row means the end is already in view, and page_down would move that empty
      // entry to the top.
      if (!page.at(rows).empty()) {
        page.page_down();
        draw_page(window, page);
        row = 1;
      }
    } else if (keys.is_code(code, kPageUp)) {
      page.page_up();
      if (page.at(1).empty()) {
        // The start of the entries came before the page was full.
        int first = 1;
        while (page.at(first).empty()) ++first;
        // With five rows and only entries 1 and 2 before old entry 3, page_up leaves two empty
        // rows, then 1 2 3. Entry 1 moves to the top and fill reloads 1 to 5. The search for it
        // ends because the last row holds the old first entry.
        page.at(1) = page.at(first);
        page.fill();
      }
      draw_page(window, page);
      row = 1;
    }
  }
  screen.SCRREST(1);
  return chosen;
}

}  // namespace

void LISTAFD(Program& p, int top, int left, int bottom, int right, std::string& field_name,
             std::string& file_name, int channel) {
  // The frame takes the top and bottom lines: top 5 and bottom 16 leave 10 rows.
  KeyedPage page(p.tkam3, channel, 'C', bottom - top - 1);
  // The anchor copies the names before they are cleared; clearing first would lose the starting
  // point, and clearing at all makes abandon return empty names.
  const KeyedPageEntry start = page.anchor(field_name, file_name);
  field_name.clear();
  file_name.clear();
  if (auto chosen = browse(p, top, left, bottom, right, page, start)) {
    field_name = KeyedPage::name_of(*chosen);
    file_name = KeyedPage::file_of(*chosen);
  }
}

void LISTFF(Program& p, int top, int left, int bottom, int right, std::string& name, int channel) {
  KeyedPage page(p.tkam3, channel, 'B', bottom - top - 1);
  // Empty names give the letter followed by ten NULs, a starting point ahead of the named entries.
  const KeyedPageEntry start = page.anchor("", "");
  name.clear();
  if (auto chosen = browse(p, top, left, bottom, right, page, start)) name = KeyedPage::name_of(*chosen);
}

}  // namespace framework
