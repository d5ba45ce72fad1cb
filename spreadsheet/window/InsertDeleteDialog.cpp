// The insert/delete dialog.

#include "InsertDeleteDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace numora {

InsertDeleteDialog::InsertDeleteDialog(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("InsertDeleteDialog"));
  auto* Column = new QVBoxLayout(this);
  FTitle = new QLabel(QStringLiteral("Insert"), this);
  FTitle->setObjectName(QStringLiteral("cxLB"));
  FTitle->setFrameShape(QFrame::StyledPanel);
  FTitle->setFrameShadow(QFrame::Sunken);
  Column->addWidget(FTitle);
  auto Radio = [&](const char* Name) {
    auto* R = new QRadioButton(this);
    R->setObjectName(QString::fromLatin1(Name));
    Column->addWidget(R);
    return R;
  };
  FShiftCol = Radio("rbShiftCol");
  FShiftRow = Radio("rbShiftRw");
  FRow = Radio("rbRw");
  FCol = Radio("rbCol");
  FShiftCol->setChecked(true);
  auto* Buttons = new QHBoxLayout;
  FOk = new QPushButton(QStringLiteral("Ok"), this);
  FOk->setObjectName(QStringLiteral("btnOk"));
  FOk->setDefault(true);
  FCancel = new QPushButton(QStringLiteral("Cancel"), this);
  FCancel->setObjectName(QStringLiteral("btnCancel"));
  Buttons->addWidget(FOk);
  Buttons->addWidget(FCancel);
  Column->addLayout(Buttons);
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  SetCaptions(true);
  setMinimumSize(167, 142);
}

void InsertDeleteDialog::SetCaptions(bool Insert) {
  const QString Title = Insert ? QStringLiteral("Insert") : QStringLiteral("Delete");
  setWindowTitle(Title);
  FTitle->setText(Title);
  FTitle->setAccessibleName(Title);
  FShiftCol->setText(Insert ? QStringLiteral("Shift cells right")
                            : QStringLiteral("Shift cells left"));
  FShiftRow->setText(QStringLiteral("Shift cells top"));
  FRow->setText(QStringLiteral("Entire row"));
  FCol->setText(QStringLiteral("Entire column"));
  for (QWidget* W : std::initializer_list<QWidget*>{FShiftCol, FShiftRow, FRow, FCol, FOk, FCancel})
    W->setAccessibleName(static_cast<QAbstractButton*>(W)->text());
}

void InsertDeleteDialog::ChooseFor(const sheet::Rect& R) {
  const bool AllRows = R.Top == 0 && R.Bottom == sheet::kMaxRows - 1;
  const bool AllCols = R.Left == 0 && R.Right == sheet::kMaxColumns - 1;
  if (AllCols && !AllRows)
    FRow->setChecked(true);
  else if (AllRows && !AllCols)
    FCol->setChecked(true);
  else if (R.Width() > R.Height())
    FShiftRow->setChecked(true);
  else
    FShiftCol->setChecked(true);
}

bool InsertDeleteDialog::Execute(bool Insert) {
  return Execute(Insert, {});
}

bool InsertDeleteDialog::Execute(bool Insert, const std::function<bool(InsertDeleteDialog&)>& Run) {
  SetCaptions(Insert);
  const bool Ok = Run ? Run(*this) : exec() == QDialog::Accepted;
  if (!Ok) return false;
  if (FShiftCol->isChecked())
    FMode = sheet::ShiftMode::Sideways;
  else if (FShiftRow->isChecked())
    FMode = sheet::ShiftMode::Vertically;
  else if (FRow->isChecked())
    FMode = sheet::ShiftMode::Rows;
  else
    FMode = sheet::ShiftMode::Columns;
  return true;
}

}  // namespace numora
