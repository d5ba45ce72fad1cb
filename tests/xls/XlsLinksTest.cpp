// Hyperlinks: read from the file into the sheet (as xlrd reads them), and written back when
// added, edited or taken away so that xlrd, gnumeric and our own reader find them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

std::string Area(int c1, int r1, int c2, int r2) {
  std::string a = ColumnName(c1) + std::to_string(r1 + 1);
  if (c1 != c2 || r1 != r2) a += ":" + ColumnName(c2) + std::to_string(r2 + 1);
  return a;
}

// Every sheet's links as xlrd reads them: "sheet area target|location|text|tip", one a line.
std::string LinksByXlrd(const std::string& path) {
  int status = 0;
  const std::string out = test::Run(
      std::string(test::kPython) + " -c \"import sys, xlrd\n" +
          "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n" + "for s in b.sheets():\n" +
          "  for h in sorted(set(s.hyperlink_list), key=lambda h: (h.frowx, h.fcolx)):\n" +
          "    a = xlrd.cellname(h.frowx, h.fcolx)\n" +
          "    if (h.frowx, h.fcolx) != (h.lrowx, h.lcolx): a += ':' + xlrd.cellname(h.lrowx, "
          "h.lcolx)\n" +
          "    print(s.name, a, '|'.join(x or '' for x in (h.url_or_path, h.textmark, h.desc, "
          "h.quicktip)))\" " +
          path + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

std::string LinksOf(Workbook& book) {
  std::string out;
  for (int i = 0; i < book.SheetCount(); ++i) {
    std::vector<CellLink> links = book.GetSheet(i).Links();
    std::sort(links.begin(), links.end(), [](const CellLink& a, const CellLink& b) {
      return std::make_pair(a.Area.Top, a.Area.Left) < std::make_pair(b.Area.Top, b.Area.Left);
    });
    for (const CellLink& l : links)
      out += book.GetSheet(i).Name() + " " +
             Area(l.Area.Left, l.Area.Top, l.Area.Right, l.Area.Bottom) + " " + l.Target + "|" +
             l.Location + "|" + l.Description + "|" + l.Tooltip + "\n";
  }
  return out;
}

// The areas gnumeric gives a hyperlink on the first sheet, one a line.
std::string LinkAreasByGnumeric(const std::string& path) {
  return test::KeptPlacesOf(path, "gnumeric hyperlink ");
}

TEST(XlsLinks, ReadAsXlrdReadsThem) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  for (const char* name :
       {"WithHyperlink.xls", "WithTwoHyperLinks.xls", "HyperlinksOnManySheets.xls"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(NUMORA_FIXTURES_DIR) + "/xls-features/" + name;
    Workbook book;
    LoadWorkbook(path, book);
    const std::string expected = LinksByXlrd(path);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(LinksOf(book), expected);
  }
}

struct EditCase {
  const char* fixture;  // "" for a new workbook
  const char* change;
  std::function<void(Sheet&)> apply;
  const char* areas;  // where gnumeric finds links on the first sheet afterwards
};

TEST(XlsLinks, EditedLinksAreWrittenBack) {
  if (!test::HavePythonModule("xlrd") || !test::HaveSsconvert())
    GTEST_SKIP() << "python3-xlrd or ssconvert is not installed";
  const std::vector<EditCase> cases = {
      {"", "links of every kind in a new workbook",
       [](Sheet& s) {
         s.SetLink({}, CellLink{Rect{0, 0, 0, 0}, "https://example.org/a?b=1", "", "Example",
                                "Opens the example"});
         s.SetLink({}, CellLink{Rect{1, 2, 2, 3}, "mailto:ann@example.org", "", "Mail Ann", ""});
         s.SetLink({}, CellLink{Rect{0, 5, 0, 5}, "", "Sheet1!C7", "Down there", ""});
         s.SetLink({}, CellLink{Rect{0, 6, 0, 6}, "Zürich report.xls", "", "", ""});
       },
       "A1\nA6\nA7\nB3:C4\n"},
      {"xls-features/WithTwoHyperLinks.xls", "one link edited, one taken away, one added",
       [](Sheet& s) {
         s.SetLink({}, CellLink{Rect{0, 4, 0, 4}, "https://example.org/", "", "Foo", ""});
         s.SetLink(Rect{1, 8, 1, 8}, std::nullopt);
         s.SetLink({}, CellLink{Rect{3, 0, 3, 0}, "http://example.com/", "", "New", "tip"});
       },
       "A5\nD1\n"},
      {"xls-features/WithTwoHyperLinks.xls", "a link added after a row was deleted",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
         s.SetLink({}, CellLink{Rect{0, 0, 0, 0}, "http://example.com/", "", "New", ""});
       },
       "A1\nA4\nB8\n"},
  };
  test::TempDir dir;
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.change);
    Workbook book;
    if (*c.fixture) LoadWorkbook(std::string(NUMORA_FIXTURES_DIR) + "/" + c.fixture, book);
    c.apply(book.GetSheet(0));
    const std::string copy = dir.file("copy.xls");
    for (const std::string& w : SaveWorkbook(copy, book)) ADD_FAILURE() << "saving: " << w;
    const std::string expected = LinksOf(book);
    EXPECT_EQ(LinksByXlrd(copy), expected);
    EXPECT_EQ(LinkAreasByGnumeric(copy), c.areas);
    Workbook again;
    for (const std::string& w : LoadWorkbook(copy, again)) ADD_FAILURE() << "reading back: " << w;
    EXPECT_EQ(LinksOf(again), expected);
  }
}

// A link follows its cells and goes with them; a new link over others replaces them; each
// change is one undo step.
TEST(XlsLinks, LinksFollowTheirCellsAndAreUndone) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.SetLink({}, CellLink{Rect{1, 1, 2, 2}, "http://a/", "", "", ""});
  s.SetLink({}, CellLink{Rect{0, 5, 0, 5}, "http://b/", "", "", ""});
  s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
  EXPECT_EQ(s.Links()[0].Area, (Rect{1, 2, 2, 3}));
  s.DeleteCells(Rect{0, 6, 0, 6}, ShiftMode::Rows);
  ASSERT_EQ(s.Links().size(), 1u);
  EXPECT_EQ(s.LinkAt(2, 3)->Target, "http://a/");
  EXPECT_EQ(s.LinkAt(0, 6), nullptr);
  s.SetLink({}, CellLink{Rect{2, 3, 2, 3}, "http://c/", "", "", ""});
  ASSERT_EQ(s.Links().size(), 1u);
  EXPECT_EQ(s.LinkAt(2, 3)->Target, "http://c/");
  EXPECT_EQ(s.LinkAt(1, 2), nullptr);
  book.Undo();
  EXPECT_EQ(s.LinkAt(1, 2)->Target, "http://a/");
  book.Undo();
  EXPECT_EQ(s.LinkAt(0, 6)->Target, "http://b/");
  EXPECT_THROW(s.SetLink({}, CellLink{Rect{0, 0, kMaxColumns, 0}, "x", "", "", ""}), SheetError);
}

}  // namespace
}  // namespace numora::xls
