// The format cells dialog.

#include "FormatCellsDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

#include "numora/sheet/NumberFormat.h"

namespace numora {

using namespace sheet;

namespace {

struct TCategory {
  const char* Name;
  std::vector<int> Formats;  // built-in indices; the custom category lists the workbook's
};

const std::vector<TCategory>& FormatCategories() {
  static const std::vector<TCategory> List = {
      {"General", {0}},
      {"Number", {1, 2, 3, 4, 37, 38, 39, 40}},
      {"Currency", {5, 6, 7, 8, 41, 42, 43, 44}},
      {"Percentage", {9, 10}},
      {"Scientific", {11, 48}},
      {"Fraction", {12, 13}},
      {"Date", {14, 15, 16, 17, 22}},
      {"Time", {18, 19, 20, 21, 45, 46, 47}},
      {"Text", {49}},
      {"Custom", {}},
  };
  return List;
}

// A combo of the palette's colours with swatches; First is the entry before them.
QComboBox* ColorBox(QWidget* Parent, const QString& First, int FirstIndex) {
  auto* Box = new QComboBox(Parent);
  Box->addItem(First, FirstIndex);
  for (int I = 0; I < kPaletteSize; ++I) {
    QPixmap Swatch(16, 12);
    Swatch.fill(QColor::fromRgb(PaletteRgb(I)));
    Box->addItem(QIcon(Swatch), QStringLiteral("Colour %1").arg(I + 1), I);
  }
  return Box;
}

}  // namespace

FormatCellsDialog::FormatCellsDialog(Workbook& Book, QWidget* Parent)
    : QDialog(Parent), FBook(Book) {
  setObjectName(QStringLiteral("FormatCellsDialog"));
  setWindowTitle(QStringLiteral("Format Cells"));
  Sheet& S = Book.ActiveSheet();
  const Rect Sel = S.Selection();
  const Cell Active = S.GetCell(Sel.Left, Sel.Top);
  FStart = Active.Style();
  FValue = Active.Value();
  if (FValue.Kind == ValueKind::Empty) FValue = CellValue::FromNumber(1234.5);

  auto* Column = new QVBoxLayout(this);
  FTabs = new QTabWidget(this);
  FTabs->setAccessibleName(QStringLiteral("Format"));
  Column->addWidget(FTabs);

  // Number.
  auto* Number = new QWidget(FTabs);
  auto* NumberGrid = new QHBoxLayout(Number);
  FCategories = new QListWidget(Number);
  FCategories->setAccessibleName(QStringLiteral("Category"));
  for (const TCategory& C : FormatCategories()) FCategories->addItem(QString::fromLatin1(C.Name));
  FFormats = new QListWidget(Number);
  FFormats->setAccessibleName(QStringLiteral("Format"));
  auto* Right = new QFormLayout;
  FPreview = new QLabel(Number);
  FPreview->setAccessibleName(QStringLiteral("Sample"));
  FCode = new QLineEdit(Number);
  FCode->setAccessibleName(QStringLiteral("Format code"));
  Right->addRow(QStringLiteral("Sample:"), FPreview);
  Right->addRow(QStringLiteral("Format code:"), FCode);
  NumberGrid->addWidget(FCategories);
  NumberGrid->addWidget(FFormats);
  NumberGrid->addLayout(Right);
  FTabs->addTab(Number, QStringLiteral("Number"));
  connect(FCategories, &QListWidget::currentRowChanged, this, &FormatCellsDialog::ShowCategory);
  connect(FFormats, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* Item) {
    if (Item) FCode->setText(Item->text());
  });
  connect(FCode, &QLineEdit::textChanged, this, &FormatCellsDialog::UpdatePreview);

  // Alignment.
  auto* Align = new QWidget(FTabs);
  auto* AlignForm = new QFormLayout(Align);
  FHAlign = new QComboBox(Align);
  FHAlign->addItems({"General", "Left", "Centre", "Right", "Fill", "Justify"});
  FHAlign->setAccessibleName(QStringLiteral("Horizontal"));
  FVAlign = new QComboBox(Align);
  FVAlign->addItems({"Top", "Centre", "Bottom", "Justify"});
  FVAlign->setAccessibleName(QStringLiteral("Vertical"));
  FWrap = new QCheckBox(QStringLiteral("Wrap text"), Align);
  AlignForm->addRow(QStringLiteral("Horizontal:"), FHAlign);
  AlignForm->addRow(QStringLiteral("Vertical:"), FVAlign);
  AlignForm->addRow(FWrap);
  FTabs->addTab(Align, QStringLiteral("Alignment"));

