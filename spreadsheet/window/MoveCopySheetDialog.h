#pragma once
// The dialog that moves a sheet or copies it: the place it goes to ("before" one of the
// sheets, or to the end) and whether a copy is made.

#include <QDialog>

#include "numora/sheet/Workbook.h"

class QCheckBox;
class QDialogButtonBox;
class QListWidget;

namespace numora {

class MoveCopySheetDialog : public QDialog {
  Q_OBJECT
 public:
  // Offers the places for sheet Sheet of Book: before each visible sheet, or at the end.
  MoveCopySheetDialog(const sheet::Workbook& Book, int Sheet, QWidget* Parent);

  // The sheet the moved sheet or the copy goes before, as it stands now (SheetCount() for
  // the end).
  int Before() const;
  bool MakeCopy() const;

  // Moves Sheet before the sheet at Before (at the end for SheetCount()) or copies it
  // there; one step of the history either way, none when the sheet stays where it is.
  static void Apply(sheet::Workbook& Book, int Sheet, int Before, bool Copy);

  QListWidget* Places() const { return FPlaces; }
  QCheckBox* CopyBox() const { return FCopy; }
  QDialogButtonBox* Buttons() const { return FButtons; }

 private:
  QListWidget* FPlaces;
  QCheckBox* FCopy;
  QDialogButtonBox* FButtons;
};

}  // namespace numora
