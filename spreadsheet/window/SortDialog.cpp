#include "SortDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "numora/sheet/SheetCommands.h"

namespace numora {

using namespace sheet;

namespace {

// Where the first row holds text the range most likely has labels, as the peers guess.
bool LooksLikeHeader(Sheet& S, const Rect& R) {
  if (R.Height() < 2) return false;
  bool Texts = true, DataBelow = false;
  for (int C = R.Left; C <= R.Right; ++C) {
    const CellValue Top = S.GetCell(C, R.Top).Value();
    const CellValue Next = S.GetCell(C, R.Top + 1).Value();
    Texts = Texts && (Top.Kind == ValueKind::Text || Top.Kind == ValueKind::Empty);
    DataBelow = DataBelow || Next.Kind == ValueKind::Number;
  }
  return Texts && DataBelow;
}

}  // namespace

SortDialog::SortDialog(Sheet& Sheet, const Rect& Range, QWidget* Parent)
    : QDialog(Parent), FSheet(Sheet), FRange(Range) {
  setObjectName(QStringLiteral("SortDialog"));
  setWindowTitle(QStringLiteral("Sort"));
  setAccessibleName(windowTitle());
  auto* Grid = new QGridLayout;
  const char* Titles[] = {"Sort &by:", "&Then by:", "Then b&y:"};
  for (int I = 0; I < kMaxSortKeys; ++I) {
    auto* Label = new QLabel(QString::fromLatin1(Titles[I]), this);
    FColumn[I] = new QComboBox(this);
    FColumn[I]->setObjectName(QStringLiteral("SortKey%1").arg(I + 1));
    FColumn[I]->setAccessibleName(I == 0 ? QStringLiteral("Sort by")
                                         : QStringLiteral("Then by, key %1").arg(I + 1));
    Label->setBuddy(FColumn[I]);
    FOrder[I] = new QComboBox(this);
    FOrder[I]->setObjectName(QStringLiteral("SortOrder%1").arg(I + 1));
    FOrder[I]->setAccessibleName(QStringLiteral("Order of key %1").arg(I + 1));
    FOrder[I]->addItems({QStringLiteral("Ascending"), QStringLiteral("Descending")});
    Grid->addWidget(Label, I, 0);
    Grid->addWidget(FColumn[I], I, 1);
    Grid->addWidget(FOrder[I], I, 2);
  }
  FHeader = new QCheckBox(QStringLiteral("Range contains column &labels"), this);
  FHeader->setObjectName(QStringLiteral("HeaderCheck"));
  FHeader->setAccessibleName(QStringLiteral("Range contains column labels"));
  FHeader->setChecked(LooksLikeHeader(Sheet, Range));
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOk = Buttons->button(QDialogButtonBox::Ok);
  FOk->setAccessibleName(QStringLiteral("OK"));
  Buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Grid);
  Layout->addWidget(FHeader);
  Layout->addWidget(Buttons);
  FillColumns();
  connect(FHeader, &QCheckBox::toggled, this, &SortDialog::FillColumns);
}

// The columns by their labels when the first row holds them, else "Column A".
void SortDialog::FillColumns() {
  for (int I = 0; I < kMaxSortKeys; ++I) {
    const int Was = FColumn[I]->currentIndex();
    FColumn[I]->clear();
    if (I > 0) FColumn[I]->addItem(QStringLiteral("(none)"), -1);
    for (int C = FRange.Left; C <= FRange.Right; ++C) {
      QString Name = QStringLiteral("Column %1").arg(QString::fromStdString(ColumnName(C)));
      if (FHeader->isChecked()) {
        const std::string Label = FSheet.GetCell(C, FRange.Top).DisplayText();
        if (!Label.empty()) Name = QString::fromStdString(Label);
      }
      FColumn[I]->addItem(Name, C);
    }
    FColumn[I]->setCurrentIndex(std::max(0, Was));
  }
}

std::vector<SortKey> SortDialog::Keys() const {
  std::vector<SortKey> Keys;
  for (int I = 0; I < kMaxSortKeys; ++I) {
    const int Col = FColumn[I]->currentData().toInt();
    if (Col < 0) continue;
    Keys.push_back(SortKey{Col, FOrder[I]->currentIndex() == 0});
  }
  return Keys;
}

bool SortDialog::Header() const {
  return FHeader->isChecked();
}

}  // namespace numora
