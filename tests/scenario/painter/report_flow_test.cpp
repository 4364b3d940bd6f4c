// The painter's outer flow on the demo disk: the entry screen, the four ways a
// named report can stand, creating and amending with the system association,
// deleting, and the file housekeeping of save, save under another name, quit
// and an edit that ends abnormally, checked on the bytes of the report files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "framework/main_menu.h"
#include "framework/questions.h"
#include "platform/file_faults.h"
#include "tests/scenario/painter/report_flow_fixture.h"

namespace report_flow_test {
namespace {

constexpr int kRecord = 72;

// The demo report's files as they stand before a test touches them.
struct Snapshot {
  std::string rl, rd;
  static Snapshot of(const std::string& report) {
    return {file_bytes(report + ".RL"), file_bytes(report + ".RD")};
  }
};

std::string trimmed(const std::string& row) {
  const auto first = row.find_first_not_of(' ');
  return first == std::string::npos ? "" : row.substr(first, row.find_last_not_of(' ') - first + 1);
}

void expect_unchanged(const std::string& report, const Snapshot& before) {
  EXPECT_EQ(file_bytes(report + ".RL"), before.rl) << report << ".RL";
  EXPECT_EQ(file_bytes(report + ".RD"), before.rd) << report << ".RD";
  EXPECT_FALSE(exists(report + ".brl")) << report << " backup left";
  EXPECT_FALSE(exists(report + ".brd")) << report << " backup left";
  EXPECT_FALSE(exists(report + ".bnr")) << report << " new-report mark left";
}

// Amend CUSTLIST without changing its entries: the keys up to the editor.
constexpr const char* kAmendCustlist = "CUSTLIST{Enter}A{Enter}N{Enter}";
// In the editor: down to the blank line 7, place TOWN (CUSTOMER, AO 20) from
// the system there, which writes a new field record into the ".RD" at once.
constexpr const char* kPlaceTown = "{Down}{Down}{Down}{Down}{Down}{Ctrl+F}TOWN{Enter}{Enter}";

TEST_F(ReportFlow, EntryScreenThenEscapeLeaves) {
  then(
      [&] {
        EXPECT_EQ(trimmed(tm.row(3)), "REPORT LAYOUTS") << tm.dump();
        EXPECT_EQ(text_at(8, 20, 14), "Report Name  :");
        EXPECT_EQ(text_at(10, 20, 14), "Description  :");
        EXPECT_EQ(text_at(12, 20, 14), "System Name  :");
        EXPECT_EQ(text_at(14, 20, 14), "Description  :");
        EXPECT_EQ(tm.video.at(7, 18).ch, 0xDA);  // the box's corners
        EXPECT_EQ(tm.video.at(15, 63).ch, 0xD9);
        EXPECT_EQ(text_at(2, 72, 8), "09:00:00");
        EXPECT_NE(
            tm.row(24).find("Enter at least 1 character up to a maximum of 8, A to Z and 0 to 9 allowed"),
            std::string::npos);
        EXPECT_EQ(tm.video.cursor_row, 8);
        EXPECT_EQ(tm.video.cursor_col, 36);
      },
      "{Esc}");
  EXPECT_EQ(run(), End::Exit);
}

// Without the reserved words the painter goes straight back to the main
// menu, and the menu's screen still says why.
TEST_F(ReportFlow, MissingReservedWordFileIsShownOnTheMainMenu) {
  ASSERT_TRUE(platform::delete_file("RESERVED."));
  p.after_exit = framework::main_menu;
  then(
      [&] {
        EXPECT_NE(tm.row(14).find("E. Report Definition"), std::string::npos) << tm.dump();
        EXPECT_EQ(trimmed(tm.row(24)), "Unable to open the reserved word file") << tm.dump();
      },
      "X");  // End Session
  EXPECT_EQ(run(), End::Exit);
}

TEST_F(ReportFlow, ListKeyPicksAReport) {
  then("{F2}");
  then([&] { EXPECT_EQ(tm.video.at(7, 35).ch, 0xC9) << tm.dump(); }, "{Enter}");  // double-framed list
  then(
      [&] {
        EXPECT_EQ(text_at(8, 36, 8), "CUSTLIST") << tm.dump();
        EXPECT_EQ(text_at(10, 36, 13), "Customer list");
        EXPECT_EQ(text_at(12, 36, 4), "DEMO");
        EXPECT_EQ(text_at(14, 36, 20), "Demo Sales and Stock");
        EXPECT_NE(tm.row(24).find("Amend, Delete, Print report or Re-enter name (A/D/P/R)"),
                  std::string::npos);
      },
      "R{Enter}{Esc}");
  EXPECT_EQ(run(), End::Exit);
}

// A report with only one of its two files is never opened: only its deletion
// is offered, and N leaves the file alone while Y deletes it.
TEST_F(ReportFlow, HalfReportOffersOnlyDeletion) {
  const struct {
    const char* ext;
    const char* message;
  } cases[] = {{".RL", "Report definition exists, but the associated field definition does not"},
               {".RD", "Field definitions exists, but the associated report definition does not"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    ASSERT_TRUE(platform::copy_file(std::string("CUSTLIST") + c.ext, std::string("HALF") + c.ext));
    const std::string before = file_bytes(std::string("HALF") + c.ext);
    then("HALF{Enter}");
    then(
        [&] {
          EXPECT_NE(tm.row(24).find("Please confirm deletion request (N/Y)"), std::string::npos) << tm.dump();
        },
        "N{Enter}");
    then(
        [&] {
          EXPECT_EQ(file_bytes(std::string("HALF") + c.ext), before);
          EXPECT_EQ(tm.video.cursor_row, 8);  // back at the report name
        },
        "{Enter}");
    then("Y{Enter}");
    then([&] { EXPECT_FALSE(exists(std::string("HALF") + c.ext)); }, "{Esc}");
    EXPECT_EQ(run(), End::Exit);
    EXPECT_TRUE(message_shown(c.message)) << tm.dump();
  }
}

TEST_F(ReportFlow, DeleteRemovesLayoutDefinitionAndProcessingFile) {
  ASSERT_TRUE(platform::write_whole_file("CUSTLIST.RV", "processed"));
  then("CUSTLIST{Enter}D{Enter}");
  then([&] { EXPECT_NE(tm.row(24).find("Please confirm deletion request (N/Y)"), std::string::npos); },
       "Y{Enter}");
  then([&] { EXPECT_EQ(text_at(8, 36, 8), field_text("", 8)) << "the name is cleared"; }, "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_FALSE(exists("CUSTLIST.RL"));
  EXPECT_FALSE(exists("CUSTLIST.RD"));
  EXPECT_FALSE(exists("CUSTLIST.RV"));
}

TEST_F(ReportFlow, NewReportIsCreatedOnTheDefaultSystemAndSaved) {
  then("NEWREP{Enter}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Report does not exist"), std::string::npos) << tm.dump();
        EXPECT_EQ(tm.sound.beeps, 0) << "\"Report does not exist\" comes without a beep";
        EXPECT_EQ(tm.video.cursor_row, 10);
      },
      "Weekly sales{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(12, 36, 8), field_text("DEMO", 8)) << tm.dump();
        EXPECT_NE(tm.row(24).find("Enter a previously defined System Name to be associated with the report"),
                  std::string::npos);
      },
      "{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(14, 36, 20), "Demo Sales and Stock");
        EXPECT_NE(tm.row(24).find("Proceed to create report, yes or no (Y/N)"), std::string::npos)
            << tm.dump();
        EXPECT_FALSE(exists("NEWREP.RD")) << "nothing is created before the editor starts";
      },
      "Y{Enter}");
  then("HELLO{Ctrl+E}");
  then(
      [&] {
        EXPECT_EQ(tm.row(23).substr(0, 29), "COMMAND: Save to report name:") << tm.dump();
        EXPECT_EQ(text_at(23, 31, 8), field_text("NEWREP", 8));
        EXPECT_EQ(text_at(23, 41, 12), " , then exit");
      },
      "{Enter}");
  then([&] { EXPECT_EQ(text_at(8, 36, 8), field_text("", 8)) << tm.dump(); }, "{Esc}");
  EXPECT_EQ(run(), End::Exit);

  const std::string tag(1, key_definition(painter::kSectionTag));
  const std::string header_line = (tag + "HEADER") + std::string(132 - 7, ' ');
  const std::string text_line = "HELLO" + std::string(127, ' ');
  EXPECT_EQ(file_bytes("NEWREP.RL"), header_line + "\r\n" + text_line + "\r\n");

  const std::string rd = file_bytes("NEWREP.RD");
  ASSERT_EQ(rd.size(), 14u * kRecord);
  EXPECT_EQ(rd.substr(0, 8), int16(-1) + int16(14) + int16(13) + int16(999));
  const std::string r2 = rd.substr(kRecord, kRecord);
  EXPECT_EQ(r2.substr(1, 25), nul_padded("Weekly sales", 25));
  EXPECT_EQ(r2.substr(26, 10), nul_padded("DEMO", 10));
  EXPECT_EQ(r2.substr(36, 25), nul_padded("Demo Sales and Stock", 25));
  EXPECT_EQ(r2.substr(61, 8), int16(2) + int16(132) + int16(0) + int16(0));
  for (int record = 3; record <= 14; ++record)
    EXPECT_EQ(rd.substr((record - 1) * kRecord + 1, 50), std::string(50, '\0')) << "record " << record;
  EXPECT_FALSE(exists("NEWREP.brl"));
  EXPECT_FALSE(exists("NEWREP.brd"));
}

