// What used to be written wrongly: formula text results longer than one record, and names
// that share their text between the workbook and a sheet. Checked by the peers.

#include <gtest/gtest.h>

#include <string>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"
#include "xls/XlsReader.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

// A text result of 10,000 characters (narrow) and one of 6,000 wide characters: both run
// over several records of the file. xlrd reads the cached results; so do we.
TEST(XlsSaveMends, LongFormulaTextResultsAreReadByXlrd) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  test::TempDir dir;
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("=REPT(\"ab\",5000)");
  s.GetCell(0, 1).SetText("=REPT(\"\xCE\xB1\xCE\xB2\",3000)");  // alpha beta
  s.GetCell(0, 2).SetText("=LEN(A1)+LEN(A2)");
  std::string path = dir.file("long.xls");
  SaveWorkbook(path, book);

  int status = 0;
  std::string out =
      test::Run(std::string(test::kPython) + " -c \"import sys, xlrd\n" +
                    "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n" +
                    "a, b = s.cell_value(0, 0), s.cell_value(1, 0)\n" +
                    "print(len(a), a == 'ab' * 5000, len(b), " +
                    "b == '\\\\u03b1\\\\u03b2' * 3000, s.cell_value(2, 0))\" " + path + " 2>&1",
                &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "10000 True 6000 True 16000.0\n");

  XlsBook back = ReadBookFile(path);
  ASSERT_EQ(back.sheets.size(), 1u);
  ASSERT_GE(back.sheets[0].cells.size(), 2u);
  EXPECT_EQ(back.sheets[0].cells[0].value.text.size(), 10000u);
  EXPECT_EQ(back.sheets[0].cells[1].value.text.size(), 12000u);  // UTF-8 bytes
  for (const std::string& w : back.warnings) ADD_FAILURE() << w;
}

// A workbook name and a sheet's own name with the same text, in both orders: a formula sees
// its sheet's own name, else the workbook's. Gnumeric computes the saved file's formulas.
TEST(XlsSaveMends, NamesOfTheSameTextKeepTheirScope) {
  if (!test::HaveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  test::TempDir dir;
  Workbook book;
  book.AppendSheet("Second");
  Sheet& first = book.GetSheet(0);
  Sheet& second = book.GetSheet(1);
  first.GetCell(0, 0).SetText("1");
  second.GetCell(0, 0).SetText("2");
  first.GetCell(1, 0).SetText("30");
  second.GetCell(1, 0).SetText("40");
  book.DefineName("PaidDump", "Sheet1!$A$1");     // the workbook's first
  book.DefineName("PaidDump", "Second!$A$1", 1);  // then the sheet's
  book.DefineName("Rate", "Second!$B$1", 1);      // the sheet's first
  book.DefineName("Rate", "Sheet1!$B$1");         // then the workbook's
  for (Sheet* s : {&first, &second}) {
    s->GetCell(2, 0).SetText("=PaidDump*10");
    s->GetCell(3, 0).SetText("=Rate+1");
  }
  ASSERT_EQ(first.GetCell(2, 0).Value().Number, 10);
  ASSERT_EQ(second.GetCell(2, 0).Value().Number, 20);
  std::string path = dir.file("names.xls");
  SaveWorkbook(path, book);

  int status = 0;
  test::Run("ssconvert --recalc -S -T Gnumeric_stf:stf_assistant -O 'format=raw' " + path + " " +
                dir.file("sheet%n.csv") + " 2>/dev/null",
            &status);
  ASSERT_EQ(status, 0);
  auto sheet0 = test::ReadDelimited(dir.file("sheet0.csv"));
  auto sheet1 = test::ReadDelimited(dir.file("sheet1.csv"));
  ASSERT_FALSE(sheet0.empty());
  ASSERT_FALSE(sheet1.empty());
  ASSERT_GE(sheet0[0].size(), 4u);
  ASSERT_GE(sheet1[0].size(), 4u);
  EXPECT_EQ(sheet0[0][2], "10");
  EXPECT_EQ(sheet1[0][2], "20");
  EXPECT_EQ(sheet0[0][3], "31");
  EXPECT_EQ(sheet1[0][3], "41");

  // Read back, the names keep their scope and the formulas their values.
  Workbook again;
  LoadWorkbook(path, again);
  EXPECT_EQ(again.GetSheet(0).GetCell(2, 0).Value().Number, 10);
  EXPECT_EQ(again.GetSheet(1).GetCell(2, 0).Value().Number, 20);
  EXPECT_EQ(again.GetSheet(0).GetCell(3, 0).Value().Number, 31);
  EXPECT_EQ(again.GetSheet(1).GetCell(3, 0).Value().Number, 41);
}

// Names kept as the file's records (the print area and titles, a span of sheets) follow
// their sheet when it is renamed and a sheet after it is deleted before saving. xlrd reads
// the names of the saved file.
TEST(XlsSaveMends, KeptNamesFollowTheirSheets) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  Workbook book;
  LoadWorkbook(std::string(NUMORA_FIXTURES_DIR) + "/xls-features/xlrd-namesdemo.xls", book);
  ASSERT_EQ(book.GetSheet(2).Name(), "Sheet3");
  book.RenameSheet(2, "Summary");
  book.DeleteSheet(3);
  test::TempDir dir;
  const std::string path = dir.file("renamed.xls");
  SaveWorkbook(path, book);
  int status = 0;
  std::string out = test::Run(
      std::string(test::kPython) + " -c \"import sys, xlrd\n" +
          "b = xlrd.open_workbook(sys.argv[1])\n" + "for n in b.name_obj_list:\n" +
          "  if n.name in ('Print_Area', 'Print_Titles', 'Localrange', 'localRange', 'Moscow'):\n" +
          "    print(n.name, n.scope, n.result.text if n.result else None)\" " + path + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "localRange 1 Sheet2!$B$2\n"
            "Localrange 2 Summary!$C$3\n"
            "Moscow -1 Sheet1:Summary!$A$1:$Z$10\n"
            "Print_Area 2 Summary!$A$1:$N$4\n"
            "Print_Titles 2 Summary!$A$1:$A$65536,Summary!$A$1:$IV$1\n");
}

