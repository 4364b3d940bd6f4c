// The link command file and the command line of a batch, and the batches
// that cannot be linked.
#include "generator/batch_link.h"

#include <gtest/gtest.h>

namespace {

using generator::BatchModule;
using generator::Options;

// Builds the text of a link command file from a list of batch modules, the command line that
// starts the link, and the reason why a batch cannot be linked. The first module is the root and
// goes on the "file" line; the others become sections between "beginarea" and "endarea". This
// helper makes a module with its two middle items empty, since the tests here vary only the name,
// overlay kind and process flag.
BatchModule module(const char* name, const char* overlay = "", const char* flag = "Y") {
  return BatchModule{name, "", "", overlay, flag};
}

TEST(LinkCommandText, Cases) {
  Options defaults;  // Objects ERRORSYS, Libraries Clipper,Dorvik,Extend
  // With no objects the root's "file" line must end after the module name, without a trailing
  // comma.
  Options bare;
  bare.objects.clear();
  bare.libraries = "CLIPPER,EXTEND";
  struct Case {
    const char* what;
    const char* dir;
    std::vector<BatchModule> modules;
    Options options;
    const char* text;
  };
  // The directory goes unchanged in front of the root, output, section and overlay names, but not
  // the objects or libraries. "E" on the root has no effect, since the root is never a section,
  // and a lower-case "e" does not count as "E". A root alone still gets an empty area.
  const Case cases[] = {
      {"three modules, the second in an overlay file of its own",
       "B:",
       {module("A"), module("B", "E"), module("C")},
       defaults,
       "batch\r\nuppercase\r\nfile B:A,ERRORSYS\r\noutput B:SALES\r\nsearch Clipper,Dorvik,Extend\r\n"
       "beginarea\r\nsection into B:B.OVL file B:B\r\nsection file B:C\r\nendarea\r\n"},
      {"modules flagged N are linked too; only E makes an overlay file",
       "B:\\DEF\\",
       {module("ROOT", "E"), module("M2", "e", "N"), module("M3", "E", "N")},
       bare,
       "batch\r\nuppercase\r\nfile B:\\DEF\\ROOT\r\noutput B:\\DEF\\SALES\r\nsearch CLIPPER,EXTEND\r\n"
       "beginarea\r\nsection file B:\\DEF\\M2\r\nsection into B:\\DEF\\M3.OVL file "
       "B:\\DEF\\M3\r\nendarea\r\n"},
      {"the root module alone, no directory",
       "",
       {module("A")},
       defaults,
       "batch\r\nuppercase\r\nfile A,ERRORSYS\r\noutput SALES\r\nsearch Clipper,Dorvik,Extend\r\n"
       "beginarea\r\nendarea\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(generator::link_command_text(c.dir, "SALES", c.modules, c.options), c.text);
  }
}

TEST(LinkCommandText, FileNames) {
  EXPECT_EQ(generator::link_file_name("B:", "SALES"), "B:SALES.LNK");
  EXPECT_EQ(generator::kestrun_line("B:", "SALES"), "kestrun N B: SALES Y PLINK86\r\n");
  // Blanks separate the items, so an empty directory shows as two blanks in a row.
  EXPECT_EQ(generator::kestrun_line("", "SALES"), "kestrun N  SALES Y PLINK86\r\n");
}

TEST(LinkRefusal, Cases) {
  generator::BatchFile good = generator::parse_batch_file("A,,,\r\nB,,,E\r\n", generator::Dialect::C);
  generator::BatchFile none = generator::parse_batch_file("\"V2.0\"\r\n", generator::Dialect::C);
  generator::BatchFile twice = generator::parse_batch_file("A,,,\r\nA,,,\r\n", generator::Dialect::C);
  // An empty text means that the batch can be linked.
  EXPECT_EQ(generator::link_refusal("B:", "SALES", good), "");
  EXPECT_EQ(generator::link_refusal("", "SALES", good), "");
  // A faulty batch file is refused with the same message as its parse fault.
  EXPECT_EQ(generator::link_refusal("B:", "SALES", none), "Batch mode file holds no module line");
  EXPECT_EQ(generator::link_refusal("B:", "SALES", twice), "Batch mode file names module A twice");
  // The directory stands unquoted in the blank-separated command line, where a blank would split
  // it in two.
  EXPECT_EQ(generator::link_refusal("MY DISK/", "SALES", good),
            "Batch SALES not linked: the definition directory name holds a blank");
  // Only the refusal is checked here; its wording is left open.
  EXPECT_NE(generator::link_refusal("B:", "../X", good), "");
}

}  // namespace
