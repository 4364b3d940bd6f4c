// Any bytes as a chain file meant for VOLTRA3. The reader either refuses
// them and says why, or gives an area whose values are in their ranges
// (indicator a 16-bit number, channels 1-32767 each once with a path, a
// one-byte duplicate flag and a key length 0-32767). An area it accepts is
// accepted the same under the target name in another case, and written
// again it reads back as the same area in the same text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/chain_file.h"

namespace {

using platform::ChainArea;
using platform::OpenChannel;

bool same_channel(const OpenChannel& a, const OpenChannel& b) {
  return a.channel == b.channel && a.path == b.path && a.filename == b.filename &&
         a.duplicate_flag == b.duplicate_flag && a.key_length == b.key_length &&
         a.has_position == b.has_position && a.position == b.position;
}

bool same_area(const ChainArea& a, const ChainArea& b) {
  if (a.chain_indicator != b.chain_indicator || a.stage_values != b.stage_values ||
      a.handoff_values != b.handoff_values || a.channels.size() != b.channels.size())
    return false;
  for (std::size_t i = 0; i < a.channels.size(); ++i)
    if (!same_channel(a.channels[i], b.channels[i])) return false;
  return true;
}

void check_ranges(const ChainArea& area) {
  if (area.chain_indicator < -32768 || area.chain_indicator > 32767) __builtin_trap();
  std::set<int> numbers;
  for (const OpenChannel& c : area.channels) {
    if (c.channel < 1 || c.channel > 32767 || !numbers.insert(c.channel).second) __builtin_trap();
    if (c.path.empty() || c.key_length < 0 || c.key_length > 32767) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string reason = "unset";
  std::optional<ChainArea> area = platform::parse_chain_area(text, "VOLTRA3", &reason);
  if (!area) {
    if (reason.empty() || reason == "unset") __builtin_trap();  // a refusal says why
    return 0;
  }
  if (!reason.empty()) __builtin_trap();
  check_ranges(*area);

  std::optional<ChainArea> other_case = platform::parse_chain_area(text, "voltra3");
  if (!other_case || !same_area(*other_case, *area)) __builtin_trap();

  const std::string written = platform::format_chain_area("VOLTRA3", *area);
  std::optional<ChainArea> again = platform::parse_chain_area(written, "VOLTRA3");
  if (!again || !same_area(*again, *area)) __builtin_trap();
  if (platform::format_chain_area("VOLTRA3", *again) != written) __builtin_trap();
  return 0;
}
