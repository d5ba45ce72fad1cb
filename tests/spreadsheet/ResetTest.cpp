// Reset empties the workbook but leaves what belongs to its caller: a running batch, the
// recording switch and the length of the history.

#include <gtest/gtest.h>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {
namespace {

struct CountingObserver : WorkbookObserver {
  int Notices = 0;
  void WorkbookChanged(const ChangeNotice&) override { ++Notices; }
};

TEST(Reset, InsideABatchStaysOneNoticeAndOneSilentLoad) {
  Workbook book;
  CountingObserver seen;
  book.AddObserver(&seen);
  book.SetRecording(false);
  {
    UpdateBatch batch(book);
    book.Reset();
    // The formula first, as a loaded file often has it before its data: calculated once,
    // when the batch ends.
    book.ActiveSheet().GetCell(1, 0).SetText("=SUM(A1:A100)");
    for (int row = 0; row < 100; ++row)
      book.ActiveSheet().GetCell(0, row).SetValue(CellValue::FromNumber(row));
    EXPECT_TRUE(book.InUpdate());
  }
  book.SetRecording(true);
  EXPECT_EQ(seen.Notices, 1);
  EXPECT_EQ(book.ActiveSheet().GetCell(1, 0).Value().Number, 4950);
  EXPECT_TRUE(book.UndoList().empty());
  EXPECT_EQ(book.ActiveSheet().UsedRows(), 100);
  book.RemoveObserver(&seen);
}

TEST(Reset, KeepsTheHistoryLength) {
  Workbook book;
  book.SetMaxUndo(25);
  book.Reset();
  for (int row = 0; row < 30; ++row) book.ActiveSheet().GetCell(0, row).SetText("1");
  EXPECT_EQ(book.MaxUndo(), 25);
  EXPECT_EQ(book.UndoList().size(), 25u);
}

}  // namespace
}  // namespace numora::sheet