TEST_F(ReportFlow, UnknownSystemIsRefused) {
  then("NEWREP{Enter}Weekly sales{Enter}NOSUCH{Enter}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 12) << "the system name is asked again"; }, "{Esc}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 10) << "Escape goes back to the description"; }, "{Esc}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 8); }, "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_TRUE(message_shown("System definition not found"));
  EXPECT_FALSE(exists("NEWREP.RD"));
  EXPECT_FALSE(exists("NEWREP.RL"));
}

TEST_F(ReportFlow, AmendWithChangedEntries) {
  then("CUSTLIST{Enter}A{Enter}");
  then(
      [&] {
        EXPECT_EQ(file_bytes("CUSTLIST.brl"), file_bytes("CUSTLIST.RL"));
        EXPECT_EQ(file_bytes("CUSTLIST.brd"), file_bytes("CUSTLIST.RD"));
        EXPECT_NE(tm.row(24).find("Do you wish to change the Description/System Name? (N/Y)"),
                  std::string::npos);
      },
      "Y{Enter}");
  then("Customers by town{Enter}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Enter a previously defined System name"), std::string::npos) << tm.dump();
      },
      "{Enter}");
  then([&] { EXPECT_NE(tm.row(24).find("Are your entries correct (Y/N)"), std::string::npos) << tm.dump(); },
       "Y{Enter}");
  then("{Ctrl+E}{Enter}Y{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  const std::string r2 = file_bytes("CUSTLIST.RD").substr(kRecord, kRecord);
  EXPECT_EQ(r2.substr(1, 25), nul_padded("Customers by town", 25));
  EXPECT_EQ(r2.substr(26, 10), nul_padded("DEMO", 10));
  EXPECT_FALSE(exists("CUSTLIST.brl"));
  EXPECT_FALSE(exists("CUSTLIST.brd"));
}

