// The error-file review: list, contents and delete.
#include "generator/error_review.h"

#include "framework/dates.h"
#include "framework/field_editor.h"
#include "framework/program.h"
#include "generator/list_cursor.h"
#include "generator/list_screen.h"
#include "platform/dos_files.h"

namespace generator {

namespace {

using framework::Program;

// A line as the contents screen shows it.
std::string shown_line(std::string_view line) {
  // The first cut keeps the copy short for a long line; the second takes the added blank off again
  // when it would stand in column 80. A 78-character line becomes 79 with its blank, a
  // 79-character line stays as it is, and an empty line becomes one blank.
  std::string shown(line.substr(0, kShownLineWidth));
  shown += ' ';
  return shown.substr(0, kShownLineWidth);
}

constexpr const char* kTitle = "PROGRAM GENERATION";
constexpr const char* kListHeading = "   GENERATION / COMPILATION / LINK ERROR FILES";
// The window covers rows 6 to 22; rows 23 to 25 are cleared by draw_frame but hold no entry.
constexpr int kHeadingRow = 5, kFirstRow = 6, kWindowRows = 17;
constexpr int kPageBack = 15, kPageForward = 14;
constexpr int kNameCol = 4, kNameWidth = 12, kKindCol = 20, kKindWidth = 50;
constexpr int kTextCol = 2;

// Common heading, the reverse bar on row 5, rows 6-25 cleared.
void draw_frame(Program& p, const std::string& heading) {
  framework::page_heading(p, kTitle);
  // Cut and padded to exactly 80, so that the reverse bar fills the row and a long file name
  // cannot run past it.
  std::string bar = heading.substr(0, 80);
  bar.resize(80, ' ');
  p.screen.COLREVERSE();
  p.screen.locate(kHeadingRow, 1);
  p.screen.PRT(bar);
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(kFirstRow, 1, 25, 80, 0, 1);
}

// Shows the window's lines from the cursor's top entry; `show` draws one
// entry on a row, rows without an entry are cleared.
template <typename Show>
void draw_window(Program& p, const ListCursor& c, int count, Show show) {
  for (int line = 1; line <= kWindowRows; ++line) {
    const int row = kFirstRow + line - 1;
    p.screen.COLNORMAL();
    // Clearing comes before the bounds check, so a row whose entry was deleted does not keep its
    // old text.
    p.screen.SCROLLWIN(row, 1, row, 80, 0, 1);
    const int entry = c.top + line - 1;
    if (entry <= count) show(row, entry - 1);
  }
}

// The key read with the cursor in column 1 of its line.
std::string read_key(Program& p, const ListCursor& c) { return read_list_key(p, kFirstRow + c.line - 1, 1); }

void show_file(Program& p, const std::string& dir, const std::string& name) {
  // Only what the screen shows is read, however large the file.
  std::vector<std::string> lines = platform::read_text_head(dir + name, kMaxShownLines, kShownLineWidth)
                                       .value_or(std::vector<std::string>());
  for (std::string& line : lines) line = shown_line(line);
  // A file that cannot be read has a count of 0 here: the contents screen stays empty and still
  // waits for a key.
  const int count = static_cast<int>(lines.size());
  draw_frame(p, " CONTENTS OF FILE " + name);
  ListCursor c{kWindowRows, kPageBack, kPageForward};
  for (;;) {
    draw_window(p, c, count, [&](int row, int i) {
      framework::display_field(p, row, kTextCol, framework::kFieldText, static_cast<int>(kShownLineWidth),
                               lines[i]);
    });
    write_list_prompts(p, kMoveCursorPrompt, "Use " + kReturnSymbol + " or ESC to return to main screen");
    const ListKey k = list_key(p.keys, read_key(p, c));
    if (k == ListKey::Leave || k == ListKey::Enter) return;
    if (k == ListKey::Refused) p.machine.sound.beep();
    else c.move(k, count);
  }
}

}  // namespace

std::vector<ErrorFile> list_error_files(const std::string& dir) {
  std::vector<ErrorFile> files;
  for (const auto& [pattern, kind] :
       {std::pair{"*.GEN", kGenerationErrorFile}, {"*.ERR", kCompilationErrorFile}}) {
    for (const std::string& name : platform::find_files(dir + pattern)) {
      // Tested before the push, so the list stops at exactly 199. The limit covers both patterns
      // together: 199 .GEN files leave no room for a .ERR file.
      if (static_cast<int>(files.size()) == kMaxErrorFiles) return files;
      files.push_back({name, kind});
    }
  }
  return files;
}

std::vector<std::string> shown_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (const std::string& line : platform::split_text_lines(bytes)) {
    if (static_cast<int>(lines.size()) == kMaxShownLines) break;
    lines.push_back(shown_line(line));
  }
  return lines;
}

// The outer loop reads the directory and starts a fresh cursor; the inner loop works on that list
// in memory. Viewing a file sets `rebuild` and so goes back to the directory, while a deletion
// only shortens the list held.
void review_error_files(Program& p) {
  const std::string dir = p.config.definition_directory;
  for (;;) {
    p.reader.KBFLUSH();
    std::vector<ErrorFile> files = list_error_files(dir);
    if (files.empty()) return;
    draw_frame(p, kListHeading);
    ListCursor c{kWindowRows, kPageBack, kPageForward};
    bool rebuild = false;
    while (!rebuild) {
      const int count = static_cast<int>(files.size());
      draw_window(p, c, count, [&](int row, int i) {
        framework::display_field(p, row, kNameCol, framework::kFieldText, kNameWidth, files[i].name);
        framework::display_field(p, row, kKindCol, framework::kFieldText, kKindWidth,
                                 std::string(files[i].kind));
      });
      write_list_prompts(p, kMoveCursorPrompt + " Use " + kRightSymbol + " to examine file.",
                         "DEL to delete file   " + kReturnSymbol + " or ESC to return to main screen");
      const ListKey k = list_key(p.keys, read_key(p, c));
      switch (k) {
        case ListKey::Leave:
        case ListKey::Enter:
          return;
        case ListKey::Refused:
          p.machine.sound.beep();
          break;
        case ListKey::Right:
          show_file(p, dir, files[c.current() - 1].name);
          rebuild = true;
          break;
        case ListKey::Delete: {
          const int row = kFirstRow + c.line - 1;
          p.screen.SCROLLWIN(row, 1, kFirstRow + kWindowRows - 1, 80, 1, 1);
          // A file that cannot be deleted still leaves the list; the next
          // list shows it again.
          platform::delete_file(dir + files[c.current() - 1].name);
          // The cursor must not move between the deletion above and this erase, since both find
          // the file by c.current().
          files.erase(files.begin() + (c.current() - 1));
          if (files.empty()) return;
          // The cursor may now stand past the end, so it is fitted to the new size. An empty list
          // has returned before this, as it has no entry to stand on.
          c.settle(static_cast<int>(files.size()));
          break;
        }
        default:
          c.move(k, count);
          break;
      }
    }
  }
}

}  // namespace generator