// Comments move with their rows when rows are inserted before saving: the save says nothing
// stayed behind, and our own reader finds each comment one row down.
TEST(XlsSaveMends, CommentsMoveWithInsertedRows) {
  const std::string fixture =
      std::string(NUMORA_FIXTURES_DIR) + "/xls-features/SimpleWithComments.xls";
  auto told = [](const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings)
      if (w.find("keep their former places") != std::string::npos) return true;
    return false;
  };
  test::TempDir dir;
  Workbook book;
  LoadWorkbook(fixture, book);
  const CommentMap loaded = book.GetSheet(0).Comments();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_FALSE(told(SaveWorkbook(dir.file("same.xls"), book)));
  book.GetSheet(0).InsertCells(Rect{0, 0, kMaxColumns - 1, 0}, ShiftMode::Rows);
  EXPECT_FALSE(told(SaveWorkbook(dir.file("moved.xls"), book)));
  Workbook again;
  LoadWorkbook(dir.file("moved.xls"), again);
  CommentMap expected;
  for (const auto& [at, comment] : loaded) expected[{at.first + 1, at.second}] = comment;
  EXPECT_EQ(again.GetSheet(0).Comments(), expected);
}

// An RC4-encrypted workbook asks for its password, says when it is wrong, opens with the
// right one, and is saved without encryption, saying so; xlrd (which reads no encrypted
// file) reads the copy.
TEST(XlsSaveMends, EncryptedWorkbookOpensWithItsPassword) {
  const std::string path = test::Fixture("poi-password.xls");
  Workbook book;
  book.GetSheet(0).GetCell(0, 0).SetText("untouched");
  try {
    LoadWorkbook(path, book);
    FAIL() << "opened without its password";
  } catch (const XlsPasswordNeeded& e) {
    EXPECT_FALSE(e.wrongPassword());
  }
  try {
    LoadWorkbook(path, book, LoadOptions{std::string("Password")});
    FAIL() << "opened with a wrong password";
  } catch (const XlsPasswordNeeded& e) {
    EXPECT_TRUE(e.wrongPassword());
  }
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 0).Value().Text, "untouched");

  auto opened = LoadWorkbook(path, book, LoadOptions{std::string("password")});
  ASSERT_EQ(book.SheetCount(), 3);
  EXPECT_EQ(book.GetSheet(0).Name(),
            "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82"
            "1");  // Лист1
  const std::string text = book.GetSheet(0).GetCell(3, 4).Value().Text;
  EXPECT_EQ(text.rfind("A ZIP bomb is a variant of mail-bombing.", 0), 0u) << text;
  auto said = [](const std::vector<std::string>& warnings, const std::string& part) {
    for (const std::string& w : warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(said(opened, "saved without encryption"));

  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  test::TempDir dir;
  const std::string copy = dir.file("copy.xls");
  auto saved = SaveWorkbook(copy, book);
  EXPECT_TRUE(said(saved, "encryption"));
  int status = 0;
  std::string out = test::Run(std::string(test::kPython) + " -c \"import sys, xlrd\n" +
                                  "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n" +
                                  "print(len(s.cell_value(4, 3)))\" " + copy + " 2>&1",
                              &status);
  EXPECT_EQ(status, 0) << out;
  std::size_t characters = 0;  // the text is in the Basic Multilingual Plane
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  EXPECT_EQ(out, std::to_string(characters) + "\n");
}

}  // namespace
}  // namespace numora::xls