TEST_F(ReportFlow, EscapeAtTheChangeQuestionDeletesTheBackupsOnly) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  then("CUSTLIST{Enter}A{Enter}");
  then([&] { EXPECT_TRUE(exists("CUSTLIST.brl") && exists("CUSTLIST.brd")); }, "{Esc}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 8) << "back at the report name"; }, "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  expect_unchanged("CUSTLIST", before);
}

TEST_F(ReportFlow, SavingUnderItsOwnNameAsksToOverwrite) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  then(kAmendCustlist);
  then("{Ctrl+S}{Enter}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Report CUSTLIST already exists. Do you wish to overwrite (Y/N)"),
                  std::string::npos)
            << tm.dump();
      },
      "N{Enter}");
  then(
      [&] {
        EXPECT_EQ(tm.row(23).substr(0, 29), "COMMAND: Save to report name:") << "N goes back to the name";
        EXPECT_EQ(tm.video.cursor_row, 23);
      },
      "{Esc}");
  then("{Ctrl+Q}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Please confirm 'Quit' request (Y/N)"), std::string::npos) << tm.dump();
      },
      "Y{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  expect_unchanged("CUSTLIST", before);
}

TEST_F(ReportFlow, QuitRestoresTheBackupsByteForByte) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  then(kAmendCustlist);
  then(std::string("XYZ") + kPlaceTown);
  then([&] { EXPECT_NE(file_bytes("CUSTLIST.RD"), before.rd) << "the field is written at once"; },
       "{Ctrl+Q}Y{Enter}");
  then([&] { EXPECT_EQ(trimmed(tm.row(3)), "REPORT LAYOUTS") << "back at the entry screen"; }, "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  expect_unchanged("CUSTLIST", before);
}

