#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "numora/engine/NmFiles.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("numora-files-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  static std::string ReadAll(const fs::path& P) {
    std::ifstream In(P, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }

  fs::path Dir;
};

TEST_F(AtomicWrite, ReplacesTheFileAndLeavesNoTemporaryFiles) {
  EXPECT_EQ(WriteFileAtomically(Dir / "a.txt", "one"), "");
  EXPECT_EQ(WriteFileAtomically(Dir / "a.txt", "two"), "");
  EXPECT_EQ(ReadAll(Dir / "a.txt"), "two");
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
  EXPECT_NE(WriteFileAtomically(Dir / "missing" / "a.txt", "x"), "");
}

TEST_F(AtomicWrite, AFailedWriteKeepsThePreviousFile) {
  ASSERT_EQ(WriteFileAtomically(Dir / "book.xls", "previous"), "");
  // A folder in the way of the rename: the write fails and the old data stays.
  fs::create_directories(Dir / "sub" / "book.xls" / "x");
  EXPECT_NE(WriteFileAtomically(Dir / "sub" / "book.xls", "new"), "");
  EXPECT_EQ(ReadAll(Dir / "book.xls"), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "sub"), fs::directory_iterator()), 1);
}

TEST_F(AtomicWrite, TheNewFileGetsTheUsualPermissions) {
  for (const auto& [Umask, Mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}}) {
    const mode_t Mask = ::umask(Umask);
    ASSERT_EQ(WriteFileAtomically(Dir / "numora.ini", "[Defaults]\n"), "");
    ::umask(Mask);
    struct stat St {};
    ASSERT_EQ(::stat((Dir / "numora.ini").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, Mode);
  }
}

// Saving over a file the user chose: the file stays what it was (permissions, owner, the
// link that names it) and only its contents change, or the save is refused with a reason
// and nothing changes. Cases that give a file to another user need root.
TEST_F(AtomicWrite, AUserFileKeepsWhatItIsOrIsRefused) {
  constexpr uid_t kNobody = 65534;
  struct TCase {
    const char* Name;
    mode_t Mode;
    bool OtherOwner;  // the file belongs to another user (and group)
    bool Saved;
  } Cases[] = {
      {"own file 0640", 0640, false, true},
      {"own file 0604 (odd bits kept)", 0604, false, true},
      {"own read-only file", 0444, false, false},
      {"another's read-only file", 0444, true, false},
      {"another's file without write for others", 0644, true, false},
      {"another's file writable by all", 0666, true, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const fs::path File = Dir / "book.xls";
    fs::remove(File);
    ASSERT_EQ(WriteFileAtomically(File, "previous"), "");
    if (C.OtherOwner && ::chown(File.c_str(), kNobody, kNobody) != 0) {
      std::cout << "skipped without root: " << C.Name << "\n";
      continue;
    }
    ASSERT_EQ(::chmod(File.c_str(), C.Mode), 0);
    struct stat Before {};
    ASSERT_EQ(::stat(File.c_str(), &Before), 0);
    const std::string Error = ReplaceUserFile(File, "new");
    EXPECT_EQ(Error.empty(), C.Saved) << Error;
    if (!C.Saved) {
      EXPECT_NE(Error.find(File.string()), std::string::npos) << Error;
    }
    EXPECT_EQ(ReadAll(File), C.Saved ? "new" : "previous");
    struct stat After {};
    ASSERT_EQ(::stat(File.c_str(), &After), 0);
    EXPECT_EQ(After.st_mode & 07777, C.Mode);
    EXPECT_EQ(After.st_uid, Before.st_uid);
    EXPECT_EQ(After.st_gid, Before.st_gid);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
  }
}

TEST_F(AtomicWrite, AUserFileIsWrittenThroughItsLinks) {
  fs::create_directories(Dir / "real");
  ASSERT_EQ(WriteFileAtomically(Dir / "real" / "book.xls", "previous"), "");
  ASSERT_EQ(::chmod((Dir / "real" / "book.xls").c_str(), 0600), 0);
  // A relative link to a link to the file.
  fs::create_symlink("real/book.xls", Dir / "inner.xls");
  fs::create_symlink(Dir / "inner.xls", Dir / "outer.xls");
  EXPECT_EQ(ReplaceUserFile(Dir / "outer.xls", "new"), "");
  EXPECT_TRUE(fs::is_symlink(Dir / "outer.xls"));
  EXPECT_TRUE(fs::is_symlink(Dir / "inner.xls"));
  EXPECT_EQ(ReadAll(Dir / "real" / "book.xls"), "new");
  EXPECT_EQ(fs::status(Dir / "real" / "book.xls").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "real"), fs::directory_iterator()), 1);
  // A link to a file not made yet makes the file; a loop is refused.
  fs::create_symlink("real/later.xls", Dir / "later.xls");
  EXPECT_EQ(ReplaceUserFile(Dir / "later.xls", "made"), "");
  EXPECT_TRUE(fs::is_symlink(Dir / "later.xls"));
  EXPECT_EQ(ReadAll(Dir / "real" / "later.xls"), "made");
  fs::create_symlink("loop-b", Dir / "loop-a");
  fs::create_symlink("loop-a", Dir / "loop-b");
  EXPECT_NE(ReplaceUserFile(Dir / "loop-a", "x"), "");
  EXPECT_TRUE(fs::is_symlink(Dir / "loop-a"));
}

}  // namespace
}  // namespace numora
