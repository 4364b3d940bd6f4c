// The prompt rows and the key read of the generator's list windows.
#include "generator/list_screen.h"

#include "framework/messages.h"
#include "framework/utilities.h"

namespace generator {

namespace {

// Puts two centred prompt lines under a list window and reads one key at the list cursor. A list
// has to call write_list_prompts before each read_list_key, because the read ends by clearing both
// prompt rows.
constexpr int kFirstPromptRow = 24, kSecondPromptRow = 25, kScreenCols = 80;

std::string centred(const std::string& text) {
  std::string out;
  framework::STRCENTRE(text, out, kScreenCols);
  return out;
}

}  // namespace

void write_list_prompts(framework::Program& p, const std::string& row24, const std::string& row25) {
  framework::wait_message_rule(p, true, true);
  framework::free_message_rows(p.messages);
  p.screen.COLNORMAL();
  p.screen.locate(kFirstPromptRow, 1);
  p.screen.PRT(centred(row24));
  p.screen.locate(kSecondPromptRow, 1);
  p.screen.PRT(centred(row25));
}

std::string read_list_key(framework::Program& p, int row, int col) {
  p.screen.COLNORMAL();
  p.screen.locate(row, col);
  p.screen.PRT(" ");
  p.screen.locate(row, col);
  p.screen.cursor_shape(0, p.screen.ISCOLOUR() ? 7 : 13);
  p.screen.show_cursor(true);
  std::string key;
  p.reader.KBREAD(key, 0, 0, p.keys.item(framework::kInterruptKey), p.keys.item(framework::kExecuteKey));
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(kFirstPromptRow, 1, kSecondPromptRow, kScreenCols, 0, 1);
  p.screen.show_cursor(false);
  return key;
}

}  // namespace generator
