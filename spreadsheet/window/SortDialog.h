#pragma once
// The Sort dialog: up to three key columns of the range, each ascending or descending, and
// whether the range's first row holds the columns' labels.

#include <QDialog>
#include <vector>

#include "numora/sheet/SheetSort.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace numora {

class SortDialog : public QDialog {
  Q_OBJECT
 public:
  // Offers the columns of Range of Sheet; the first key starts at the range's first column.
  SortDialog(sheet::Sheet& Sheet, const sheet::Rect& Range, QWidget* Parent);

  std::vector<sheet::SortKey> Keys() const;
  bool Header() const;

  // Key I (0 to 2): its column box ("(none)" first for keys 2 and 3) and its order box.
  QComboBox* KeyColumn(int I) const { return FColumn[I]; }
  QComboBox* KeyOrder(int I) const { return FOrder[I]; }
  QCheckBox* HeaderCheck() const { return FHeader; }
  QPushButton* OkButton() const { return FOk; }

 private:
  void FillColumns();

  sheet::Sheet& FSheet;
  sheet::Rect FRange;
  QComboBox* FColumn[sheet::kMaxSortKeys];
  QComboBox* FOrder[sheet::kMaxSortKeys];
  QCheckBox* FHeader;
  QPushButton* FOk;
};

}  // namespace numora