TEST_F(ReportFlow, QuitOnANewReportDeletesItsDefinition) {
  then("NEWREP{Enter}Weekly sales{Enter}{Enter}Y{Enter}");
  then(std::string("HELLO") + kPlaceTown);
  then([&] { EXPECT_TRUE(exists("NEWREP.RD")); }, "{Ctrl+Q}Y{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_FALSE(exists("NEWREP.RD"));
  EXPECT_FALSE(exists("NEWREP.RL"));
}

TEST_F(ReportFlow, QuitAfterSaveAndContinueKeepsThatSave) {
  Snapshot saved;
  then("NEWREP{Enter}Weekly sales{Enter}{Enter}Y{Enter}");
  then("FIRST{Ctrl+S}{Enter}");
  then(
      [&] {
        saved = Snapshot::of("NEWREP");
        EXPECT_EQ(file_bytes("NEWREP.brl"), saved.rl) << "fresh backups of the save";
        EXPECT_EQ(file_bytes("NEWREP.brd"), saved.rd);
        EXPECT_EQ(tm.video.cursor_row, 2) << "the editor starts again at line 2";
      },
      std::string("SECOND") + kPlaceTown);
  then("{Ctrl+Q}Y{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  ASSERT_NE(saved.rl, "<missing>");
  EXPECT_EQ(saved.rl.substr(134, 5), "FIRST");
  expect_unchanged("NEWREP", saved);
}

TEST_F(ReportFlow, SaveAndExitToANewNameLeavesTheOldReportAsBefore) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  ASSERT_TRUE(platform::write_whole_file("CUSTLIST.RV", "processed report"));
  then(kAmendCustlist);
  then(std::string("XYZ") + kPlaceTown + "{Ctrl+E}");
  then("NEWREP{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);

  expect_unchanged("CUSTLIST", before);
  EXPECT_EQ(file_bytes("CUSTLIST.RV"), "processed report");
  EXPECT_EQ(file_bytes("NEWREP.RV"), "processed report");
  EXPECT_FALSE(exists("NEWREP.brl"));
  EXPECT_FALSE(exists("NEWREP.brd"));
  for (const char* stored : {"NEWREP.RL", "NEWREP.RD", "NEWREP.RV", "CUSTLIST.RL", "CUSTLIST.RD"})
    EXPECT_TRUE(std::filesystem::exists(stored)) << stored << " named in upper case on the disk";

  // The edit under the new name: the demo layout (width 80) with "XYZ" on
  // line 2 and TOWN's picture (20 columns) from column 4 of line 7.
  const std::string rl = file_bytes("NEWREP.RL");
  ASSERT_EQ(rl.size(), 7u * 82) << rl;
  EXPECT_EQ(rl.substr(82, 3), "XYZ");
  EXPECT_EQ(rl.substr(85, 79), before.rl.substr(85, 79));
  const std::string town = std::string(3, ' ') + key_definition(painter::kFieldStart) +
                           std::string(19, key_definition(painter::kFieldContinue)) + std::string(57, ' ');
  EXPECT_EQ(rl.substr(6 * 82, 80), town);
  // One more field placed and numbered than the demo report holds.
  const std::string r2_before = before.rd.substr(kRecord, kRecord);
  const auto count = [](const std::string& r2, int offset) {
    return static_cast<int>(static_cast<unsigned char>(r2[offset]) |
                            static_cast<unsigned char>(r2[offset + 1]) << 8);
  };
  const std::string r2 = file_bytes("NEWREP.RD").substr(kRecord, kRecord);
  EXPECT_EQ(r2.substr(61, 4), int16(7) + int16(80));
  EXPECT_EQ(count(r2, 65), count(r2_before, 65) + 1);
  EXPECT_EQ(count(r2, 67), count(r2_before, 67) + 1);
}

// An edit that ends abnormally puts the report back as Quit does, and the
// end goes on.
TEST_F(ReportFlow, RunTimeErrorDuringAnEditRestoresTheBackups) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  then(kAmendCustlist);
  then(std::string("XYZ") + kPlaceTown);
  then(
      [&] {
        EXPECT_NE(file_bytes("CUSTLIST.RD"), before.rd);
        throw framework::RuntimeError{framework::kDiskFull, 0};
      },
      "");
  EXPECT_EQ(run(), End::RuntimeError);
  expect_unchanged("CUSTLIST", before);
}

TEST_F(ReportFlow, FatalStopDuringAnEditRestoresTheBackupsBeforeTheMenu) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  bool restored_before_menu = false;
  p.after_exit = [&](framework::Program&) {
    restored_before_menu = file_bytes("CUSTLIST.RD") == before.rd && file_bytes("CUSTLIST.RL") == before.rl &&
                           !exists("CUSTLIST.brd") && !exists("CUSTLIST.brl");
    throw framework::ProgramEnd{};
  };
  then(kAmendCustlist);
  then(std::string("XYZ") + kPlaceTown);
  then(
      [&] {
        EXPECT_NE(file_bytes("CUSTLIST.RD"), before.rd);
        tm.keyboard.type("E{Enter}");  // "Press E to end program"
        framework::fatal_stop(p);
      },
      "");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_TRUE(restored_before_menu);
  expect_unchanged("CUSTLIST", before);
}

