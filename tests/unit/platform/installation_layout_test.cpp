// Where the parts of the system find each other, in a build tree (every
// program and command in one folder) and installed (the programs in
// PREFIX/lib/quorva, the commands in PREFIX/bin, the shared files in
// PREFIX/share/quorva).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "backend/support_files.h"
#include "platform/program_replacement.h"
#include "tests/support/test_machine.h"
#include "tools/quorva_launcher.h"

namespace {

namespace fs = std::filesystem;

// An installed layout under PREFIX in the test's temporary folder.
struct Installed {
  fs::path prefix = fs::current_path() / "prefix";
  fs::path bin = prefix / "bin";
  fs::path programs = prefix / "lib" / "quorva";
  fs::path shared = prefix / "share" / "quorva";
  Installed() {
    for (const auto& folder : {bin, programs, shared / "data", shared / "demo", shared / "prg"})
      fs::create_directories(folder);
  }
};

TEST(InstallationLayout, TheCommandsOfAnInstalledSystemTakeTheProgramsFromLibQuorva) {
  testing_support::TempDir temp;
  Installed installed;
  EXPECT_EQ(platform::programs_folder_beside(installed.bin), installed.programs);
  // A build tree: no lib/quorva beside the folder, which holds everything.
  const fs::path build_bin = fs::current_path() / "build" / "bin";
  fs::create_directories(build_bin);
  EXPECT_EQ(platform::programs_folder_beside(build_bin), build_bin);
  // A lib/quorva that is no folder is no installation.
  fs::create_directories(fs::current_path() / "other" / "bin");
  fs::create_directories(fs::current_path() / "other" / "lib");
  std::ofstream("other/lib/quorva") << "not a folder";
  EXPECT_EQ(platform::programs_folder_beside(fs::current_path() / "other" / "bin"),
            fs::current_path() / "other" / "bin");
}

TEST(InstallationLayout, SharedFilesLieUnderThePrefixForProgramsAndCommandsAlike) {
  struct Case {
    const char* installation;
    const char* shared;
  };
  for (const Case& c :
       {Case{"/opt/q/lib/quorva", "/opt/q/share/quorva"}, Case{"/opt/q/lib/quorva/", "/opt/q/share/quorva"},
        Case{"/usr/bin", "/usr/share/quorva"},
        Case{"/home/me/src/build/bin", "/home/me/src/build/share/quorva"},
        Case{"/srv/quorva", "/srv/share/quorva"}}) {
    EXPECT_EQ(platform::shared_files_folder(c.installation), fs::path(c.shared)) << c.installation;
  }
}

TEST(InstallationLayout, TheBackEndReadsTheInstalledSupportRoutinesElseTheSourceTrees) {
  testing_support::TempDir temp;
  Installed installed;
  {
    testing_support::OwnInstallation own(installed.programs);
    EXPECT_EQ(backend::support_folder(), installed.shared / "prg");
  }
  // Programs run from a build tree, which has no share/quorva/prg.
  const fs::path build_bin = fs::current_path() / "build" / "bin";
  testing_support::OwnInstallation own(build_bin);
  EXPECT_TRUE(fs::exists(backend::support_folder() / "menu_c.prg"));
  EXPECT_TRUE(fs::equivalent(backend::support_folder(), fs::path(QUORVA_SOURCE_DIR) / "backend" / "prg"));
}

TEST(InstallationLayout, TheLauncherInBinTakesTheDefaultFilesAndTheDemoFromShareQuorva) {
  testing_support::TempDir temp;
  Installed installed;
  ::unsetenv("QUORVA_DATA_DIR");
  ::unsetenv("QUORVA_DEMO_DIR");
  const tools::InstallFolders from = tools::find_install_folders(installed.bin / "quorva");
  EXPECT_EQ(from.data, installed.shared / "data");
  EXPECT_EQ(from.demo, installed.shared / "demo");
  // From a build tree: the source tree's folders.
  const tools::InstallFolders built =
      tools::find_install_folders(fs::current_path() / "build" / "bin" / "quorva");
  EXPECT_TRUE(fs::equivalent(built.data, fs::path(QUORVA_SOURCE_DIR) / "data"));
  EXPECT_TRUE(fs::equivalent(built.demo, fs::path(QUORVA_SOURCE_DIR) / "demo"));
}

}  // namespace
