// The text buffer of the display adapter.
#include "platform/machine.h"

namespace platform {

std::string Video::row_text(int row) const {
  std::string out(kScreenCols, ' ');
  for (int c = 1; c <= kScreenCols; ++c) out[c - 1] = static_cast<char>(at(row, c).ch);
  return out;
}

}  // namespace platform
