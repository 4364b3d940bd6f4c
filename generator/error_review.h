// The error-file review: the list of the generation error files ({dir}*.GEN)
// and compilation/link error files ({dir}*.ERR) of the definition directory,
// the contents of one file, and deleting files the user no longer needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace framework {
struct Program;
}

namespace generator {

inline constexpr int kMaxErrorFiles = 199;
inline constexpr int kMaxShownLines = 200;
inline constexpr std::size_t kShownLineWidth = 79;

inline constexpr std::string_view kGenerationErrorFile = "Generation Error File";
inline constexpr std::string_view kCompilationErrorFile = "Compilation/Link Error File";

struct ErrorFile {
  std::string name;  // name and extension, as the directory search gives it
  std::string_view kind;
  bool operator==(const ErrorFile&) const = default;
};

// Every ".GEN" file of the directory, then every ".ERR" file, each group in
// directory order, at most kMaxErrorFiles in all.
std::vector<ErrorFile> list_error_files(const std::string& definition_directory);

// The lines of a file as the contents screen shows them: each line followed
// by one blank and cut to 79 characters, at most 200 lines.
std::vector<std::string> shown_lines(std::string_view bytes);

// The review. Returns at once, drawing nothing, when there is no error file;
// otherwise returns when the user leaves the list, with the screen as it
// drew it (the caller redraws its own).
void review_error_files(framework::Program& p);

}  // namespace generator
