// The one mapping from host errors to the BASIC error numbers the user is
// shown, as a table, and the start-up file that is a folder, which the same
// mapping names.
#include "platform/file_errors.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <filesystem>

#include "framework/error_window.h"
#include "framework/text_items.h"
#include "platform/file_table.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;

TEST(BasicFileError, EveryHostErrorHasOneBasicError) {
  struct Case {
    int host;
    const char* description;  // the error window's text for the number
  };
  const Case cases[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "Path not found"},
      {ELOOP, "Path not found"},
      {EACCES, "Permission denied"},
      {EPERM, "Permission denied"},
      {EROFS, "Permission denied"},
      {ETXTBSY, "Permission denied"},
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {EFBIG, "Disk full"},
      {EEXIST, "File already exists"},
      {EMFILE, "Too many files"},
      {ENFILE, "Too many files"},
      {ENAMETOOLONG, "Bad file name"},
      {EIO, "Device I/O error"},
      {ENXIO, "Device unavailable"},
      {ENODEV, "Device unavailable"},
      {EXDEV, "Rename across disks"},
      {EISDIR, "Path/File access error"},
      {EINVAL, "Path/File access error"},
      {EBUSY, "Path/File access error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_STREQ(framework::error_description(platform::basic_file_error(c.host)), c.description);
  }
  EXPECT_EQ(platform::basic_file_error(0), 0);
}

TEST(BasicFileError, AMissingFileInAMissingFolderIsPathNotFound) {
  testing_support::TempDir dir;
  fs::create_directory("DEF");
  testing_support::make_file("PLAIN");
  EXPECT_EQ(platform::basic_file_error(ENOENT, "DEF/X.RL"), 53);
  EXPECT_EQ(platform::basic_file_error(ENOENT, "X.RL"), 53);
  EXPECT_EQ(platform::basic_file_error(ENOENT, "NODIR/X.RL"), 76);
  EXPECT_EQ(platform::basic_file_error(ENOENT, "PLAIN/X.RL"), 76);  // a file where a folder should be
}

// A start-up file that is a folder is the same fault as a numbered file that
// is one: "Path/File access error", not "File not found".
TEST(BasicFileError, StartUpFileThatIsAFolder) {
  testing_support::TempDir dir;
  for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"}) fs::create_directory(name);
  for (const char* name : {"TABLE.KYS", "screen.kys", "FD01"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testing_support::runtime_error_number([&] { framework::read_installation_file(name, 1); }),
              framework::kPathFileAccessError);
  }
  platform::FileTable files;
  EXPECT_EQ(files.open(1, "FD01", platform::FileMode::Input), framework::kPathFileAccessError);
}

}  // namespace
