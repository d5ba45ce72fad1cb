#pragma once
// The format cells dialog: number format (built-in formats by category with a live preview
// of the active cell, or a format code), alignment, font, borders and fill. Only what the
// user changes is applied, to every selected cell, as one undo step.

#include <QDialog>
#include <vector>

#include "numora/sheet/Workbook.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;

namespace numora {

class FormatCellsDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows the active cell (the top-left of the selection) of Book's active sheet.
  FormatCellsDialog(sheet::Workbook& Book, QWidget* Parent);

  // Applies the changes to the active sheet's selection in one batch; a format code that
  // cannot be read is thrown as sheet::SheetError before anything changes.
  void Apply();

  QTabWidget* Tabs() const { return FTabs; }
  QListWidget* Categories() const { return FCategories; }
  QListWidget* Formats() const { return FFormats; }
  QLineEdit* CodeEdit() const { return FCode; }
  QLabel* Preview() const { return FPreview; }
  QComboBox* HorizontalBox() const { return FHAlign; }
  QComboBox* VerticalBox() const { return FVAlign; }
  QCheckBox* WrapBox() const { return FWrap; }
  QFontComboBox* FontBox() const { return FFont; }
  QSpinBox* SizeBox() const { return FSize; }
  QCheckBox* StyleBox(int Bit) const;  // fsBold, fsItalic, fsUnderline, fsStrikeOut
  QComboBox* FontColorBox() const { return FFontColor; }
  QComboBox* LineStyleBox() const { return FLineStyle; }
  QCheckBox* OutlineBox() const { return FOutline; }
  QCheckBox* InsideBox() const { return FInside; }
  QComboBox* FillBox() const { return FFill; }

 private:
  void ShowCategory(int Category);
  void UpdatePreview();

  sheet::Workbook& FBook;
  sheet::CellStyle FStart;
  sheet::CellValue FValue;
  QTabWidget* FTabs;
  QListWidget* FCategories;
  QListWidget* FFormats;
  QLineEdit* FCode;
  QLabel* FPreview;
  QComboBox* FHAlign;
  QComboBox* FVAlign;
  QCheckBox* FWrap;
  QFontComboBox* FFont;
  QSpinBox* FSize;
  QCheckBox* FStyles[4];
  QComboBox* FFontColor;
  QComboBox* FLineStyle;
  QCheckBox* FOutline;
  QCheckBox* FInside;
  QComboBox* FFill;
};

}  // namespace numora
