// The tape file read and written without a window: its line format, the "--End--" line,
// the older single-byte tapes, and files that must be left alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "numora/TapeFile.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class TapeFileTest : public ::testing::Test {
 protected:
  TapeFileTest() {
    Dir = fs::temp_directory_path() /
          ("numora-tape-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    File = Dir / "numora.clc";
  }
  ~TapeFileTest() override { fs::remove_all(Dir); }
  std::string Contents() const {
    std::ifstream In(File, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }
  void Write(const std::string& Bytes) const { std::ofstream(File, std::ios::binary) << Bytes; }
  fs::path Dir, File;
};

TEST_F(TapeFileTest, SavesLinesWithCrLfAndEndLineAndReadsThemBack) {
  ASSERT_EQ(SaveTapeFile(File, {"", "", "12.00", "+", "3.00", "=", "15.00"}), "");
  EXPECT_EQ(Contents(), "12.00\r\n+\r\n3.00\r\n=\r\n15.00\r\n--End--\r\n");
  const TNmTapeLoad Loaded = LoadTapeFile(File);
  EXPECT_FALSE(Loaded.Unreadable);
  EXPECT_EQ(Loaded.Lines,
            (std::vector<std::string>{"12.00", "+", "3.00", "=", "15.00", "--End--"}));
  // A tape already ending with the end line does not get a second one.
  ASSERT_EQ(SaveTapeFile(File, Loaded.Lines), "");
  EXPECT_EQ(LoadTapeFile(File).Lines, Loaded.Lines);
}

TEST_F(TapeFileTest, BlankTapeRemovesTheFile) {
  Write("old\r\n");
  ASSERT_EQ(SaveTapeFile(File, {"", " ", "\t"}), "");
  EXPECT_FALSE(fs::exists(File));
  EXPECT_EQ(SaveTapeFile(File, {}), "");  // and no file is no error
}

TEST_F(TapeFileTest, ReadsUtf8AndOlderLatin1Tapes) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> Cases = {
      {"Caf\xC3\xA9\n1,5\n", {"Caf\xC3\xA9", "1,5"}},  // UTF-8
      {"Caf\xE9\r\n\xB1"
       "2\r\n",
       {"Caf\xC3\xA9",
        "\xC2\xB1"
        "2"}},                                           // Latin-1
      {"a\n\nb", {"a", "", "b"}},                        // empty lines kept, no final break
      {"a\rb\r\n", {"a\rb"}},                            // a lone CR is part of the line
      {"\xED\xA0\x80\n", {"\xC3\xAD\xC2\xA0\xC2\x80"}},  // a surrogate is not UTF-8
  };
  for (const auto& [Bytes, Lines] : Cases) EXPECT_EQ(ParseTapeText(Bytes), Lines) << Bytes;
}

TEST_F(TapeFileTest, MissingFileIsAnEmptyTapeButAFolderIsUnreadable) {
  TNmTapeLoad Missing = LoadTapeFile(File);
  EXPECT_FALSE(Missing.Unreadable);
  EXPECT_TRUE(Missing.Lines.empty());
  fs::create_directory(File);
  TNmTapeLoad Folder = LoadTapeFile(File);
  EXPECT_TRUE(Folder.Unreadable);
  EXPECT_FALSE(Folder.Error.empty());
}

TEST_F(TapeFileTest, FailedSaveReportsWhy) {
  // A file where the tape's folder should be: no one can write there, root included.
  Write("not a folder");
  const fs::path Inside = File / "numora.clc";
  EXPECT_FALSE(SaveTapeFile(Inside, {"1.00"}).empty());
  EXPECT_FALSE(SaveTapeFile(File / "x" / "numora.clc", {}).empty() &&
               fs::exists(File / "x"));  // removing nothing there is no error either way
  EXPECT_EQ(Contents(), "not a folder");
}

}  // namespace
}  // namespace numora
