// Array formulas, defined names, 3-D references and the reference operators.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DelimitedText.h"
#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

std::string Shown(const CellValue& v) {
  switch (v.Kind) {
    case ValueKind::Number:
      return PlainNumberText(v.Number);
    case ValueKind::Text:
      return v.Text;
    case ValueKind::Boolean:
      return v.Number != 0 ? "TRUE" : "FALSE";
    case ValueKind::Error:
      return ErrorText(v.Error);
    case ValueKind::Empty:
      break;
  }
  return "";
}

// The cells of tests/fixtures/formulas/arrays.gnumeric; gnumeric's values are in
// arrays.expected.csv.
TEST(ArrayFormulas, GiveWhatGnumericGives) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  const char* keys[] = {"a", "b", "a", "c", "a"};
  const char* amounts[] = {"100", "200", "300", "400", "400"};
  for (int r = 0; r < 5; ++r) {
    s.GetCell(0, r).SetText(keys[r]);
    s.GetCell(1, r).SetText(amounts[r]);
  }
  struct Entry {
    Rect Area;
    const char* Formula;
  };
  for (const Entry& e :
       {Entry{{0, 7, 0, 7}, "=SUM(IF(A1:A5=A1,B1:B5))"}, Entry{{3, 0, 3, 2}, "=B1:B3*2+{1;2;3}"},
        Entry{{4, 0, 6, 0}, "=TRANSPOSE(B1:B2)"}, Entry{{1, 7, 1, 7}, "=SUM(LEN(A1:A5)*B1:B5)"},
        Entry{{2, 7, 3, 8}, "=ROW(A1:A2)*{10,100}"},
        Entry{{0, 8, 0, 8}, "=MAX(IF(A1:A5=\"a\",B1:B5,0))"}})
    s.SetArrayFormula(e.Area, e.Formula);
  auto expected = numora::test::ReadDelimited(std::string(NUMORA_FIXTURES_DIR) +
                                              "/formulas/arrays.expected.csv");
  for (int r = 0; r < static_cast<int>(expected.size()); ++r) {
    for (int c = 0; c < static_cast<int>(expected[static_cast<size_t>(r)].size()); ++c) {
      const std::string& want = expected[static_cast<size_t>(r)][static_cast<size_t>(c)];
      EXPECT_EQ(Shown(s.GetCell(c, r).Value()), want) << ColumnName(c) << r + 1;
    }
  }
  // The same formula typed into one cell is no array formula: its ranges meet row 8 nowhere.
  s.GetCell(7, 7).SetText("=SUM(IF(A1:A5=A1,B1:B5))");
  EXPECT_EQ(s.GetCell(7, 7).Value(), CellValue::FromError(ErrorCode::Value));
  // An array formula follows its inputs, shows as {=...} and cannot be changed in part.
  s.GetCell(1, 0).SetText("1000");
  EXPECT_EQ(s.GetCell(0, 7).Value(), CellValue::FromNumber(1700));
  EXPECT_EQ(s.GetCell(3, 0).Value(), CellValue::FromNumber(2001));
  EXPECT_EQ(s.GetCell(3, 1).Text(), "{=B1:B3*2+{1;2;3}}");
  EXPECT_EQ(s.GetCell(3, 1).ArrayArea(), (Rect{3, 0, 3, 2}));
  EXPECT_THROW(s.GetCell(3, 1).SetText("5"), SheetError);
  book.Undo();  // the change of B1
  EXPECT_EQ(s.GetCell(0, 7).Value(), CellValue::FromNumber(800));
  // Rows inserted above move the array formulas with their data, and undo moves them back.
  s.InsertCells(Rect{0, 0, 255, 1}, ShiftMode::Rows);
  EXPECT_EQ(s.GetCell(3, 3).Text(), "{=B3:B5*2+{1;2;3}}");
  EXPECT_EQ(s.GetCell(3, 4).ArrayArea(), (Rect{3, 2, 3, 4}));
  EXPECT_EQ(s.GetCell(3, 4).Value(), CellValue::FromNumber(603));
  EXPECT_EQ(s.GetCell(0, 9).Text(), "{=SUM(IF(A3:A7=A3,B3:B7))}");
  s.GetCell(1, 2).SetText("150");
  EXPECT_EQ(s.GetCell(0, 9).Value(), CellValue::FromNumber(850));
  EXPECT_EQ(s.GetCell(3, 2).Value(), CellValue::FromNumber(301));
  book.Undo();
  book.Undo();
  EXPECT_EQ(s.GetCell(3, 1).Text(), "{=B1:B3*2+{1;2;3}}");
  EXPECT_EQ(s.GetCell(3, 2).Value(), CellValue::FromNumber(603));
  // A whole array formula pasted elsewhere is an array formula there; a part of one is
  // pasted as its value.
  s.Copy(Rect{3, 0, 3, 2});
  s.Paste(Rect{9, 0, 9, 0});
  EXPECT_EQ(s.GetCell(9, 2).Text(), "{=H1:H3*2+{1;2;3}}");
  EXPECT_EQ(s.GetCell(9, 1).ArrayArea(), (Rect{9, 0, 9, 2}));
  EXPECT_EQ(s.GetCell(9, 2).Value(), CellValue::FromNumber(3));
  s.GetCell(7, 2).SetText("10");
  EXPECT_EQ(s.GetCell(9, 2).Value(), CellValue::FromNumber(23));
  s.Copy(Rect{3, 1, 3, 1});
  s.Paste(Rect{10, 5, 10, 5});
  EXPECT_FALSE(s.GetCell(10, 5).IsFormula());
  EXPECT_EQ(s.GetCell(10, 5).Value(), CellValue::FromNumber(402));
}