TEST_F(ReportFlow, InterruptKeyDuringAnEditRestoresTheBackups) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  then(kAmendCustlist);
  then(std::string("XYZ") + kPlaceTown + "{Alt+X}");
  then([&] { EXPECT_NE(tm.row(1).find("INTERRUPT"), std::string::npos) << tm.dump(); }, "{Alt+X}");
  EXPECT_EQ(run(), End::Exit);
  expect_unchanged("CUSTLIST", before);
}

TEST_F(ReportFlow, PrintReturnsToTheStartWithAnEmptyName) {
  then("CUSTLIST{Enter}P{Enter}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Print on Printer or Screen or Return"), std::string::npos) << tm.dump();
      },
      "R{Enter}");
  then(
      [&] {
        EXPECT_EQ(trimmed(tm.row(3)), "REPORT LAYOUTS") << tm.dump();
        EXPECT_EQ(text_at(8, 36, 8), field_text("", 8));
      },
      "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_FALSE(exists("CUSTLIST.brl"));
}

// --- Definition directory, names read from files, the system of a report --

// The demo report and system moved into the folder `folder` (written with
// "/" here, as a DOS path with "\\" in the configuration), which becomes
// the definition directory.
void use_definition_directory(framework::Program& p, const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (const char* file : {"CUSTLIST.RL", "CUSTLIST.RD", "DEMO.SY"})
    std::filesystem::rename(file, folder + "/" + file);
  std::string dos = folder;
  for (char& c : dos)
    if (c == '/') c = '\\';
  p.config.definition_directory = dos + "\\";
}

// The report list, the system list and the list of the save prompt show
// the files of the definition directory, with their descriptions.
TEST_F(ReportFlow, EveryListShowsTheDefinitionDirectory) {
  use_definition_directory(p, "DEFS");
  bool saved = false;
  then("{F2}");
  then(
      [&] {
        EXPECT_EQ(tm.video.at(7, 35).ch, 0xC9) << tm.dump();  // the report list
        EXPECT_EQ(text_at(8, 37, 23), "CUSTLIST  Customer list") << tm.dump();
      },
      "{Enter}");
  then([&] { EXPECT_EQ(text_at(8, 36, 8), "CUSTLIST") << tm.dump(); },
       "R{Enter}{Esc}");  // chosen, then Re-enter
  ASSERT_EQ(run(), End::Exit);

  then("NEWREP{Enter}Weekly sales{Enter}{F2}");
  then(
      [&] {
        EXPECT_EQ(tm.video.at(11, 35).ch, 0xC9) << tm.dump();  // the system list
        EXPECT_EQ(text_at(12, 37, 30), "DEMO      Demo Sales and Stock") << tm.dump();
      },
      "{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(12, 36, 4), "DEMO") << tm.dump();
        EXPECT_EQ(text_at(14, 36, 20), "Demo Sales and Stock");
      },
      "Y{Enter}");
  then("HELLO{Ctrl+E}{F2}");
  then(
      [&] {
        EXPECT_EQ(tm.video.at(7, 31).ch, 0xC9) << tm.dump();  // the save prompt's report list
        EXPECT_EQ(text_at(8, 33, 23), "CUSTLIST  Customer list") << tm.dump();
      },
      "{Esc}");
  then([&] { EXPECT_EQ(tm.row(23).substr(0, 29), "COMMAND: Save to report name:") << tm.dump(); }, "{Enter}");
  then([&] { saved = true; }, "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_TRUE(saved) << tm.dump();
  EXPECT_TRUE(exists("DEFS/NEWREP.RL"));
  EXPECT_TRUE(exists("DEFS/NEWREP.RD"));
}

