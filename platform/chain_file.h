// The chain area: the values that survive when one program of the family
// replaces another. It travels in a private file named by the environment
// variable QUORVA_CHAIN, written just before the exec and read, checked and
// deleted at the start of the next program. The format is in docs/chain-file.md.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyed_engine.h"

namespace platform {

struct ChainArea {
  int chain_indicator = 0;                      // 0 started by the launcher, 1 by the family, 2 VANDOR's own
  std::vector<std::string> stage_values;        // stage hand-over values, in order
  std::vector<std::string> handoff_values;      // the generator's hand-off values, in order
  std::vector<platform::OpenChannel> channels;  // keyed channels to reopen
};

inline constexpr int kChainFormatVersion = 1;
inline constexpr const char* kChainVariable = "QUORVA_CHAIN";

// The chain file text for `target_program`.
std::string format_chain_area(std::string_view target_program, const ChainArea& area);

// Reads chain file text meant for `expected_program` (names compared without
// regard to case). Nothing, with the reason in `reason`, when the text is not
// a chain file of this version, is meant for another program, or is damaged.
std::optional<ChainArea> parse_chain_area(std::string_view text, std::string_view expected_program,
                                          std::string* reason = nullptr);

// Writes the chain area to a fresh file of mode 0600 inside a fresh folder
// of mode 0700 under $XDG_RUNTIME_DIR (or the temporary folder). Returns its
// path, or nothing with the errno in `error`.
std::optional<std::filesystem::path> write_chain_file(std::string_view target_program, const ChainArea& area,
                                                      int* error = nullptr);

// Deletes a chain file and the private folder it was written in.
void remove_chain_file(const std::filesystem::path& path);

// The chain area handed to this program at its start. Without QUORVA_CHAIN
// the area is empty with chain indicator 0. Otherwise the variable is removed
// and the file is read and deleted (with its private folder); a file that is
// damaged, of another version or meant for another program counts as absent
// and `problem` says why. A path that is not a private regular file of this
// user is never read nor deleted, only reported.
ChainArea read_chain_area(std::string_view expected_program, std::string* problem = nullptr);

}  // namespace platform