TEST(DefinedNames, AreReadByFormulasAndFollowChanges) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  book.AppendSheet("Rates");
  for (int r = 0; r < 3; ++r) s.GetCell(0, r).SetText(std::to_string(r + 1));
  book.GetSheet(1).GetCell(0, 0).SetText("0.5");
  s.GetCell(2, 0).SetText("=SUM(Items)*Rate");  // names not yet defined
  EXPECT_EQ(s.GetCell(2, 0).Value(), CellValue::FromError(ErrorCode::Name));
  book.DefineName("Items", "=Sheet1!$A$1:$A$3");
  book.DefineName("Rate", "Rates!$A$1");
  EXPECT_EQ(s.GetCell(2, 0).Value(), CellValue::FromNumber(3));
  book.GetSheet(1).GetCell(0, 0).SetText("2");
  s.GetCell(0, 2).SetText("10");
  EXPECT_EQ(s.GetCell(2, 0).Value(), CellValue::FromNumber(26));
  // A sheet's own name hides the workbook's there.
  book.DefineName("Rate", "=10", 1);
  book.GetSheet(1).GetCell(1, 0).SetText("=Rate");
  EXPECT_EQ(book.GetSheet(1).GetCell(1, 0).Value(), CellValue::FromNumber(10));
  EXPECT_EQ(s.GetCell(2, 0).Value(), CellValue::FromNumber(26));
  std::vector<NameDefinition> names{
      {"Items", -1, "Sheet1!$A$1:$A$3"}, {"Rate", -1, "Rates!$A$1"}, {"Rate", 1, "10"}};
  EXPECT_EQ(book.Names(), names);
  for (const char* bad : {"A1", "R1C1", "1x", "TRUE", "a b", ""})
    EXPECT_THROW(book.DefineName(bad, "=1"), SheetError) << bad;
  book.DeleteName("Items");
  EXPECT_EQ(s.GetCell(2, 0).Value(), CellValue::FromError(ErrorCode::Name));
  // A list of areas, written without brackets as Excel shows it, reads back so; a list of
  // anything else is no definition.
  book.DefineName("Both", "=Sheet1!$A$1,Rates!$A$1");
  EXPECT_EQ(book.Names().back().Formula, "Sheet1!$A$1,Rates!$A$1");
  s.GetCell(3, 0).SetText("=SUM(Both)");
  EXPECT_EQ(s.GetCell(3, 0).Value(), CellValue::FromNumber(3));
  for (const char* bad : {"=1,2", "=A1,", "=SUM(A1),B1"})
    EXPECT_THROW(book.DefineName("Bad", bad), SheetError) << bad;
}