// Record 2 of a report naming the system "../../EVIL": the name would lead
// two folders above the definition directory, to a ".SY" there. The
// report is refused as a damaged report definition file, and nothing
// outside the definition directory is opened, changed or created.
TEST_F(ReportFlow, ASystemNameLeadingOutOfTheDefinitionDirectoryIsRefused) {
  use_definition_directory(p, "DISK/DEFS");
  std::filesystem::copy_file("DISK/DEFS/DEMO.SY", "EVIL.SY");  // a system two folders above
  std::string rd = file_bytes("DISK/DEFS/CUSTLIST.RD");
  rd.replace(kRecord + 26, 10, nul_padded("../../EVIL", 10));
  ASSERT_TRUE(platform::write_whole_file("DISK/DEFS/EVIL.RD", rd));
  std::filesystem::copy_file("DISK/DEFS/CUSTLIST.RL", "DISK/DEFS/EVIL.RL");
  const std::string evil = file_bytes("EVIL.SY");
  const auto folder = [](const char* path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      const std::string name = entry.path().filename();
      if (!name.starts_with("RESERVED")) names.push_back(name);  // the reserved words' own files
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> above = folder(".");

  then("EVIL{Enter}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Press E to end program"), std::string::npos) << tm.dump();
        for (const platform::OpenChannel& c : tm.engine.open_channels())
          EXPECT_EQ(c.path.find("EVIL"), std::string::npos) << c.path;
      },
      "E{Enter}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_TRUE(message_shown("CORRUPTION of header record on file FIELD DEFINITIONS")) << tm.dump();
  EXPECT_EQ(file_bytes("EVIL.SY"), evil);
  EXPECT_EQ(folder("."), above);
}

// Amending a report whose system file is missing stops before any work:
// the message gives the status of the failed open, the flow is back at the
// report name, and the report is as it was, without backups.
TEST_F(ReportFlow, AmendingAReportWhoseSystemIsMissingGoesBackAtOnce) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  ASSERT_TRUE(platform::delete_file("DEMO.SY"));
  then(kAmendCustlist);
  then(
      [&] {
        EXPECT_EQ(tm.video.cursor_row, 8) << "back at the report name" << tm.dump();
        EXPECT_EQ(trimmed(tm.row(3)), "REPORT LAYOUTS");
      },
      "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_TRUE(message_shown("ISAM ERROR - Error in opening file")) << tm.dump();
  EXPECT_TRUE(message_shown("System definition not found"));
  EXPECT_FALSE(message_shown("Press E to end program"));
  expect_unchanged("CUSTLIST", before);
}

