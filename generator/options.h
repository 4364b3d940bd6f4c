// The generator's nine options, their defaults and the options file ".GRF"
// of a system that remembers them; the list separator rule of the linkers;
// the target dialects and their keyword sets. Pure values and whole-file
// reads and writes: no screen, no keyed files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace generator {

// The target dialect, from the code generation type of the configuration.
enum class Dialect { C, F };

// "C" or "F" (exactly); anything else is no dialect.
std::optional<Dialect> dialect_of(std::string_view code_generation_type);

// The roles of the dialect keyword set, in table order.
enum class Keyword {
  ShortArrayDeclaration,  // "DIM"
  ArrayDeclaration,       // "DECLARE" / "DIMENSION"
  SubscriptOpen,          // "[" / "("
  SubscriptClose,         // "]" / ")"
  ParameterStatement,     // "PARAMETERS" / "PARAMETER"
  IndexExtension,         // "ntx" / "idx"
  ColourWrapperOpen,      // "SCN_CLR(" / ""
  ColourWrapperClose,     // ")" / ""
  InlineConditional,      // "IF" / "IIF"
  RecordCount,            // "LASTREC()" / "RECCOUNT()"
};
inline constexpr int kKeywordCount = 10;
using KeywordSet = std::array<std::string_view, kKeywordCount>;

// The ten keywords of a dialect, in table order.
const KeywordSet& keyword_set(Dialect d);
inline std::string_view keyword(Dialect d, Keyword k) { return keyword_set(d)[static_cast<int>(k)]; }

// The linkers the Linker option accepts.
inline constexpr std::string_view kPlink86 = "PLINK86";
inline constexpr std::string_view kLink = "LINK";
inline constexpr std::string_view kTlink = "TLINK";

inline constexpr std::string_view kDefaultLibraries = "Clipper,Dorvik,Extend";
inline constexpr std::string_view kDefaultObjects = "ERRORSYS";

// Field widths of the options on the screen; a value read from a file is
// cut to them.
inline constexpr int kSwitchesWidth = 40;
inline constexpr int kListWidth = 40;  // Objects and Libraries
inline constexpr int kLinkerWidth = 8;

// The nine options. Each is the one-line text shown and edited on the
// screen; the defaults are those of a system without an options file.
struct Options {
  std::string generate = "Y";     // Y, N
  std::string networked = "Y";    // Y, N
  std::string compile = "Y";      // Y, N
  std::string all_modules = "Y";  // Y, S, N
  std::string link = "Y";         // Y, N
  std::string linker = std::string(kPlink86);
  std::string switches;  // free text
  std::string libraries = std::string(kDefaultLibraries);
  std::string objects = std::string(kDefaultObjects);

  bool operator==(const Options&) const = default;
};

// {dir}{system}.GRF; {dir}.GRF when no system is named.
std::string options_file_name(std::string_view definition_directory, std::string_view system);

// The options held by the bytes of an options file: nine delimited items
// in the order Generate, Networked, Compile, All Modules, Link, Linker,
// Switches, Libraries, Objects. A value that its option does not admit (a
// letter outside its answers, a linker not named above, a double quote in
// Switches, Objects or Libraries, a CR or LF byte inside one of them) and
// every item missing from a short file keep their defaults; texts are cut
// to their field widths. `complete` (when given) says whether all nine
// items were there and admitted.
Options parse_options(std::string_view bytes, bool* complete = nullptr);

// One line of nine quoted values separated by commas, ending CR LF.
std::string encode_options(const Options& o);

// The options of an options file, or the defaults when the file does not
// exist or cannot be read. `found` (when given) says whether it was read.
Options load_options(std::string_view file_name, bool* found = nullptr);

// Writes the options file as a whole (never half a file), unless it holds
// these very bytes already. False on failure, with the errno in `error`.
bool save_options(std::string_view file_name, const Options& o, int* error = nullptr);

// The list separator rule: while the Linker is PLINK86 every "+" in
// Libraries and Objects becomes ","; for any other linker every "," becomes
// "+".
void apply_list_separator(Options& o);

// Settles the link options for the dialect once they are loaded: for "C"
// an empty Link becomes "Y", an empty Linker PLINK86, empty Libraries and
// Objects their defaults, and then the separator rule applies; for "F" Link
// is "N" and Linker, Libraries and Objects are empty.
void settle_for_dialect(Options& o, Dialect d);

// True when the text may stand in a quoted options value (no double quote).
bool quotable(std::string_view text);

}  // namespace generator
