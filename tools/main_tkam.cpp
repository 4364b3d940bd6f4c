// tkam: the keyed-file tool. Creates keyed files, loads keys from a dump,
// dumps every key in key order and shows what a file is; the way to build
// and inspect keyed files on a machine without the definition programs.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/key_dump.h"

namespace {

constexpr std::string_view kVersion = QUORVA_VERSION;  // from the build

constexpr std::string_view kHelp =
    "usage: tkam create FILE KEYLENGTH [U|D]   a new, empty keyed file\n"
    "       tkam load FILE [DUMP]               add the keys of a dump (without DUMP:\n"
    "                                           the standard input)\n"
    "       tkam dump FILE                      every key in key order\n"
    "       tkam info FILE                      key length, duplicate flag, keys\n"
    "       tkam --help | --version\n"
    "\n"
    "KEYLENGTH is 1 to 110; a D (duplicate keys) file counts its 2-byte suffix in it.\n"
    "A dump has one key per line: bytes 0x20-0x7E as they are, \\\\ for a backslash,\n"
    "\\xHH for any other byte, trailing NULs left off, then a TAB and the record\n"
    "number when it is not 1. Keys of a D file are shown without their suffix.\n";

// Gives main its exit status for a malformed command line: 2, kept apart from the 1 that main
// returns when the dump file cannot be opened.
int usage_error(const std::string& message) {
  std::cerr << "tkam: " << message << "\n"
            << "Try 'tkam --help'.\n";
  return 2;
}

// Takes decimal digits only, so a sign, a blank or an empty text gives nothing. The result can be
// 0 to 999: the range of 1 to 110 is not tested here, and main hands the number on to
// create_keyed_file as it is.
std::optional<int> parse_key_length(const std::string& text) {
  // Three digits are enough for 110 and keep the sum below far from overflowing an int; a longer
  // text such as "0110" is refused even though its value would fit.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage_error("no command");
  const std::string& command = args[0];
  const bool option = command == "--help" || command == "-h" || command == "--version";
  // Tested before either option is acted on, so "--help x" prints an error and no help text.
  if (option && args.size() > 1) return usage_error(command + " takes no arguments, found '" + args[1] + "'");
  if (command == "--help" || command == "-h") {
    std::cout << kHelp;
    return 0;
  }
  if (command == "--version") {
    std::cout << "tkam " << kVersion << "\n";
    return 0;
  }

  platform::KeyedEngine engine;
  if (command == "create") {
    if (args.size() < 3 || args.size() > 4) return usage_error("create needs FILE KEYLENGTH [U|D]");
    std::optional<int> length = parse_key_length(args[2]);
    if (!length) return usage_error("key length '" + args[2] + "' is not a number from 1 to 110");
    std::string flag = args.size() == 4 ? args[3] : "U";
    // Refuses an empty argument as well as a longer one like "UD", so flag[0] below is the whole
    // flag. Another single letter passes this test and goes on to create_keyed_file.
    if (flag.size() != 1) return usage_error("duplicate flag '" + flag + "' is not U or D");
    return tools::create_keyed_file(engine, args[1], *length, flag[0], std::cerr);
  }
  if (command == "load") {
    if (args.size() < 2 || args.size() > 3) return usage_error("load needs FILE [DUMP]");
    if (args.size() == 2) {
      // Has to come before the first read of std::cin; it lets the stream buffer by itself instead
      // of staying in step with C stdio, which speeds up a long dump.
      std::ios::sync_with_stdio(false);
      return tools::load_dump(engine, args[1], std::cin, std::cerr);
    }
    // Cleared so that a value found after a failed open is not left over from an earlier call.
    errno = 0;
    std::ifstream dump(args[2], std::ios::binary);
    if (!dump) {
      // Saved before anything is written to std::cerr, since output may change errno. EIO stands
      // in when the open left no reason, so the message never ends in "Success".
      const int error = errno != 0 ? errno : EIO;
      std::cerr << "tkam: " << args[2] << ": cannot read the dump: " << std::strerror(error) << "\n";
      return 1;
    }
    return tools::load_dump(engine, args[1], dump, std::cerr);
  }
  if (command == "dump" || command == "info") {
    if (args.size() != 2) return usage_error(command + " needs FILE");
    return command == "dump" ? tools::write_dump(engine, args[1], std::cout, std::cerr)
                             : tools::show_info(engine, args[1], std::cout, std::cerr);
  }
  return usage_error("unknown command '" + command + "'");
}
