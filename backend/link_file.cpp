// Reading a link command file.
#include "backend/link_file.h"

#include "backend/harbour.h"
#include "platform/dos_files.h"

namespace backend {

namespace {

// Reads a link command file line by line into LinkCommands. words cuts a line at blanks and tabs,
// the first word picks the directive, and option_names splits the comma lists. Two flags follow
// the single overlay area, and the first broken rule ends the reading with its line number. What
// can only be known at the end, an open area or an absent module or output, is tested after the
// loop.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

}  // namespace

std::optional<LinkCommands> read_link_commands(const std::string& text, std::string& problem) {
  LinkCommands c;
  bool in_area = false, area_seen = false;
  int number = 0;
  // number is captured by reference, so the message names the line being read; after the loop that
  // is the last line.
  auto refuse = [&](const std::string& why) {
    problem = "line " + std::to_string(number) + " of the link command file: " + why;
    return std::nullopt;
  };
  for (const std::string& line : platform::split_text_lines(text)) {
    ++number;
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    const std::string& directive = w[0];
    if (directive == "batch" || directive == "uppercase") continue;
    if (directive == "file") {
      // A section read earlier also fills modules, so a "file" line after it is refused too; this
      // keeps the root module first. A blank after a comma makes a third word and is refused.
      if (!c.modules.empty() || w.size() != 2)
        return refuse("\"file\" must come once, with one list of names");
      std::vector<std::string> names = option_names(w[1]);
      if (names.empty()) return refuse("\"file\" names no module");
      // "file ROOT,A,B" gives the module ROOT and the objects A and B.
      c.modules.push_back(names.front());
      c.objects.assign(names.begin() + 1, names.end());
    } else if (directive == "output") {
      if (!c.output.empty() || w.size() != 2) return refuse("\"output\" must come once, with one name");
      c.output = w[1];
    } else if (directive == "search") {
      if (w.size() > 2) return refuse("\"search\" takes one list of names");
      // A later "search" replaces the earlier list; one without names leaves it as it is.
      if (w.size() == 2) c.libraries = option_names(w[1]);
    } else if (directive == "beginarea") {
      if (in_area || area_seen) return refuse("a second overlay area");
      // in_area is cleared at "endarea" but area_seen stays set, which is how a second area is
      // noticed.
      in_area = area_seen = true;
    } else if (directive == "endarea") {
      if (!in_area) return refuse("\"endarea\" outside an overlay area");
      in_area = false;
    } else if (directive == "section") {
      if (!in_area) return refuse("\"section\" outside the overlay area");
      // "section file NAME" or "section into OVERLAY file NAME"
      if (w.size() == 3 && w[1] == "file") c.modules.push_back(w[2]);
      else if (w.size() == 5 && w[1] == "into" && w[3] == "file") c.modules.push_back(w[4]);
      else return refuse("a section is \"section file NAME\" or \"section into OVERLAY file NAME\"");
    } else {
      return refuse("unknown directive \"" + directive + "\"");
    }
  }
  if (in_area) return refuse("the overlay area is not ended");
  if (c.modules.empty()) return refuse("no \"file\" line");
  if (c.output.empty()) return refuse("no \"output\" line");
  return c;
}

}  // namespace backend
