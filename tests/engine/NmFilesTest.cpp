#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "numora/NmFiles.h"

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
  const mode_t Mask = ::umask(022);
  ASSERT_EQ(WriteFileAtomically(Dir / "numora.ini", "[Defaults]\n"), "");
  ::umask(Mask);
  struct stat St {};
  ASSERT_EQ(::stat((Dir / "numora.ini").c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace numora
