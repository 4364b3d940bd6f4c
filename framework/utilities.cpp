// The utility routines over the DOS file services and the machine's clock.
#include "framework/utilities.h"

#include <algorithm>

#include "platform/dos_files.h"

namespace framework {

namespace {

// Formats text to fixed widths, waits on a clock and wraps the DOS file services, with results
// going to output parameters. The text routines finish their result before assigning it, so source
// and target may be the same string, and a negative width counts as 0. FINDFIRST fills a Search
// that FINDNEXT then steps through, while LASTDT keeps its matches in a local list.
std::string first_characters(const std::string& source, int width) {
  return source.substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

// Only the low eight bits count, so code 288 gives the same character as 32.
char character(int code) { return static_cast<char>(static_cast<unsigned char>(code)); }

}  // namespace

void STRCENTRE(const std::string& source, std::string& target, int width) {
  std::string text = first_characters(source, width);
  int spare = std::max(width, 0) - static_cast<int>(text.size());
  // Integer division puts the odd blank on the right: "abc" in width 8 leaves 5 spare, 2 on the
  // left and 3 on the right.
  int left = spare / 2;
  target = std::string(static_cast<std::size_t>(left), ' ') + text +
           std::string(static_cast<std::size_t>(spare - left), ' ');
}

void STRCUT(const std::string& source, std::string& target, int code) {
  target = source.substr(0, source.find(character(code)));
}

void STRPADR(const std::string& source, std::string& target, int width, int code) {
  std::string text = first_characters(source, width);
  text.resize(static_cast<std::size_t>(std::max(width, 0)), character(code));
  target = text;
}

void STRPADL(const std::string& source, std::string& target, int width, int code) {
  std::string text = first_characters(source, width);
  // The text was cut to the width first, so this subtraction cannot go below zero.
  target = std::string(static_cast<std::size_t>(std::max(width, 0)) - text.size(), character(code)) + text;
}

void DELAY(platform::Clock& clock, int seconds) {
  if (seconds <= 0) return;
  const double start = clock.monotonic();
  for (;;) {
    // Time is measured again after each wait, so one that returns early is followed by another for
    // the rest: with 3 seconds asked and 1.2 elapsed, the next wait is 1.8.
    double elapsed = clock.monotonic() - start;
    if (elapsed >= seconds) return;
    clock.wait(seconds - elapsed);
  }
}

void FINDFIRST(Search& search, std::string& filespec, int& found) {
  // This replaces the names of an earlier search, even when nothing matches now.
  search.names = platform::find_files(filespec);
  search.next = 0;
  found = 0;
  if (search.names.empty()) return;
  filespec = search.names[search.next++];
  found = 1;
}

void FINDNEXT(Search& search, std::string& name, int& found) {
  found = 0;
  if (search.next >= search.names.size()) return;
  name = search.names[search.next++];
  found = 1;
}

void KILLFILE(const std::string& name, int& done) { done = platform::delete_file(name) ? 1 : 0; }

void RENAMEFILE(const std::string& old_name, const std::string& new_name, int& done) {
  done = platform::rename_file(old_name, new_name) ? 1 : 0;
}

void OPENFILE(platform::FileTable& files, const std::string& name, int number, const std::string& mode,
              int record_length, int& error) {
  // The record length is tested first, so random access ignores the mode. The comparison is exact:
  // a lower-case "i" means append.
  platform::FileMode wanted = record_length != 0 ? platform::FileMode::Random
                              : mode == "I"      ? platform::FileMode::Input
                              : mode == "O"      ? platform::FileMode::Output
                                                 : platform::FileMode::Append;
  // Random access skips this test, so for a number already open the answer of files.open decides.
  if (record_length == 0 && files.is_open(number)) {
    error = files.is_open_on(number, name, wanted) ? 0 : 1;
    return;
  }
  error = files.open(number, name, wanted, record_length) == 0 ? 0 : 1;
}

void LASTDT(const std::string& filespec, std::uint16_t& date, std::uint16_t& time, int& found,
            std::int64_t* seconds) {
  date = 0;
  time = 0;
  found = 0;
  if (seconds) *seconds = 0;
  std::vector<std::string> names = platform::find_files(filespec);
  if (names.empty()) return;
  // The names found carry no path, so the folder of the filespec is put back in front.
  auto stamp = platform::file_stamp(platform::folder_part(filespec) + names.front());
  if (!stamp) return;
  date = stamp->date;
  time = stamp->time;
  if (seconds) *seconds = stamp->seconds;
  found = 1;
}

}  // namespace framework
