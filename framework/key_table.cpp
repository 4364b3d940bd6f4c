// Reading the key table TABLE.KYS.
#include "framework/key_table.h"

#include "framework/text_items.h"

namespace framework {

namespace {

constexpr double kKeyTableLocation = 1010;  // where a failure is reported

bool is_delimited_item(int n) { return n >= kType1Chars && n <= kType6Chars; }

std::string need(std::optional<std::string> value) {
  if (!value) input_past_end(kKeyTableLocation);
  return std::move(*value);
}

}  // namespace

KeyTable parse_key_table(const std::string& bytes) {
  ItemReader in(bytes);
  KeyTable table;
  table.unused = need(in.item());
  table.cancel_key_name = need(in.item());
  table.control_key_name = need(in.item());
  table.date_order = need(in.item());
  table.negative_sign = need(in.item());
  table.message_seconds = parse_integer(need(in.item()));
  for (int n = 1; n <= kKeyTableItems; ++n) {
    table.items[n] = need(is_delimited_item(n) ? in.line_item() : in.line());
  }
  return table;
}

KeyTable read_key_table() {
  // The table is read whole, so its file number (8) is closed again at once.
  return parse_key_table(read_installation_file("TABLE.KYS", kKeyTableLocation));
}

}  // namespace framework