// The system goes missing after it was checked, as the editor starts: for
// an amendment, a new report and the start after a save-and-continue. The
// edit ends before a key is read, as a quit would, and the entry screen
// shows why.
TEST_F(ReportFlow, ASystemMissingWhenTheEditorStartsEndsTheEditWithTheMessage) {
  const Snapshot custlist = Snapshot::of("CUSTLIST");
  const struct {
    const char* what;
    const char* to_question;  // up to the answer that starts the editor
    const char* start;
    const char* report;
    const char* line2;  // line 2 of the report's layout afterwards; nullptr: no report
  } cases[] = {
      {"amend", "CUSTLIST{Enter}A{Enter}Y{Enter}{Enter}{Enter}", "Y{Enter}", "CUSTLIST", nullptr},
      {"new report", "NEWREP{Enter}Weekly sales{Enter}{Enter}", "Y{Enter}", "NEWREP", nullptr},
      {"save and continue", "NEWREP{Enter}Weekly sales{Enter}{Enter}Y{Enter}FIRST", "{Ctrl+S}{Enter}",
       "NEWREP", "FIRST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(std::filesystem::copy_file("DEMO.SY", "DEMO.KEEP"));
    bool back = false;
    then(c.to_question);
    then([&] { ASSERT_TRUE(platform::delete_file("DEMO.SY")); }, c.start);
    then(
        [&] {
          back = true;
          EXPECT_EQ(trimmed(tm.row(3)), "REPORT LAYOUTS") << tm.dump();
          EXPECT_EQ(tm.video.cursor_row, 8);
        },
        "{Esc}");
    EXPECT_EQ(run(), End::Exit);
    EXPECT_TRUE(back);
    EXPECT_TRUE(message_shown("ISAM ERROR - Error in opening file")) << tm.dump();
    EXPECT_TRUE(message_shown("System definition not found"));
    EXPECT_FALSE(message_shown("Press E to end program"));
    const std::string report = c.report;
    if (report == "CUSTLIST") {
      expect_unchanged(report, custlist);
    } else if (!c.line2) {
      EXPECT_FALSE(exists(report + ".RD"));
      EXPECT_FALSE(exists(report + ".RL"));
    } else {
      // As the save left it.
      EXPECT_EQ(file_bytes(report + ".RL").substr(134, 5), c.line2);
      EXPECT_FALSE(exists(report + ".brl"));
      EXPECT_FALSE(exists(report + ".brd"));
    }
    std::filesystem::rename("DEMO.KEEP", "DEMO.SY");
    clock.message_rows.clear();
    platform::delete_file("NEWREP.RL");
    platform::delete_file("NEWREP.RD");
  }
}

// --- An edit that never finished, and a report edited in another program ---

constexpr const char* kRestoredMessage = "Report restored from the copy made before an unfinished edit";
constexpr const char* kLockedMessage = "Report is being edited in another program";

// What a program killed in the middle of an edit leaves: the backups made
// when it began, and the report's files changed in place.
void leave_an_unfinished_edit(const std::string& report, const Snapshot& before) {
  ASSERT_TRUE(platform::copy_file(report + ".rl", report + ".brl"));
  ASSERT_TRUE(platform::copy_file(report + ".rd", report + ".brd"));
  std::string torn = before.rd;
  torn[kRecord + 61] = 9;      // a last-line count the layout does not have
  torn[2 * kRecord + 1] ^= 1;  // a placement entry that points at another line
  ASSERT_TRUE(platform::write_whole_file(report + ".RD", torn));
  ASSERT_TRUE(platform::write_whole_file(report + ".RL", "TORN\r\n"));
}

// Whatever is done next with the report, it is put back first, with a
// message, and what is done works on the report as it was.
TEST_F(ReportFlow, AnUnfinishedEditIsPutBackBeforeAnythingElseTouchesTheReport) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  const struct {
    const char* action;
    const char* keys;
    const char* back;  // to the report name again
  } cases[] = {
      {"amend", "A{Enter}", "{Esc}"}, {"print", "P{Enter}", "R{Enter}"}, {"delete", "D{Enter}", "N{Enter}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    leave_an_unfinished_edit("CUSTLIST", before);
    clock.message_rows.clear();
    then("CUSTLIST{Enter}");
    then(
        [&] {
          EXPECT_EQ(file_bytes("CUSTLIST.RD"), before.rd) << "put back before the question";
          EXPECT_EQ(file_bytes("CUSTLIST.RL"), before.rl);
          EXPECT_EQ(text_at(10, 36, 13), "Customer list") << tm.dump();
        },
        c.keys);
    then(
        [&] {
          if (std::string(c.action) == "amend") {
            EXPECT_EQ(file_bytes("CUSTLIST.brd"), before.rd) << "the new backups are of the report as it was";
            EXPECT_EQ(file_bytes("CUSTLIST.brl"), before.rl);
          }
        },
        c.back);
    then("{Esc}");
    EXPECT_EQ(run(), End::Exit);
    EXPECT_TRUE(message_shown(kRestoredMessage)) << tm.dump();
    expect_unchanged("CUSTLIST", before);
  }
}

TEST_F(ReportFlow, AnUnfinishedNewReportIsRemovedWhenNamedAgain) {
  ASSERT_TRUE(platform::write_whole_file("NEWREP.bnr", ""));
  ASSERT_TRUE(platform::copy_file("CUSTLIST.RD", "NEWREP.RD"));  // its definition, begun in place
  then("NEWREP{Enter}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Report does not exist"), std::string::npos) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 10) << "on to the new report's description";
      },
      "{Esc}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_TRUE(message_shown("Unfinished new report removed")) << tm.dump();
  EXPECT_FALSE(exists("NEWREP.RD"));
  EXPECT_FALSE(exists("NEWREP.bnr"));
}