  // Font.
  auto* Font = new QWidget(FTabs);
  auto* FontForm = new QFormLayout(Font);
  FFont = new QFontComboBox(Font);
  FFont->setAccessibleName(QStringLiteral("Font"));
  FSize = new QSpinBox(Font);
  FSize->setRange(1, 409);
  FSize->setAccessibleName(QStringLiteral("Size"));
  FontForm->addRow(QStringLiteral("Font:"), FFont);
  FontForm->addRow(QStringLiteral("Size:"), FSize);
  const char* StyleNames[4] = {"Bold", "Italic", "Underline", "Strikeout"};
  for (int I = 0; I < 4; ++I) {
    FStyles[I] = new QCheckBox(QString::fromLatin1(StyleNames[I]), Font);
    FontForm->addRow(FStyles[I]);
  }
  FFontColor = ColorBox(Font, QStringLiteral("Automatic"), kColorWindowText);
  FFontColor->setAccessibleName(QStringLiteral("Font colour"));
  FontForm->addRow(QStringLiteral("Colour:"), FFontColor);
  FTabs->addTab(Font, QStringLiteral("Font"));

  // Border.
  auto* Border = new QWidget(FTabs);
  auto* BorderForm = new QFormLayout(Border);
  FLineStyle = new QComboBox(Border);
  FLineStyle->addItems({"None", "Thin", "Medium", "Dashed", "Dotted", "Thick", "Double", "Hair",
                        "Medium dashed", "Dash-dot", "Medium dash-dot", "Dash-dot-dot",
                        "Medium dash-dot-dot", "Slanted dash-dot"});
  FLineStyle->setCurrentIndex(1);
  FLineStyle->setAccessibleName(QStringLiteral("Line style"));
  FOutline = new QCheckBox(QStringLiteral("Outline"), Border);
  FInside = new QCheckBox(QStringLiteral("Inside"), Border);
  BorderForm->addRow(QStringLiteral("Line:"), FLineStyle);
  BorderForm->addRow(FOutline);
  BorderForm->addRow(FInside);
  FTabs->addTab(Border, QStringLiteral("Border"));

  // Fill.
  auto* Fill = new QWidget(FTabs);
  auto* FillForm = new QFormLayout(Fill);
  FFill = ColorBox(Fill, QStringLiteral("No fill"), -1);
  FFill->setAccessibleName(QStringLiteral("Background colour"));
  FillForm->addRow(QStringLiteral("Background:"), FFill);
  FTabs->addTab(Fill, QStringLiteral("Fill"));

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Column->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QAbstractButton* B : Buttons->buttons()) B->setAccessibleName(B->text().remove('&'));

  // The parts inside the boxes read as their box.
  for (QComboBox* Box : findChildren<QComboBox*>()) {
    if (Box->lineEdit()) Box->lineEdit()->setAccessibleName(Box->accessibleName());
    Box->view()->setAccessibleName(Box->accessibleName() + QStringLiteral(" list"));
  }
  for (QLineEdit* Edit : FSize->findChildren<QLineEdit*>())
    Edit->setAccessibleName(FSize->accessibleName());

  // The active cell's settings.
  const std::string Code = Book.Formats().Code(FStart.Format);
  int Category = int(FormatCategories().size()) - 1;
  for (int I = 0; I < int(FormatCategories().size()); ++I)
    for (int F : FormatCategories()[size_t(I)].Formats)
      if (F == FStart.Format) Category = I;
  FCategories->setCurrentRow(Category);
  for (int I = 0; I < FFormats->count(); ++I)
    if (FFormats->item(I)->text() == QString::fromStdString(Code)) FFormats->setCurrentRow(I);
  FCode->setText(QString::fromStdString(Code));
  FHAlign->setCurrentIndex(int(FStart.Align));
  FVAlign->setCurrentIndex(int(FStart.VerticalAlign));
  FWrap->setChecked(FStart.WordWrap);
  FFont->setEditText(QString::fromStdString(FStart.FontName));
  FSize->setValue(int(std::lround(FStart.FontPoints())));
  for (int I = 0; I < 4; ++I) FStyles[I]->setChecked(FStart.FontStyle & (1 << I));
  FFontColor->setCurrentIndex(std::max(0, FFontColor->findData(int(FStart.FontColor))));
  FFill->setCurrentIndex(
      FStart.Fill == fsSolid ? std::max(0, FFill->findData(int(FStart.BrushBackground))) : 0);
  UpdatePreview();
}

