// The pick list LISTFILE, its window drawing and help lines, the description
// fetch of the file lists and the four file lists themselves. Descriptions
// are read from files that already exist, never created, and only what the
// fetch opened is closed again.
#include "framework/listfile.h"
#include "framework/frame.h"

#include <algorithm>

#include "framework/program.h"
#include "platform/dos_files.h"

namespace framework {

namespace {

constexpr int kFileListEntries = 258;  // the last always stays empty
constexpr int kFileListFilled = 257;
// Also the mark of an undescribed entry: names are padded to this width, so fetch_description
// takes a longer entry to hold its description already.
constexpr int kNameWidth = 10;      // name part of a file entry
constexpr int kBlockNameWidth = 8;  // LISTDB
constexpr int kReportRecordLength = 72;
constexpr int kReportRecord = 2;
constexpr std::size_t kDescriptionWidth = 25;

std::string cut_at_nul(std::string text) {
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

// Without a space, find gives npos and the whole text comes back.
std::string up_to_space(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// An odd space left over goes to the right: a text of 5 in a width of 80 gets 37 blanks before it
// and 38 after.
std::string centred(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, width);
  std::size_t left = (width - t.size()) / 2;
  return std::string(left, ' ') + t + std::string(width - t.size() - left, ' ');
}

// Characters `offset` on (25 of them) of the "A" entry of a keyed file, or
// nothing. The channel is closed again only when this call opened it.
std::string keyed_description(Program& p, const std::string& file, int channel, std::size_t offset) {
  int duplicates = 0, key_length = 0, status = 0;
  p.tkam3.KEYOPEN(file, channel, duplicates, key_length, status);
  // Leaves before KEYCLOSE, so a channel this call failed to open is not closed here.
  if (status != 0) return {};
  std::string found;
  int record = 0;
  p.tkam3.KEYFIND(channel, "A", 0, found, record, status);
  std::string text;
  // The size test comes first because substr throws when the offset lies past the end of the
  // record.
  if (status == 0 && found.size() > offset) text = cut_at_nul(found.substr(offset, kDescriptionWidth));
  p.tkam3.KEYCLOSE(channel);
  return text;
}

// The report description of record 2 of a report definition file, bytes 2-26
// after the one-byte flag, or nothing.
std::string report_description(Program& p, const std::string& file, int number) {
  if (p.files.open_existing(number, file, kReportRecordLength, /*read_only=*/true) != 0) return {};
  std::string record;
  std::string text;
  if (p.files.get(number, kReportRecord, record) == 0 && record.size() > 1)
    text = cut_at_nul(record.substr(1, kDescriptionWidth));
  // Reached after a failed read too, so the file number is free again for the next entry.
  p.files.close(number);
  return text;
}

// Appends the description of a file entry that has none yet. Silent on every
// failure; the next visit tries again.
void fetch_description(Program& p, std::string& entry, const std::string& directory, int channel, int mode) {
  // A failed fetch appends nothing, which leaves the entry at the name width and so open to
  // another try.
  if (entry.size() > static_cast<std::size_t>(kNameWidth)) return;
  const std::string name = up_to_space(entry);
  switch (mode) {
    case kListSystems:
      entry += keyed_description(p, directory + name + ".SY", channel, 1);
      break;
    case kListReports:
      entry += report_description(p, directory + name + ".RD", channel);
      break;
    case kListPrograms:
      entry += keyed_description(p, directory + name + ".PD", channel, 12);
      break;
    default:
      break;
  }
}

// Must name the same modes as the switch in fetch_description: a mode missing here is never
// fetched.
bool describes(int mode) { return mode == kListSystems || mode == kListReports || mode == kListPrograms; }

// A view of the caller's vector numbered from 1. Any number outside it reads as an empty entry, so
// the loops need only one end test whether the list ends at an empty entry or at the end of the
// vector. It holds a reference: descriptions added through slot() stay in the caller's vector.
class EntryList {
 public:
  explicit EntryList(std::vector<std::string>& entries) : entries_(entries) {}
  const std::string& operator[](int n) const {
    static const std::string empty;
    return n >= 1 && n <= static_cast<int>(entries_.size()) ? entries_[n - 1] : empty;
  }
  bool empty_at(int n) const { return (*this)[n].empty(); }
  std::string* slot(int n) {
    return n >= 1 && n <= static_cast<int>(entries_.size()) ? &entries_[n - 1] : nullptr;
  }
  // The highest entry PGDN may reach: `count`, but never past the list's end.
  int paging_limit(int count) const {
    // With 40 filled entries and a count of 257 the limit is 40. An empty list gives 1, which
    // keeps the current entry number from falling to 0.
    int last = 0;
    while (!empty_at(last + 1)) ++last;
    return std::max(1, std::min(count, last));
  }

 private:
  std::vector<std::string>& entries_;
};

void draw_page(ListWindow& window, const EntryList& entries, int first) {
  for (int row = 1; row <= window.rows(); ++row) {
    const int n = first + row - 1;
    if (entries.empty_at(n)) {
      // Blanks the remaining rows in one go, so that a short page leaves nothing of the page
      // before it.
      window.clear_from(row);
      return;
    }
    window.write_entry(row, entries[n], false);
  }
}

// Menu mode: the first entry whose first character is the key (upper-cased).
int entry_starting_with(const EntryList& entries, char key) {
  // Only the key is converted; the entry's first character is compared as it stands.
  key = upper_case(key);
  for (int n = 1; !entries.empty_at(n); ++n)
    if (entries[n][0] == key) return n;
  return 0;
}

// The file lists: scan, fill up to 257 entries, show, cut the result.
std::string file_list(Program& p, int top, int left, int bottom, int right, const std::string& directory,
                      const std::string& pattern, const std::string& list_directory, int channel, int mode,
                      std::size_t width) {
  std::vector<std::string> entries(kFileListEntries);
  int filled = 0;
  for (const std::string& found : platform::find_files(directory + pattern)) {
    if (filled >= kFileListFilled) break;
    // Without a folder separator find_last_of gives npos, and npos + 1 is 0: the whole name is
    // kept.
    std::string name = found.substr(found.find_last_of("/\\") + 1);
    name = upper_case(name.substr(0, name.find('.')));
    // A name that starts with a dot is empty after the cut. Stored, it would end the list at that
    // point and hide the entries after it.
    if (name.empty()) continue;
    entries[filled++] = padded(name, width);
  }
  if (filled == 0) return {};
  std::string result;
  int count = filled;
  LISTFILE(p, top, left, bottom, right, result, entries, count, list_directory, channel, mode);
  // Drops the padding and the description from the chosen entry; after an abandon the result is
  // still empty.
  return up_to_space(result);
}

}  // namespace

void ListWindow::write_entry(int row, const std::string& text, bool highlight) {
  // One column less than the interior: left 5 and right 40 give 33 characters in columns 6 to 38.
  // The lower limit of 0 keeps a very narrow window from turning into a huge unsigned width.
  const std::size_t width = static_cast<std::size_t>(std::max(0, right_ - left_ - 2));
  std::string line = " " + text;
  // Cuts a long text and pads a short one; the padding also wipes what a longer entry left on the
  // row.
  line.resize(width, ' ');
  if (highlight) screen_.COLREVERSE();
  else screen_.COLNORMAL();
  screen_.locate(top_ + row, left_ + 1);
  screen_.PRT(line);
  screen_.COLNORMAL();
}

void ListWindow::clear_from(int row) {
  // The test skips a row below the interior, where the area would have its top under its bottom.
  if (top_ + row <= bottom_ - 1) screen_.SCROLLWIN(top_ + row, left_ + 1, bottom_ - 1, right_ - 1, 0, 1);
}

void ListWindow::scroll_up() { screen_.SCROLLWIN(top_ + 1, left_ + 1, bottom_ - 1, right_ - 1, 1, 1); }
void ListWindow::scroll_down() { screen_.SCROLLWIN(top_ + 1, left_ + 1, bottom_ - 1, right_ - 1, 1, 0); }
void ListWindow::clear_window() { screen_.SCROLLWIN(top_, left_, bottom_, right_, 0, 1); }

void ListWindow::draw_frame() {
  screen_.COLNORMAL();
  screen_.double_box = 1;
  screen_.DRAWBOX(top_, left_, bottom_, right_);
}

std::string list_help_line1() {
  return std::string("Move cursor by use of ") + '\x18' + ' ' + '\x19' + " HOME END PGUP PGDN";
}

std::string list_help_line2() {
  return std::string("Use ESC to abandon selection or ") + '\x1b' + '\xd9' + " to return selection";
}

void write_list_help_lines(Program& p) {
  wait_message_rule(p, true, true);
  // With both flags down, the next message may replace the help lines without waiting.
  p.messages.row24_busy = p.messages.row25_busy = false;
  p.screen.COLNORMAL();
  p.screen.locate(24, 1);
  p.screen.PRT(centred(list_help_line1(), 80));
  p.screen.locate(25, 1);
  p.screen.PRT(centred(list_help_line2(), 80));
}

// Each pass fetches the description of the current entry if it lacks one, highlights the entry,
// reads a key, takes the highlight off and acts on the key. Moves change only `current` and `row`,
// plus the scrolling or redrawing they need; the next pass writes the new current entry.
void LISTFILE(Program& p, int top, int left, int bottom, int right, std::string& result,
              std::vector<std::string>& entry_texts, int& count, const std::string& directory, int channel,
              int mode) {
  Screen& screen = p.screen;
  const KeyTable& keys = p.keys;
  ListWindow window(screen, top, left, bottom, right);
  EntryList entries(entry_texts);
  const int rows = window.rows();

  screen.COLNORMAL();
  // Pairs with SCRREST after the loop. The ways out of the loop therefore use break; a return
  // would leave the list on the screen.
  if (mode < 5) {
    screen.SCRSAVE(1);
    window.clear_window();
  }
  window.draw_frame();
  // `row` is the window row that shows entry `current`, so current - row + 1 is the entry on the
  // first row. Each move has to keep the two in step.
  int current = 1, row = 1;
  draw_page(window, entries, current);
  write_list_help_lines(p);

  for (;;) {
    if (describes(mode))
      if (std::string* entry = entries.slot(current)) fetch_description(p, *entry, directory, channel, mode);
    window.write_entry(row, entries[current], true);
    std::string key;
    p.reader.KBREAD(key, 0, 0, keys.item(kInterruptKey), keys.item(kExecuteKey));
    // Done before any scrolling, so that the line that moves is in normal colours.
    window.write_entry(row, entries[current], false);

    if (keys.is_key(key, kEscape)) break;
    if (keys.is_key(key, kReturn)) {
      result = entries[current];
      if (mode > 4) count = current;
      break;
    }
    // ESC and RETURN are tested above and so never reach the letter search. A key that matches no
    // entry is ignored.
    if (mode > 4 && key.size() == 1) {
      if (int n = entry_starting_with(entries, key[0]); n > 0) {
        result = entries[n];
        count = n;
        break;
      }
      continue;
    }
    if (key.size() != 2) continue;

    const char code = key[1];
    if (keys.is_code(code, kUp)) {
      // On the first row the interior scrolls instead and `row` stays 1; the uncovered line is
      // filled by the next pass.
      if (row == 1) {
        if (current > 1) {
          window.scroll_down();
          --current;
        }
      } else {
        --row;
        --current;
      }
    } else if (keys.is_code(code, kDown)) {
      if (!entries.empty_at(current + 1)) {
        if (row == rows) window.scroll_up();
        else ++row;
        ++current;
      }
    } else if (keys.is_code(code, kHome) || keys.is_code(code, kHome2)) {
      // Goes to the top of the visible page, not of the list: entry 14 on row 5 leads to entry 10.
      current = current - row + 1;
      row = 1;
    } else if (keys.is_code(code, kEnd) || keys.is_code(code, kEnd2)) {
      while (!entries.empty_at(current + 1) && row < rows) {
        ++row;
        ++current;
      }
    } else if (keys.is_code(code, kPageUp)) {
      // Steps back one less than a page: with 10 rows, entry 15 leads to entry 6 and 15 is then on
      // the last row. From entry 5 the limit gives 1.
      current = std::max(1, current - rows + 1);
      row = 1;
      draw_page(window, entries, current);
    } else if (keys.is_code(code, kPageDown)) {
      // With 10 rows, entry 1 leads to entry 10. Near the end the limit holds: in a list of 40,
      // entry 35 leads to entry 40, shown alone on the page.
      current = std::min(entries.paging_limit(count), current + rows - 1);
      row = 1;
      draw_page(window, entries, current);
    }
  }
  if (mode < 5) screen.SCRREST(1);
}

void LISTSY(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result, int channel) {
  result = file_list(p, top, left, bottom, right, directory, pattern, directory, channel, kListSystems,
                     kNameWidth);
}

void LISTRP(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result, int channel) {
  result = file_list(p, top, left, bottom, right, directory, pattern, directory, channel, kListReports,
                     kNameWidth);
}

void LISTPD(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result, int channel) {
  result = file_list(p, top, left, bottom, right, directory, pattern, directory, channel, kListPrograms,
                     kNameWidth);
}

void LISTDB(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result) {
  // The plain mode fetches no description, so the empty directory and channel 0 are not used.
  result = file_list(p, top, left, bottom, right, directory, pattern, "", 0, kListPlain, kBlockNameWidth);
}

}  // namespace framework
