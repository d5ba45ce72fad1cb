// The tape sent to the spreadsheet: a new sheet, one calculation per row, numbers as
// numbers in the tape's format, comments and memory lines as text, one undo step.

#include <QTest>

#include "TapeToSheet.h"
#include "numora/NmLocale.h"

namespace numora {

class TapeToSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    SetLocaleHook([] { return TNmSeparators{".", ","}; });
  }
  void cleanup() { SetLocaleHook({}); }

  void threeCalculationsACommentAndAMemoryLine() {
    sheet::Workbook Book;
    Book.GetSheet(0).GetCell(0, 0).SetText("kept");
    const size_t History = Book.UndoList().size();
    const std::vector<std::string> Tape = {"12.00",        "+",
                                           "3.00",         "=",
                                           "15.00",        "- - - - - - - - - - -",
                                           "1,000.00",     "/",
                                           "8.00",         "=",
                                           "125.00",       "M+",
                                           "[M: 125.00 ]", "---Comment---",
                                           "rent, May",    "-------------",
                                           "2.00",         "x ^ y",
                                           "10.00",        "=",
                                           "1,024.00",     "--End--"};
    const int Index = TapeToSheet(Book, "Tape 2026-12-13 05.30.00", Tape, {3, true});
    QCOMPARE(Book.SheetCount(), 2);
    QCOMPARE(Book.ActiveSheetIndex(), Index);
    sheet::Sheet& S = Book.GetSheet(Index);
    auto Number = [&S](int Col, int Row) {
      const sheet::CellValue V = S.GetCell(Col, Row).Value();
      return V.Kind == sheet::ValueKind::Number ? V.Number : -1e300;
    };
    auto Text = [&S](int Col, int Row) { return S.GetCell(Col, Row).DisplayText(); };
    // Row by row: the calculation, its result last, shown with three decimals.
    QCOMPARE(Number(0, 0), 12.0);
    QCOMPARE(Text(1, 0), std::string("+"));
    QCOMPARE(Number(2, 0), 3.0);
    QCOMPARE(Text(3, 0), std::string("="));
    QCOMPARE(Number(4, 0), 15.0);
    QCOMPARE(Text(4, 0), std::string("15.000"));
    QCOMPARE(Number(0, 1), 1000.0);
    QCOMPARE(Text(0, 1), std::string("1,000.000"));
    QCOMPARE(Number(4, 1), 125.0);
    QCOMPARE(Text(0, 2), std::string("M+"));
    QCOMPARE(Text(0, 3), std::string("[M: 125.00 ]"));
    QCOMPARE(S.GetCell(0, 3).Value().Kind, sheet::ValueKind::Text);
    QCOMPARE(Text(0, 4), std::string("rent, May"));
    QCOMPARE(Number(4, 5), 1024.0);
    QCOMPARE(Text(1, 5), std::string("x ^ y"));
    QVERIFY(S.GetCell(0, 6).Value().Kind == sheet::ValueKind::Empty);
    // One step of the history; undoing it leaves the book as it was.
    QCOMPARE(Book.UndoList().size(), History + 1);
    Book.Undo();
    QCOMPARE(Book.SheetCount(), 1);
    QCOMPARE(Book.GetSheet(0).GetCell(0, 0).DisplayText(), std::string("kept"));
  }

  void anEmptyTapeGivesAnEmptySheet() {
    sheet::Workbook Book;
    const int Index = TapeToSheet(Book, "Tape", {"", "--End--"}, {2, false});
    QCOMPARE(Book.SheetCount(), 2);
    QCOMPARE(Book.GetSheet(Index).GetCell(0, 0).Value().Kind, sheet::ValueKind::Empty);
  }
};

}  // namespace numora

QObject* NewTapeToSheetTest() {
  return new numora::TapeToSheetTest;
}

#include "TapeToSheetTest.moc"