// Program A (a child process) amends CUSTLIST and is in its editor; this
// program cannot amend it, nor save another report over it, until A dies.
// Then the lock is gone with A, and A's unfinished edit is put back.
TEST_F(ReportFlow, AReportEditedInAnotherProgramIsRefusedUntilThatProgramEnds) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    ::close(ready[0]);
    PainterSession a;
    a.then(kAmendCustlist);
    a.then(std::string("XYZ") + kPlaceTown);
    a.then(
        [&] {
          const char byte = 'R';
          if (::write(ready[1], &byte, 1) == 1) ::pause();  // in the editor until killed
        },
        "");
    a.run();
    ::_exit(1);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other program did not reach its editor";
  ::close(ready[0]);
  const std::string edited_rd = file_bytes("CUSTLIST.RD");
  EXPECT_NE(edited_rd, before.rd);

  then("CUSTLIST{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown(kLockedMessage)) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 8) << "back at the report name";
        EXPECT_EQ(file_bytes("CUSTLIST.RD"), edited_rd) << "the other program's edit is left alone";
        EXPECT_EQ(file_bytes("CUSTLIST.brd"), before.rd);
        clock.message_rows.clear();
      },
      "NEWREP{Enter}");
  then("Weekly sales{Enter}{Enter}Y{Enter}");
  then("{Ctrl+E}CUSTLIST{Enter}");
  then("Y{Enter}");  // overwrite
  then(
      [&] {
        EXPECT_TRUE(message_shown(kLockedMessage)) << tm.dump();
        EXPECT_EQ(tm.row(23).substr(0, 29), "COMMAND: Save to report name:") << "the name is asked again";
        EXPECT_EQ(file_bytes("CUSTLIST.RD"), edited_rd);
      },
      "{Esc}");
  then("{Ctrl+Q}Y{Enter}");
  then(
      [&] {
        ::kill(other, SIGKILL);
        int status = 0;
        ::waitpid(other, &status, 0);
        clock.message_rows.clear();
      },
      "CUSTLIST{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown(kRestoredMessage)) << tm.dump();
        EXPECT_NE(tm.row(24).find("Amend, Delete, Print report or Re-enter name"), std::string::npos)
            << tm.dump();
      },
      "R{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_FALSE(message_shown(kLockedMessage)) << "taken once the other program is gone";
  expect_unchanged("CUSTLIST", before);
  EXPECT_FALSE(exists("NEWREP.RD"));
}

// A lock that cannot be made (a folder has taken its file's name) does not
// stop the edit: the report is amended and saved without it.
TEST_F(ReportFlow, AnEditGoesOnWhenItsLockCannotBeMade) {
  ASSERT_TRUE(std::filesystem::create_directory(".CUSTLIST.lock"));
  const Snapshot before = Snapshot::of("CUSTLIST");
  then(kAmendCustlist);
  then(std::string("XYZ") + kPlaceTown);
  then("{Ctrl+E}{Enter}");
  then([&] { EXPECT_NE(tm.row(24).find("Report CUSTLIST already exists"), std::string::npos) << tm.dump(); },
       "Y{Enter}");
  then([&] { EXPECT_EQ(trimmed(tm.row(3)), "REPORT LAYOUTS") << tm.dump(); }, "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_FALSE(message_shown(kLockedMessage)) << tm.dump();
  EXPECT_NE(file_bytes("CUSTLIST.RD"), before.rd) << "the field placed is saved";
  EXPECT_FALSE(exists("CUSTLIST.brl")) << "the edit is committed";
}

// A backup that cannot be made is no journal: the Amend stops with the
// error of the failed copy before anything is changed, and leaves no part of
// the journal.
TEST_F(ReportFlow, ABackupThatCannotBeMadeStopsTheAmend) {
  const Snapshot before = Snapshot::of("CUSTLIST");
  platform::FileFault full;
  full.call = platform::FileCall::Write;
  full.error = ENOSPC;
  full.path_contains = "CUSTLIST.brd";
  platform::FileFaultScope faults(full);
  then("CUSTLIST{Enter}A{Enter}");
  EXPECT_EQ(run(), End::RuntimeError);
  EXPECT_FALSE(message_shown("Do you wish to change the Description/System Name?"));
  expect_unchanged("CUSTLIST", before);
}

}  // namespace
}  // namespace report_flow_test