TEST(References, ThreeDUnionIntersectionAndErrorConstants) {
  Workbook book;
  for (int i = 0; i < 3; ++i) {
    Sheet& s = i == 0 ? book.GetSheet(0) : book.AppendSheet();
    s.GetCell(0, 0).SetText(std::to_string(10 * (i + 1)));
    s.GetCell(1, 1).SetText(std::to_string(i + 1));
  }
  Sheet& s = book.GetSheet(0);
  struct Case {
    const char* Formula;
    CellValue Value;
    const char* Text;  // as the formula reads back
  };
  for (const Case& c : {
           Case{"=SUM(Sheet1:Sheet3!A1)", CellValue::FromNumber(60), "=SUM(Sheet1:Sheet3!A1)"},
           Case{"=SUM(Sheet2:Sheet3!A1:B2)", CellValue::FromNumber(55),
                "=SUM(Sheet2:Sheet3!A1:B2)"},
           Case{"=COUNT(Sheet1:Sheet3!B2)", CellValue::FromNumber(3), "=COUNT(Sheet1:Sheet3!B2)"},
           Case{"=Sheet1:Sheet3!A1", CellValue::FromError(ErrorCode::Value), "=Sheet1:Sheet3!A1"},
           Case{"=SUM((A1,B2,Sheet2!A1))", CellValue::FromNumber(31), "=SUM((A1,B2,Sheet2!A1))"},
           Case{"=SUM(A1:B2 B1:B5)", CellValue::FromNumber(1), "=SUM(A1:B2 B1:B5)"},
           Case{"=A1:A2 B1:B2", CellValue::FromError(ErrorCode::Null), "=A1:A2 B1:B2"},
           Case{"=#N/A", CellValue::FromError(ErrorCode::NA), "=#N/A"},
           Case{"=IF(ISNA(#N/A),#DIV/0!)", CellValue::FromError(ErrorCode::Div0),
                "=IF(ISNA(#N/A),#DIV/0!)"},
           Case{"=A1%", CellValue::FromNumber(0.1), "=A1%"},
           Case{"=SUM({1,2;3,4})%", CellValue::FromNumber(0.1), "=SUM({1,2;3,4})%"},
       }) {
    Cell cell = s.GetCell(5, 5);
    cell.SetText(c.Formula);
    EXPECT_EQ(cell.Value(), c.Value) << c.Formula;
    EXPECT_EQ(cell.Text(), c.Text) << c.Formula;
  }
  // A change on the middle sheet reaches the 3-D sum.
  s.GetCell(5, 5).SetText("=SUM(Sheet1:Sheet3!A1)");
  book.GetSheet(1).GetCell(0, 0).SetText("100");
  EXPECT_EQ(s.GetCell(5, 5).Value(), CellValue::FromNumber(140));
  for (const char* bad : {"=#FOO!", "=Sheet1:Nowhere!A1", "={1,2;3}", "=SUM(1,", "=VLOOKUP(1)"})
    EXPECT_THROW(s.GetCell(6, 6).SetText(bad), SheetError) << bad;
}

// The cases of tests/fixtures/formulas/references.cases: references to other sheets, names of
// every kind and arrays inside ordinary formulas, with the values gnumeric calculates
// (references.expected.tsv) or, where the case says so, Excel's value.
TEST(ReferencesAndNames, EveryCaseGivesWhatExcelOrGnumericGives) {
  Workbook book;
  book.RenameSheet(0, "Cases");
  book.AppendSheet("Gone");
  book.AppendSheet("T");
  auto cellOf = [&](const std::string& where) {
    const size_t bang = where.find('!');
    const int sheet = book.FindSheet(where.substr(0, bang));
    EXPECT_GE(sheet, 0) << where;
    size_t i = bang + 1;
    int col = 0;
    while (i < where.size() && std::isalpha(static_cast<unsigned char>(where[i])))
      col = col * 26 + (where[i++] - 'A' + 1);
    return book.GetSheet(sheet).GetCell(col - 1, std::atoi(where.c_str() + i) - 1);
  };
  const numora::test::TDelimited tsv{'\t', false, true};
  const std::string dir = std::string(NUMORA_FIXTURES_DIR) + "/formulas/";
  std::map<std::string, std::string> excel;  // cell -> Excel's value where gnumeric departs
  for (const auto& line : numora::test::ReadDelimited(dir + "references.cases", tsv)) {
    const std::string& kind = line[0];
    if (kind == "cell") {
      cellOf(line[1]).SetText(line[2]);
    } else if (kind == "name") {
      book.DefineName(line[1], line[2]);
    } else if (kind == "drop") {
      book.DeleteSheet(book.FindSheet(line[1]));
    } else if (kind == "case") {
      const std::string& text = line[2];
      Cell cell = cellOf(line[1]);
      if (text.rfind("{=", 0) == 0) {
        cell.GetSheet().SetArrayFormula(Rect{cell.Column(), cell.Row(), cell.Column(), cell.Row()},
                                        text.substr(1, text.size() - 2));
      } else {
        cell.SetText(text);
      }
      if (line.size() > 3) excel[line[1]] = line[3];
    }
  }
  const auto cases = numora::test::ReadDelimited(dir + "references.expected.tsv", tsv);
  ASSERT_GT(cases.size(), 30u);
  for (const auto& c : cases) {
    const auto it = excel.find(c[0]);
    const std::string expected = it != excel.end() ? it->second : c.size() > 2 ? c[2] : "";
    EXPECT_EQ(Shown(cellOf(c[0]).Value()), expected) << c[0] << " " << c[1];
  }
  // Undoing the deletion of Gone (the last step) gives its names their sheet back.
  book.Undo();
  EXPECT_EQ(Shown(cellOf("Cases!N5").Value()), "1");
  EXPECT_EQ(Shown(cellOf("Cases!G4").Value()), "40");
}

}  // namespace