QCheckBox* FormatCellsDialog::StyleBox(int Bit) const {
  for (int I = 0; I < 4; ++I)
    if (Bit == 1 << I) return FStyles[I];
  return nullptr;
}

void FormatCellsDialog::ShowCategory(int Category) {
  if (Category < 0) return;
  FFormats->clear();
  const TCategory& C = FormatCategories()[size_t(Category)];
  if (C.Formats.empty()) {
    for (const auto& [Index, Code] : FBook.Formats().Custom())
      FFormats->addItem(QString::fromStdString(Code));
  } else {
    for (int F : C.Formats)
      FFormats->addItem(QString::fromStdString(NumberFormats::BuiltInCode(F)));
  }
  if (FFormats->count() > 0) FFormats->setCurrentRow(0);
}

void FormatCellsDialog::UpdatePreview() {
  const std::string Code = FCode->text().toStdString();
  try {
    CheckFormatCode(Code);
    FPreview->setText(QString::fromStdString(FormatValue(FValue, Code).Text));
  } catch (const std::invalid_argument& E) {
    FPreview->setText(QString::fromStdString(E.what()));
  }
}

void FormatCellsDialog::Apply() {
  Sheet& S = FBook.ActiveSheet();
  const Rect Sel = S.Selection();
  const std::string Code = FCode->text().toStdString();
  int Format = FStart.Format;
  if (Code != FBook.Formats().Code(FStart.Format)) {
    try {
      Format = FBook.Formats().Add(Code);
    } catch (const std::invalid_argument& E) {
      throw SheetError(E.what());
    }
  }
  // What the user changed, compared with what the dialog showed at start.
  const auto HAlignNew = HAlign(FHAlign->currentIndex());
  const auto VAlignNew = VAlign(FVAlign->currentIndex());
  const std::string FontName = FFont->currentText().toStdString();
  uint8_t StyleBits = 0;
  for (int I = 0; I < 4; ++I)
    if (FStyles[I]->isChecked()) StyleBits |= uint8_t(1 << I);
  const uint8_t ChangedBits = StyleBits ^ FStart.FontStyle;
  const int FontColor = FFontColor->currentData().toInt();
  const int FillColor = FFill->currentData().toInt();
  const bool FillChanged = FillColor != (FStart.Fill == fsSolid ? int(FStart.BrushBackground) : -1);
  const auto Line = LineStyle(FLineStyle->currentIndex());

  UpdateBatch Batch(FBook);
  S.ModifyStyles(Sel, [&](CellStyle& St, int Col, int Row) {
    if (Format != FStart.Format) St.Format = uint16_t(Format);
    if (HAlignNew != FStart.Align) St.Align = HAlignNew;
    if (VAlignNew != FStart.VerticalAlign) St.VerticalAlign = VAlignNew;
    if (FWrap->isChecked() != FStart.WordWrap) St.WordWrap = FWrap->isChecked();
    if (FontName != FStart.FontName) St.FontName = FontName;
    // A half-point size stays unless another size is chosen.
    if (FSize->value() != int(std::lround(FStart.FontPoints())))
      St.FontTwips = uint16_t(FSize->value() * 20);
    St.FontStyle = uint8_t((St.FontStyle & ~ChangedBits) | (StyleBits & ChangedBits));
    if (FontColor != FStart.FontColor) St.FontColor = uint8_t(FontColor);
    if (FillChanged) {
      St.Fill = FillColor < 0 ? fsNone : fsSolid;
      St.BrushBackground = FillColor < 0 ? kColorWindow : uint8_t(FillColor);
    }
    // Lines (-1 stands for a whole column or row, restyled as one).
    const bool AtLeft = Col == Sel.Left || Col < 0, AtRight = Col == Sel.Right || Col < 0;
    const bool AtTop = Row == Sel.Top || Row < 0, AtBottom = Row == Sel.Bottom || Row < 0;
    auto Set = [&](EdgeSide Side, bool Outer) {
      if (Outer ? FOutline->isChecked() : FInside->isChecked()) St.Edges[Side].Style = Line;
    };
    Set(esLeft, AtLeft);
    Set(esRight, AtRight);
    Set(esTop, AtTop);
    Set(esBottom, AtBottom);
  });
}

}  // namespace numora
