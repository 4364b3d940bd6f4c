// The generator's options: defaults, the options file's form, damaged
// options files, the list separator rule, the dialect settling and the
// dialect keyword sets.
#include "generator/options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>

#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace generator {
// Options in a failure message: as the options file line.
void PrintTo(const Options& o, std::ostream* os) { *os << encode_options(o); }
}  // namespace generator

namespace {

using generator::Dialect;
using generator::Keyword;
using generator::Options;

TEST(GeneratorOptions, DefaultsAreWrittenAsNineQuotedValues) {
  // The order of the values is the order of the members of Options, and an empty value such as
  // switches is still written, as a pair of quotes. Reading goes by position, so a value left out
  // would shift the rest.
  EXPECT_EQ(generator::encode_options(Options{}),
            "\"Y\",\"Y\",\"Y\",\"Y\",\"Y\",\"PLINK86\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"\r\n");
}

TEST(GeneratorOptions, FileValuesAreReadInFileOrderWithCommasInsideQuotes) {
  const Options expected{.generate = "N",
                         .networked = "Y",
                         .compile = "N",
                         .all_modules = "S",
                         .link = "Y",
                         .linker = "TLINK",
                         .switches = "/m /n",
                         .libraries = "A+B",
                         .objects = "X,Y"};
  // The comma in "X,Y" stands inside the quotes and stays part of objects; taken as a separator it
  // would make a tenth value.
  EXPECT_EQ(generator::parse_options("\"N\",\"Y\",\"N\",\"S\",\"Y\",\"TLINK\",\"/m /n\",\"A+B\",\"X,Y\"\r\n"),
            expected);
}

TEST(GeneratorOptions, DamagedFilesKeepDefaultsForWhatIsMissingOrRefused) {
  struct Case {
    const char* bytes;
    Options expected;
    bool complete;
  };
  Options short_file;
  short_file.generate = "N";
  Options bad_letter;  // "X" is no answer of Compile; the rest is read
  bad_letter.linker = "LINK";
  // A line break inside a text value: written again on one line, it would
  // split that line.
  Options line_break;
  line_break.libraries = "Clipper";
  // Each value stands or falls alone: with "X" for compile or QLINK for linker that one default
  // stays, and the values behind it are still taken. In the last case a line end between two
  // values separates them like a comma, so "Clipper" still lands in libraries, while the switches
  // with the break inside fall back to their default.
  const Case cases[] = {
      {"", Options{}, false},
      {"\"N\",\"Y\"", short_file, false},
      {"\"Y\",\"Y\",\"X\",\"Y\",\"Y\",\"LINK\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"", bad_letter,
       false},
      {"\"Y\",\"Y\",\"Y\",\"Y\",\"Y\",\"QLINK\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"", Options{},
       false},
      {"\x01\x02\xff\0binary", Options{}, false},
      {"\"Y\",\"Y\",\"Y\",\"Y\",\"Y\"\r\n\"PLINK86\",\"/A\n/B\",\"Clipper\",\"ERRORSYS\"\r\n", line_break,
       false},
  };
  for (const Case& c : cases) {
    // Starts as true, so the check below proves that the parser itself clears it.
    bool complete = true;
    EXPECT_EQ(generator::parse_options(c.bytes, &complete), c.expected) << c.bytes;
    EXPECT_EQ(complete, c.complete) << c.bytes;
  }
}

TEST(GeneratorOptions, LongValuesAreCutToTheirFieldWidths) {
  // At 60 characters each of the three texts is 20 over the width of 40, and the end of the text
  // is what gets cut.
  std::string long_text(60, 'L');
  Options o = generator::parse_options("\"Y\",\"Y\",\"Y\",\"Y\",\"Y\",\"PLINK86\",\"" + long_text + "\",\"" +
                                       long_text + "\",\"" + long_text + "\"");
  EXPECT_EQ(o.switches, std::string(40, 'L'));
  EXPECT_EQ(o.libraries, std::string(40, 'L'));
  EXPECT_EQ(o.objects, std::string(40, 'L'));
}

TEST(GeneratorOptions, FileRoundTripAndAbsentFileGivesDefaults) {
  // The process number in the name keeps test processes running side by side apart.
  const auto dir = std::filesystem::temp_directory_path() / ("grf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string name = dir.string() + "/DEMO.GRF";
  // Starts as true so that the load of the absent file has to clear it. It is then false before
  // the second load, which has to set it again.
  bool found = true;
  EXPECT_EQ(generator::load_options(name, &found), Options{});
  EXPECT_FALSE(found);

  Options o;
  o.generate = "N";
  o.switches = "-q";
  o.libraries = "LIB1+LIB2";
  ASSERT_TRUE(generator::save_options(name, o));
  EXPECT_EQ(testing_support::contents(name),
            "\"N\",\"Y\",\"Y\",\"Y\",\"Y\",\"PLINK86\",\"-q\",\"LIB1+LIB2\",\"ERRORSYS\"\r\n");
  EXPECT_EQ(generator::load_options(name, &found), o);
  EXPECT_TRUE(found);
  std::filesystem::remove_all(dir);
}

// Every module of a batch saves the options it read: a file that holds them
// already is left as it is (not written again), a changed one is written.
TEST(GeneratorOptions, SavingTheSameOptionsLeavesTheFileAlone) {
  testing_support::TempDir dir;
  Options o;
  ASSERT_TRUE(generator::save_options("DEMO.GRF", o));
  // Setting the time back a full day makes a rewrite visible even where file times are coarse; two
  // saves in quick succession might otherwise carry the same time.
  const auto day_ago = std::filesystem::last_write_time("DEMO.GRF") - std::chrono::hours(24);
  std::filesystem::last_write_time("DEMO.GRF", day_ago);
  ASSERT_TRUE(generator::save_options("DEMO.GRF", o));
  EXPECT_EQ(std::filesystem::last_write_time("DEMO.GRF"), day_ago);
  // One changed value is enough to have the whole file written again.
  o.all_modules = "N";
  ASSERT_TRUE(generator::save_options("DEMO.GRF", o));
  EXPECT_NE(std::filesystem::last_write_time("DEMO.GRF"), day_ago);
  EXPECT_EQ(generator::load_options("DEMO.GRF"), o);
}

TEST(GeneratorOptions, FileNameIsDirectorySystemAndExtension) {
  EXPECT_EQ(generator::options_file_name("B:", "DEMO"), "B:DEMO.GRF");
  // An empty system name is not refused; the file name is then just the extension behind the
  // directory.
  EXPECT_EQ(generator::options_file_name("B:", ""), "B:.GRF");
}

TEST(GeneratorOptions, ListSeparatorFollowsTheLinker) {
  struct Case {
    const char* linker;
    const char* libraries;
    const char* objects;
    const char* libraries_after;
    const char* objects_after;
  };
  // PLINK86 takes commas, LINK and TLINK take plus signs. Each separator in the text is brought to
  // the linker's own, so the mixed list of the third case comes out uniform, and a single name
  // stays as it is.
  const Case cases[] = {
      {"PLINK86", "Clipper+Dorvik+Extend", "ERRORSYS+MINE", "Clipper,Dorvik,Extend", "ERRORSYS,MINE"},
      {"LINK", "Clipper,Dorvik,Extend", "A,B", "Clipper+Dorvik+Extend", "A+B"},
      {"TLINK", "Clipper,Dorvik+Extend", "A", "Clipper+Dorvik+Extend", "A"},
  };
  for (const Case& c : cases) {
    Options o;
    o.linker = c.linker;
    o.libraries = c.libraries;
    o.objects = c.objects;
    generator::apply_list_separator(o);
    EXPECT_EQ(o.libraries, c.libraries_after) << c.linker;
    EXPECT_EQ(o.objects, c.objects_after) << c.linker;
  }
}

TEST(GeneratorOptions, DialectCFillsEmptyLinkOptionsAndAppliesTheRule) {
  // The four link options start out empty, so the match with the defaults shows that settling
  // filled each one.
  Options o;
  o.link = "";
  o.linker = "";
  o.libraries = "";
  o.objects = "";
  generator::settle_for_dialect(o, Dialect::C);
  EXPECT_EQ(o, Options{});  // Link Y, PLINK86, Clipper,Dorvik,Extend, ERRORSYS

  // The linker is still the default PLINK86 here, so the separator rule turns the plus signs into
  // commas.
  Options plus;
  plus.libraries = "Clipper+Dorvik+Extend";
  generator::settle_for_dialect(plus, Dialect::C);
  EXPECT_EQ(plus.libraries, "Clipper,Dorvik,Extend");
}

TEST(GeneratorOptions, DialectFHasNoLinkOptions) {
  Options o;
  generator::settle_for_dialect(o, Dialect::F);
  Options expected;  // the other options as they were
  // The link answer becomes "N" and not empty, whereas the linker and the two lists are emptied.
  expected.link = "N";
  expected.linker.clear();
  expected.libraries.clear();
  expected.objects.clear();
  EXPECT_EQ(o, expected);
}

TEST(GeneratorOptions, DialectsFromTheCodeGenerationType) {
  EXPECT_EQ(generator::dialect_of("C"), Dialect::C);
  EXPECT_EQ(generator::dialect_of("F"), Dialect::F);
  // The code has to match exactly: lower case, a leading blank or a second letter gives no
  // dialect.
  for (const char* other : {"", "c", "f", "CF", "X", " C"})
    EXPECT_FALSE(generator::dialect_of(other)) << other;
}

TEST(GeneratorOptions, KeywordSetsInTableOrder) {
  // Both sets share one order, so a Keyword picks the same place in either: SubscriptOpen is the
  // third entry and RecordCount the last.
  const generator::KeywordSet c = {"DIM", "DECLARE",  "[", "]",  "PARAMETERS",
                                   "ntx", "SCN_CLR(", ")", "IF", "LASTREC()"};
  // The two empty entries stand where dialect "C" has "SCN_CLR(" and ")". Put around a colour
  // variable they add nothing, so the same line can be built for both dialects.
  const generator::KeywordSet f = {"DIM", "DIMENSION", "(", ")",   "PARAMETER",
                                   "idx", "",          "",  "IIF", "RECCOUNT()"};
  EXPECT_EQ(generator::keyword_set(Dialect::C), c);
  EXPECT_EQ(generator::keyword_set(Dialect::F), f);
  EXPECT_EQ(generator::keyword(Dialect::C, Keyword::SubscriptOpen), "[");
  EXPECT_EQ(generator::keyword(Dialect::F, Keyword::RecordCount), "RECCOUNT()");
}

TEST(GeneratorOptions, DoubleQuotesCannotStandInAValue) {
  // Values are written between double quotes, so a quote inside would end the value early. Commas
  // and plus signs do no harm there.
  EXPECT_TRUE(generator::quotable("A,B+C"));
  EXPECT_FALSE(generator::quotable("A\"B"));
}

}  // namespace
