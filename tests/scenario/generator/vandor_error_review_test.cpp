// The error-file review: the list of ".GEN" and ".ERR" files, the contents
// of one file, deleting files, the keys, and where the driver opens it.
#include "tests/scenario/generator/vandor_fixture_g3.h"

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/child_check.h"

namespace {

using vandor_test::StepsFixture;
using Ending = vandor_test::VandorFixture::Ending;
using vandor_test::centred;

// Each test makes error files, runs the review on a key script and reads the screen afterwards.
// The list fills rows 6 to 22, which is 17 entries, and the positions expected below follow from
// that number.
class VandorErrorReview : public StepsFixture {
 protected:
  // The result is true when the review returns by itself and false when the keys run out while it
  // is still open. Tests that inspect the list or a file's contents therefore expect false.
  bool review(const std::string& keys) {
    return call(keys, [](framework::Program& p) { generator::review_error_files(p); });
  }
  // The file names on the list's rows 6-22.
  std::string names_shown() const {
    std::string out;
    for (int r = 6; r <= 22; ++r) out += row(r).substr(3, 7) + " ";
    return out;
  }
  // E01.GEN ... En.GEN
  void many_files(int n) {
    // The zero before a single digit keeps the order by name equal to the order by number, so
    // entry n of the list is always En.
    for (int i = 1; i <= n; ++i)
      write(std::string("E") + (i < 10 ? "0" : "") + std::to_string(i) + ".GEN", "x\r\n");
  }
  std::string downs(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "{Down}";
    return out;
  }
};

TEST_F(VandorErrorReview, NoErrorFileReturnsAtOnceAndDrawsNothing) {
  write("PROG1.PRG", "x");
  // The list is empty because a .PRG file does not count as an error file.
  ASSERT_TRUE(review("{Wait 1}Q"));  // the pause and the key typed after it are left
  EXPECT_TRUE(screen_is_marked());
  // The two entries left are the pause and the Q, so the review returned without reading a key.
  EXPECT_EQ(tm.keyboard.pending(), 2u);
}

TEST_F(VandorErrorReview, GenerationFilesFirstThenCompilationFiles) {
  write("ZED.GEN", "a\r\n");
  write("ALPHA.ERR", "b\r\n");
  write("BETA.GEN", "c\r\n");
  // The base name has ten characters, more than the eight a DOS file name allows, so the file has
  // to stay off the list.
  write("LONGERNAME.GEN", "not a name of the family\r\n");
  ASSERT_FALSE(review(""));
  EXPECT_NE(row(3).find("PROGRAM GENERATION"), std::string::npos);
  std::string heading = "   GENERATION / COMPILATION / LINK ERROR FILES";
  heading.resize(80, ' ');
  EXPECT_EQ(row(5), heading);
  EXPECT_NE(tm.attr(5, 80), tm.attr(6, 20));  // the bar in reverse to its end
  // The files were made in the order ZED, ALPHA, BETA. The list sorts by name within each kind and
  // puts ALPHA.ERR after both .GEN files.
  EXPECT_EQ(row(6).substr(0, 52),
            "  [BETA.GEN____]  [Generation Error File____________");  // columns 4 and 20
  EXPECT_EQ(row(6).substr(0, 1), " ");                                // the cursor's blank
  EXPECT_EQ(row(7).substr(2, 14), "[ZED.GEN_____]");
  EXPECT_EQ(row(8).substr(3, 9), "ALPHA.ERR");
  EXPECT_EQ(row(8).substr(19, 27), "Compilation/Link Error File");
  // A fourth entry would stand on this row, so the blanks prove that LONGERNAME.GEN was left out.
  EXPECT_EQ(row(9), std::string(80, ' '));
  EXPECT_EQ(tm.video.cursor_row, 6);
  EXPECT_EQ(tm.video.cursor_col, 1);
  EXPECT_TRUE(tm.video.cursor_visible);
  EXPECT_EQ(row(24), centred("Move cursor by using \x18 \x19 Home End Pgup Pgdn. Use \x1a to examine file."));
  EXPECT_EQ(row(25), centred("DEL to delete file   \x1b\xd9 or ESC to return to main screen"));
}

TEST_F(VandorErrorReview, EscEnterAndTypingKeys) {
  write("A.GEN", "x\r\n");
  // The letter has no meaning in the list: it costs one beep, and the review stays open until Esc.
  ASSERT_TRUE(review("{Wait 1}x{Esc}"));
  EXPECT_EQ(tm.sound.beeps, 1);
  ASSERT_TRUE(review("{Wait 1}{Enter}"));
  EXPECT_TRUE(exists("A.GEN"));
}

TEST_F(VandorErrorReview, DeletingTheOnlyFileEndsTheReview) {
  write("PROG1.GEN", "x\r\n");
  // No Esc is typed. The review returns because the list has become empty.
  ASSERT_TRUE(review("{Wait 1}{Del}"));
  EXPECT_FALSE(exists("PROG1.GEN"));
}

TEST_F(VandorErrorReview, DeletingOnTheLastLinePullsTheNextEntryIn) {
  many_files(20);
  // Sixteen steps down from row 6 reach row 22, the last row of the window, where the 17th entry
  // stands.
  ASSERT_FALSE(review("{Wait 1}" + downs(16) + "{Del}"));
  EXPECT_FALSE(exists("E17.GEN"));
  EXPECT_EQ(row(22).substr(3, 7), "E18.GEN");
  EXPECT_EQ(tm.video.cursor_row, 22);
  // Ctrl+G is the second delete key.
  ASSERT_FALSE(review("{Wait 1}{Ctrl+G}"));
  EXPECT_FALSE(exists("E01.GEN"));
  // The cursor starts on the first entry, so E01 goes and the rest move up by one.
  EXPECT_EQ(row(6).substr(3, 7), "E02.GEN");
}

TEST_F(VandorErrorReview, CursorAndPaging) {
  many_files(20);
  struct Case {
    std::string keys;
    const char* first_shown;
    int cursor_row;
  };
  // PgDn moves the window by 14 entries, from E01 to E15. End puts entry 20 on row 22, so the top
  // is 20 - 16 = 4. Seventeen steps down reach entry 18 and scroll the window by one. Up on the
  // top row scrolls back by one, from E15 to E14.
  for (const Case& c :
       {Case{"{PgDn}", "E15.GEN", 6}, Case{"{PgDn}{PgUp}", "E01.GEN", 6}, Case{"{End}", "E04.GEN", 22},
        Case{"{End}{Home}", "E01.GEN", 6}, Case{downs(17), "E02.GEN", 22}, Case{"{PgDn}{Up}", "E14.GEN", 6},
        Case{"{End}{Down}", "E04.GEN", 22}}) {
    SCOPED_TRACE(c.keys);
    ASSERT_FALSE(review("{Wait 1}" + c.keys));
    EXPECT_EQ(row(6).substr(3, 7), c.first_shown);
    EXPECT_EQ(tm.video.cursor_row, c.cursor_row);
  }
  // PgDn only when an entry stands 17 places below the window top.
  for (const char* f : {"E18.GEN", "E19.GEN", "E20.GEN"}) platform::delete_file(f);
  // With 17 files left there is no entry 18 below a window that starts at E01, so the key changes
  // nothing.
  ASSERT_FALSE(review("{Wait 1}{PgDn}"));
  EXPECT_EQ(row(6).substr(3, 7), "E01.GEN");
}

TEST_F(VandorErrorReview, ContentsOfAFile) {
  write("BETA.GEN", "FATAL ERROR text\r\n\r\n" + std::string(100, 'w') + "\r\n");
  ASSERT_FALSE(review("{Wait 1}{Right}"));
  std::string heading = " CONTENTS OF FILE BETA.GEN";
  heading.resize(80, ' ');
  EXPECT_EQ(row(5), heading);
  // Column 1 is kept for the cursor. The text is followed by one blank and then by the underscores
  // that fill the field.
  EXPECT_EQ(row(6).substr(1, 18), "FATAL ERROR text _");
  EXPECT_EQ(row(7).substr(1, 3), " __");  // an empty line shows as one blank
  // Of the 100 characters 79 fit beside the cursor column. The rest is cut off and does not wrap,
  // as the empty row 9 shows.
  EXPECT_EQ(row(8).substr(1), std::string(79, 'w'));
  EXPECT_EQ(row(9), std::string(80, ' '));
  EXPECT_EQ(row(24), centred("Move cursor by using \x18 \x19 Home End Pgup Pgdn."));
  EXPECT_EQ(row(25), centred("Use \x1b\xd9 or ESC to return to main screen"));
  // Esc goes back to a list built afresh.
  ASSERT_FALSE(review("{Wait 1}{Right}{Esc}{Wait 1}"));
  EXPECT_NE(row(5).find("LINK ERROR FILES"), std::string::npos);
  EXPECT_EQ(row(6).substr(3, 8), "BETA.GEN");
}

// A generation error file of 3 GB (its lines, then a sparse tail) shows its
// first 200 lines within a memory limit that reading it whole would break.
TEST_F(VandorErrorReview, AHugeFileShowsItsFirstLinesWithoutBeingReadWhole) {
  std::string text;
  for (int i = 1; i <= 250; ++i) text += "line " + std::to_string(i) + "\r\n";
  write("HUGE.GEN", text);
  std::filesystem::resize_file("HUGE.GEN", 3ull << 30);
  std::optional<std::string> failure = testing_support::run_with_memory_limit(256u << 20, [&] {
    std::string said;
    if (review("{Wait 1}{Right}{End}")) said += "the review ended the program\n";
    if (row(22).substr(1, 9) != "line 200 ") said += "row 22 shows \"" + row(22) + "\"\n";
    return said;
  });
  if (!failure) GTEST_SKIP() << "no memory limit can be set here";
  EXPECT_EQ(*failure, "");
}

TEST_F(VandorErrorReview, AFileOfMoreThan200LinesShowsItsFirst200) {
  std::string text;
  for (int i = 1; i <= 250; ++i) text += "line " + std::to_string(i) + "\r\n";
  write("LONG.ERR", text);
  ASSERT_FALSE(review("{Wait 1}{Right}{End}"));
  EXPECT_EQ(row(22).substr(1, 9), "line 200 ");
  EXPECT_EQ(row(6).substr(1, 9), "line 184 ");
  EXPECT_EQ(tm.video.cursor_row, 22);
  ASSERT_FALSE(review("{Wait 1}{Right}{End}{Down}{PgDn}"));
  EXPECT_EQ(row(22).substr(1, 9), "line 200 ");
}

TEST_F(VandorErrorReview, DriverOpensItFromTheShellAndOnTheAcceptKey) {
  write("PROG1.GEN", "x\r\n");
  // The first Esc closes the review and the second leaves the prompt.
  Ending e = run("{Wait 1}{Esc}{Esc}", 0);  // from the shell: the review, then the prompt
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_TRUE(shown("DEL to delete file"));
  log.seen.clear();
  // Deleting the only file closes the review by itself, so the single Esc is left for the prompt.
  e = run("{Alt+J}{Wait 1}{Del}{Esc}", 1);  // not at the start; the accept key at the prompt
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_FALSE(exists("PROG1.GEN"));
}

}  // namespace
