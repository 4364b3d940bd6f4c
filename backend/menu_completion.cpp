// The completion of a menu program's source.
#include "backend/menu_completion.h"

#include <map>

#include "platform/dos_files.h"

namespace backend {

namespace {

// Builds a complete menu program from numbered source lines, the settings and the text of the
// support routines. complete_menu_program checks the name, sorts the lines by number in a map, and
// writes them without their numbers around a generated frame: those below 2000 inside the main
// procedure, the others after its RETURN, the support text last. Faults are found before output
// begins, so a Completion carries either the text or a reason.
constexpr int kSetUpLineC = 64, kSetUpLineF = 80;
constexpr int kFirstMenuLine = 2000;
constexpr std::size_t kNumberWidth = 5;

// The routines of the support files and the language's routines the menus
// call: a program of one of these names would stand in their place.
constexpr const char* kSupportNames[] = {"MENU_SETUP",      "MENU_DISPATCH", "DBOX",         "CENTRE",
                                         "SCN_CLR",         "STD_TEXT",      "MENU_SCREEN",  "MENU_NOTICE",
                                         "MENU_TEXT",       "DATE",          "LEFT",         "SPACE",
                                         "RIGHT",           "LEN",           "MENU_IS_NAME", "MENU_IS_OURS",
                                         "MENU_IS_PROGRAM", "MENU_ROUTINES"};

// Colour letters of the target language for the eight base colours.
constexpr const char* kColourLetters[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

// The low three bits choose the letters; the eighth value adds "+" for a bright foreground or "*"
// on the background side. colour(14, 1) takes 14 & 7 = 6 and gives "GR+/B".
std::string colour(int foreground, int background) {
  std::string c = kColourLetters[foreground & 7];
  if (foreground > 7) c += "+";
  c += "/";
  c += kColourLetters[background & 7];
  if (background > 7) c += "*";
  return c;
}

}  // namespace

MenuColours menu_colours(int foreground, int background) {
  foreground &= 15;
  background &= 15;
  // The swapped pair is cut to the base colours, since a bright foreground would turn into the "*"
  // form as a background. For 7 on 1 the three are "W/B", "B/W" and "W+/B".
  return {colour(foreground, background), colour(background & 7, foreground & 7),
          colour(foreground | 8, background)};
}

std::string date_format_of(const std::string& date_order) {
  return date_order == "E" ? "dd/mm/yy" : "mm/dd/yy";
}

// The literal has no escape for its own delimiter, so the first delimiter absent from the text is
// used: say "A" becomes 'say "A"'. Text holding all three loses its double quotes.
std::string prg_string(const std::string& text) {
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  if (text.find(']') == std::string::npos) return "[" + text + "]";
  std::string kept;
  for (char c : text)
    if (c != '"') kept += c;
  return "\"" + kept + "\"";
}

std::string program_name_fault(const std::string& program) {
  if (program.empty() || program[0] < 'A' || program[0] > 'Z')
    return "the program name " + program + " does not begin with a letter, as a procedure name must";
  // The comparison is exact; the names are in capitals.
  for (const char* taken : kSupportNames) {
    if (program == taken) return "the program name " + program + " is the name of a support routine";
  }
  return "";
}

Completion complete_menu_program(const Job& job, const std::string& numbered, const MenuSettings& settings,
                                 const std::string& support) {
  if (std::string fault = program_name_fault(job.program); !fault.empty()) return {"", fault};
  std::map<int, std::string> lines;
  int row = 0;
  for (const std::string& line : platform::split_text_lines(numbered)) {
    // Empty lines are counted too, so that the row in a message matches the file.
    ++row;
    if (line.empty()) continue;
    bool numbered_line = line.size() >= kNumberWidth;
    // numbered_line is tested before each access, so a line shorter than five characters is never
    // indexed.
    for (std::size_t i = 0; numbered_line && i < kNumberWidth; ++i)
      numbered_line = line[i] >= '0' && line[i] <= '9';
    if (!numbered_line)
      return {"", "line " + std::to_string(row) + " of " + job.file(".PRG") + " has no line number"};
    // Five checked digits cannot make stoi throw or overflow: "00064" gives 64, and the highest
    // value is 99999.
    const int number = std::stoi(line.substr(0, kNumberWidth));
    // emplace leaves the first entry in place and reports the duplicate, so no line is silently
    // lost. The map also orders the lines whatever their order in the file.
    if (!lines.emplace(number, line.substr(kNumberWidth)).second)
      return {"", "line number " + line.substr(0, kNumberWidth) + " comes twice in " + job.file(".PRG")};
  }
  const int set_up = job.dialect == Dialect::C ? kSetUpLineC : kSetUpLineF;
  if (lines.find(set_up) == lines.end())
    return {"", job.file(".PRG") + " holds no set-up line " + std::to_string(set_up)};
  // lower_bound finds the first number of 2000 or more; none at all means no menu follows the
  // set-up.
  if (lines.lower_bound(kFirstMenuLine) == lines.end()) return {"", job.file(".PRG") + " holds no menu"};

  const MenuColours colours = menu_colours(settings.foreground, settings.background);
  std::string out;
  auto put = [&out](const std::string& text) { out += text + "\r\n"; };
  put("* " + job.program + ": menu program of the system " + job.system);
  // The menus read these without the memory-variable alias.
  put("MEMVAR std_text, c_screen, c_inverse, c_uline, double_box, next_prog, screen_no, menu_msg, GetList, "
      "menu_no_0, menu_no_1, menu_no_2, menu_no_3, menu_no_4, menu_no_5, menu_no_6, menu_no_7, menu_no_8, "
      "menu_no_9");
  put("PROCEDURE " + job.program);
  put("   PRIVATE std_text[73], c_screen, c_inverse, c_uline, double_box, next_prog, screen_no, menu_msg");
  // menu_setup is called after the PRIVATE line and before the numbered set-up lines, which can
  // therefore rely on or override what it did.
  put("   menu_setup(" + prg_string(settings.title) + ", " + prg_string(colours.screen) + ", " +
      prg_string(colours.inverse) + ", " + prg_string(colours.underline) + ", " +
      prg_string(settings.date_format) + ")");
  for (auto it = lines.begin(); it != lines.end() && it->first < kFirstMenuLine; ++it) put(it->second);
  put("   menu_dispatch(" + prg_string(job.prefix) + ")");
  put("   RETURN");
  for (auto it = lines.lower_bound(kFirstMenuLine); it != lines.end(); ++it) put(it->second);
  std::string tail = support;
  // Splitting the support text and writing it through put gives its lines the same CR LF ending as
  // the rest.
  for (const std::string& line : platform::split_text_lines(tail)) put(line);
  return {out, ""};
}

}  // namespace backend
