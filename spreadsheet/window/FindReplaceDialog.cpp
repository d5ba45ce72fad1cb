#include "FindReplaceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

FindReplaceDialog::FindReplaceDialog(SheetWindow& Window) : QDialog(&Window), FWindow(Window) {
  setObjectName(QStringLiteral("FindReplaceDialog"));
  setWindowTitle(QStringLiteral("Find and Replace"));
  setAccessibleName(windowTitle());

  auto* Form = new QFormLayout;
  FFind = new QLineEdit(this);
  FFind->setObjectName(QStringLiteral("FindEdit"));
  FFind->setAccessibleName(QStringLiteral("Find what"));
  FReplace = new QLineEdit(this);
  FReplace->setObjectName(QStringLiteral("ReplaceEdit"));
  FReplace->setAccessibleName(QStringLiteral("Replace with"));
  FSearchIn = new QComboBox(this);
  FSearchIn->setObjectName(QStringLiteral("SearchInBox"));
  FSearchIn->setAccessibleName(QStringLiteral("Search in"));
  FSearchIn->addItem(QStringLiteral("Formulas"), int(FindIn::Formulas));
  FSearchIn->addItem(QStringLiteral("Values"), int(FindIn::Values));
  Form->addRow(QStringLiteral("Fi&nd what:"), FFind);
  Form->addRow(QStringLiteral("Re&place with:"), FReplace);
  Form->addRow(QStringLiteral("&Search in:"), FSearchIn);

  auto Check = [this](const char* Name, const QString& Caption) {
    auto* B = new QCheckBox(Caption, this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setAccessibleName(QString(Caption).remove(QLatin1Char('&')));
    return B;
  };
  FMatchCase = Check("MatchCaseCheck", QStringLiteral("Match &case"));
  FWholeCell = Check("WholeCellCheck", QStringLiteral("&Entire cell"));
  FAllSheets = Check("AllSheetsCheck", QStringLiteral("A&ll sheets"));
  auto* Checks = new QHBoxLayout;
  for (QCheckBox* B : {FMatchCase, FWholeCell, FAllSheets}) Checks->addWidget(B);

  auto Button = [this](const char* Name, const QString& Caption) {
    auto* B = new QPushButton(Caption, this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setAccessibleName(QString(Caption).remove(QLatin1Char('&')));
    B->setAutoDefault(false);
    return B;
  };
  FFindNext = Button("FindNextButton", QStringLiteral("&Find Next"));
  FFindNext->setDefault(true);
  FFindPrevious = Button("FindPreviousButton", QStringLiteral("Find Pre&vious"));
  FReplaceOne = Button("ReplaceButton", QStringLiteral("&Replace"));
  FReplaceAll = Button("ReplaceAllButton", QStringLiteral("Replace &All"));
  QPushButton* Close = Button("CloseButton", QStringLiteral("Close"));
  auto* Buttons = new QHBoxLayout;
  for (QPushButton* B : {FFindNext, FFindPrevious, FReplaceOne, FReplaceAll}) Buttons->addWidget(B);
  Buttons->addStretch();
  Buttons->addWidget(Close);

  FStatus = new QLabel(this);
  FStatus->setObjectName(QStringLiteral("FindStatus"));
  FStatus->setAccessibleName(QStringLiteral("Search result"));

  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addLayout(Checks);
  Layout->addWidget(FStatus);
  Layout->addLayout(Buttons);

  connect(FFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
  connect(FFindPrevious, &QPushButton::clicked, this, [this] { FindNext(true); });
  connect(FReplaceOne, &QPushButton::clicked, this, [this] { ReplaceOne(); });
  connect(FReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
  connect(Close, &QPushButton::clicked, this, &QDialog::close);
}

void FindReplaceDialog::ShowFor(bool Replace) {
  show();
  raise();
  activateWindow();
  QLineEdit* Field = Replace && !FFind->text().isEmpty() ? FReplace : FFind;
  Field->setFocus();
  Field->selectAll();
}

FindOptions FindReplaceDialog::Options() const {
  FindOptions O;
  O.What = FFind->text().toStdString();
  O.In = static_cast<FindIn>(FSearchIn->currentData().toInt());
  O.MatchCase = FMatchCase->isChecked();
  O.WholeCell = FWholeCell->isChecked();
  O.AllSheets = FAllSheets->isChecked();
  return O;
}

void FindReplaceDialog::Select(const CellPos& At) {
  Workbook& Book = FWindow.Book();
  Book.SetActiveSheet(At.Sheet);
  Book.GetSheet(At.Sheet).SetSelection(CellRect(At.Col, At.Row));
}

bool FindReplaceDialog::FindNext(bool Backwards) {
  FWindow.CommitCellEdit();
  Workbook& Book = FWindow.Book();
  const Rect R = Book.ActiveSheet().Selection();
  const auto At =
      sheet::FindNext(Book, Options(), CellPos{Book.ActiveSheetIndex(), R.Left, R.Top}, Backwards);
  if (!At) {
    FStatus->setText(QStringLiteral("Search text not found"));
    return false;
  }
  FStatus->clear();
  Select(*At);
  return true;
}

// The active cell is replaced when it matches; then the next match is selected.
bool FindReplaceDialog::ReplaceOne() {
  FWindow.CommitCellEdit();
  Workbook& Book = FWindow.Book();
  const Rect R = Book.ActiveSheet().Selection();
  const CellPos Here{Book.ActiveSheetIndex(), R.Left, R.Top};
  bool Done = false;
  try {
    Done = sheet::ReplaceCell(Book, Options(), Here, FReplace->text().toStdString());
  } catch (const std::exception& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
    return false;
  }
  FindNext();
  if (Done) FStatus->setText(QStringLiteral("1 cell replaced"));
  return Done;
}

int FindReplaceDialog::ReplaceAll() {
  FWindow.CommitCellEdit();
  Workbook& Book = FWindow.Book();
  int Failed = 0;
  const int Count = sheet::ReplaceAll(Book, Options(), FReplace->text().toStdString(),
                                      Book.ActiveSheetIndex(), &Failed);
  QString Text = Count == 1 ? QStringLiteral("1 cell replaced")
                            : QStringLiteral("%1 cells replaced").arg(Count);
  if (Failed > 0)
    Text +=
        QStringLiteral("; %1 left as they were (the new formula could not be read)").arg(Failed);
  if (Count == 0 && Failed == 0) Text = QStringLiteral("Search text not found");
  FStatus->setText(Text);
  return Count;
}

}  // namespace numora
