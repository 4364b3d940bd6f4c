// The lines of a file as the error-file review shows them, and its list of
// error files.
#include "generator/error_review.h"

#include <gtest/gtest.h>

#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// Turns the text of an error file into lines for display and lists the error files of a directory.
// Both results are bounded, at 200 lines and 199 files, and what lies beyond is dropped. The blank
// is added before the cut, so a line of 100 characters ends up as 79 without one.
TEST(ShownLines, EachLineGetsABlankAndIsCutTo79) {
  const std::string long_line(100, 'x');
  EXPECT_EQ(generator::shown_lines("one\r\n\r\n" + long_line + "\r\nlast"),
            (std::vector<std::string>{"one ", " ", std::string(79, 'x'), "last "}));
  EXPECT_EQ(generator::shown_lines("a\nb\n"), (std::vector<std::string>{"a ", "b "}));
  // Byte 1A ends the text, so the "b" line is not shown. The literal is split so that "b" is not
  // read as part of the hex number.
  EXPECT_EQ(generator::shown_lines("a\r\n\x1a"
                                   "b\r\n"),
            (std::vector<std::string>{"a "}));
  EXPECT_TRUE(generator::shown_lines("").empty());
}

TEST(ShownLines, AtMost200) {
  std::string text;
  for (int i = 1; i <= 201; ++i) text += std::to_string(i) + "\r\n";
  auto lines = generator::shown_lines(text);
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines.back(), "200 ");
}

TEST(ErrorFileList, GenerationFilesFirstAndAtMost199) {
  testing_support::TempDir dir;
  // Adding 1000 gives every name four digits, so name order is also number order.
  for (int i = 1; i <= 150; ++i) testing_support::make_file("DEF/G" + std::to_string(1000 + i) + ".GEN");
  for (int i = 1; i <= 60; ++i) testing_support::make_file("DEF/E" + std::to_string(1000 + i) + ".ERR");
  testing_support::make_file("DEF/NOTE.TXT");
  auto files = generator::list_error_files("DEF/");
  ASSERT_EQ(files.size(), 199u);
  EXPECT_EQ(files.front(), (generator::ErrorFile{"G1001.GEN", generator::kGenerationErrorFile}));
  EXPECT_EQ(files[149], (generator::ErrorFile{"G1150.GEN", generator::kGenerationErrorFile}));
  EXPECT_EQ(files[150], (generator::ErrorFile{"E1001.ERR", generator::kCompilationErrorFile}));
  // The 150 generation files leave 199 - 150 = 49 places, so the compilation files stop at E1049.
  // NOTE.TXT is not listed.
  EXPECT_EQ(files.back().name, "E1049.ERR");
}

}  // namespace
