// The cell commands of the spreadsheet window, wired to its actions, toolbars and menus.

#include "SheetFormatting.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <stdexcept>

#include "FormatCellsDialog.h"
#include "InsertDeleteDialog.h"
#include "SheetTableModel.h"
#include "SheetView.h"
#include "numora/sheet/SheetCommands.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

namespace {

// A picture of a border preset: a 2 x 2 block of cells with the lines the preset sets;
// edges it keeps or resets to the default stay light grey.
QIcon BorderPicture(int Preset) {
  const auto& P = BorderPreset(Preset);
  QPixmap Pix(20, 20);
  Pix.fill(Qt::transparent);
  QPainter G(&Pix);
  const int A = 3, M = 10, B = 17;  // outer, middle, outer
  G.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
  G.drawRect(A, A, B - A, B - A);
  G.drawLine(M, A, M, B);
  G.drawLine(A, M, B, M);
  auto Line = [&](LineStyle S, QPoint From, QPoint To, QPoint Inward) {
    if (S == LineStyle::None || S == LineStyle::Default) return;
    const int Width = S == LineStyle::Thick ? 3 : S == LineStyle::Medium ? 2 : 1;
    G.setPen(QPen(Qt::black, Width, Qt::SolidLine, Qt::FlatCap));
    G.drawLine(From, To);
    if (S == LineStyle::Double) G.drawLine(From + 2 * Inward, To + 2 * Inward);
  };
  Line(P[0], {A, A}, {A, B}, {1, 0});
  Line(P[1], {A, A}, {B, A}, {0, 1});
  Line(P[2], {B, A}, {B, B}, {-1, 0});
  Line(P[3], {A, B}, {B, B}, {0, -1});
  Line(P[4], {M, A}, {M, B}, {0, 0});
  Line(P[4], {A, M}, {B, M}, {0, 0});
  return QIcon(Pix);
}

// What each preset does, as its hint and the name a screen reader says.
const char* const kBorderHints[kBorderPresetCount] = {
    "No borders",    "Bottom double border",         "Top and thick bottom border",
    "Bottom border", "Thick bottom border",          "All borders",
    "Left border",   "Top and bottom border",        "Outside borders",
    "Right border",  "Top and double bottom border", "Thick outside borders"};

// A toolbar picture: a letter in a font style, or the lines of an alignment.
QIcon LetterPicture(const QString& Letter, uint8_t Style) {
  QPixmap Pix(18, 18);
  Pix.fill(Qt::transparent);
  QPainter G(&Pix);
  QFont F(QApplication::font());
  F.setPixelSize(14);
  F.setBold(Style & fsBold);
  F.setItalic(Style & fsItalic);
  F.setUnderline(Style & fsUnderline);
  F.setStrikeOut(Style & fsStrikeOut);
  G.setFont(F);
  G.drawText(Pix.rect(), Qt::AlignCenter, Letter);
  return QIcon(Pix);
}

QIcon AlignPicture(HAlign Align) {
  QPixmap Pix(18, 18);
  Pix.fill(Qt::transparent);
  QPainter G(&Pix);
  G.setPen(QPen(Qt::black, 1));
  const int Lengths[4] = {14, 9, 14, 9};
  for (int I = 0; I < 4; ++I) {
    const int Len = Align == HAlign::Justify ? 14 : Lengths[I];
    const int Left = Align == HAlign::Left || Align == HAlign::Justify ? 2
                     : Align == HAlign::Right                          ? 16 - Len
                                                                       : 2 + (14 - Len) / 2;
    G.drawLine(Left, 3 + 4 * I, Left + Len, 3 + 4 * I);
  }
  return QIcon(Pix);
}

}  // namespace

SheetFormatting::SheetFormatting(SheetWindow& Window) : QObject(&Window), FWindow(Window) {
  setObjectName(QStringLiteral("SheetFormatting"));
  BuildActions();
  BuildBorders();
  BuildToolBars();
  BuildMenus();
  connect(&FWindow, &SheetWindow::SyncingControls, this, &SheetFormatting::SyncControls);
  // Formatting, undo and redo change the active cell's look without moving the selection.
  connect(&FWindow.View()->Model(), &SheetTableModel::BookChanged, this, [this](unsigned What) {
    if (What & (chFormat | chStructure | chHistory)) SyncControls();
  });
}

void SheetFormatting::BuildActions() {
  SheetWindow& W = FWindow;
  auto On = [this](QAction* A, auto Handler) {
    connect(A, &QAction::triggered, this, Handler);
    return A;
  };
  // Alignment: grouped, none down for a cell aligned "general".
  auto* Aligns = new QActionGroup(this);
  Aligns->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (auto [Name, Hint, Align] :
       {std::tuple{"actCellLeftAlign", "Align Left", HAlign::Left},
        std::tuple{"actCellCenterAlign", "Center", HAlign::Center},
        std::tuple{"actCellRightAlign", "Align Right", HAlign::Right},
        std::tuple{"actCellJustifyAlign", "Justify + Wordwrap", HAlign::Justify}}) {
    QAction* A = W.AddAction(Name, QString::fromLatin1(Hint), QString::fromLatin1(Hint), {}, true);
    A->setIcon(AlignPicture(Align));
    Aligns->addAction(A);
    W.EnableWhileNotEditing(A);
    On(A, [this, Align = Align] {
      if (!FWindow.Updating()) ApplyCellFormat(cfAlign, Align, 0, {}, 0);
    });
  }
  // Font styles: only the button's own bit changes.
  for (auto [Name, Hint, Letter, Flag, Bit] :
       {std::tuple{"actBold", "Bold", "B", cfBold, fsBold},
        std::tuple{"actItalic", "Italic", "I", cfItalic, fsItalic},
        std::tuple{"actUnderline", "Underline", "U", cfUnderline, fsUnderline},
        std::tuple{"actStrikeOut", "StrikeOut", "S", cfStrikeOut, fsStrikeOut}}) {
    QAction* A = W.AddAction(Name, QString::fromLatin1(Hint), QString::fromLatin1(Hint), {}, true);
    A->setIcon(LetterPicture(QString::fromLatin1(Letter), Bit));
    W.EnableWhileNotEditing(A);
    On(A, [this, Flag = Flag, Bit = Bit](bool Down) {
      if (!FWindow.Updating()) ApplyCellFormat(Flag, HAlign::General, Down ? Bit : 0, {}, 0);
    });
  }
  auto Pic = [](const char* Letter) { return LetterPicture(QString::fromUtf8(Letter), 0); };
  On(W.AddAction("actMergeCells", "Merge cells", "Merge Cells"), [this] {
    Run([](Sheet& Sh, const Rect& R) { Sh.Merge(R); });
  })->setIcon(Pic("⇔"));
  On(W.AddAction("actSplitCells", "Split cells", "Split Cells"), [this] {
    Run([](Sheet& Sh, const Rect& R) { Sh.Split(R); });
  })->setIcon(Pic("⇹"));
  On(W.AddAction("actSortAscending", "Sort Ascending", "Sort Ascending"), [this] {
    Run([](Sheet& Sh, const Rect& R) { Sh.Sort(R, R.Left, true); });
  })->setIcon(Pic("↑"));
  On(W.AddAction("actSortDescending", "Sort Descending", "Sort Descending"), [this] {
    Run([](Sheet& Sh, const Rect& R) { Sh.Sort(R, R.Left, false); });
  })->setIcon(Pic("↓"));
  for (const char* Name :
       {"actMergeCells", "actSplitCells", "actSortAscending", "actSortDescending"})
    W.EnableWhileNotEditing(W.Action(QString::fromLatin1(Name)));
  W.Action("actSortAscending")->setData(0);
  W.Action("actSortDescending")->setData(1);

  int Tag = 0;
  for (auto [Name, Caption] :
       {std::pair{"actSum", "Sum"}, std::pair{"actAverage", "Average"},
        std::pair{"actCount", "Count"}, std::pair{"actMax", "Max"}, std::pair{"actMin", "Min"}}) {
    QAction* A = W.AddAction(Name, QString::fromLatin1(Caption), QString::fromLatin1(Caption));
    A->setData(Tag);
    On(A, [this, Tag] { InsertSummary(Tag); });
    ++Tag;
  }
  W.Action("actSum")->setIcon(Pic("Σ"));

  On(W.AddAction("actFormatCells", "Format Cells...", "Format Cells..."), [this] {
    FormatCells();
  })->setIcon(Pic("%"));

  // Hiding and showing.
  auto Hide = [this](bool Cols, bool Rows, bool HideThem) {
    if (FWindow.Updating()) return;
    Run([=](Sheet& Sh, const Rect& R) {
      UpdateBatch Batch(Sh.Book());
      // Hiding cells: whole columns selected stand for the columns alone (hiding their rows
      // too would hide every row), whole rows for the rows alone.
      const bool AllRows = R.Top == 0 && R.Bottom == kMaxRows - 1;
      const bool AllCols = R.Left == 0 && R.Right == kMaxColumns - 1;
      const bool Both = Cols && Rows;
      if (Cols && !(Both && AllCols && !AllRows)) Sh.HideColumns(R.Left, R.Right, HideThem);
      if (Rows && !(Both && AllRows && !AllCols)) Sh.HideRows(R.Top, R.Bottom, HideThem);
    });
  };
  On(W.AddAction("actHideCells", "Hide", "Hide"), [=] { Hide(true, true, true); });
  On(W.AddAction("actShowCells", "Show", "Show"), [=] { Hide(true, true, false); });
  On(W.AddAction("actHideCol", "Hide", "Hide Col"), [=] { Hide(true, false, true); });
  On(W.AddAction("actShowCol", "Show", "Show Col"), [=] { Hide(true, false, false); });
  On(W.AddAction("actHideRow", "Hide", "Hide Row"), [=] { Hide(false, true, true); });
  On(W.AddAction("actShowRow", "Show", "Show Row"), [=] { Hide(false, true, false); });

  // Inserting and deleting.
  for (auto [Name, Caption, CellsTag] :
       {std::tuple{"actCells", "&Cells...", 1}, std::tuple{"actInsertCells", "Insert...", 1},
        std::tuple{"actDeleteCells", "Delete...", 0}}) {
    QAction* A = W.AddAction(Name, QString::fromLatin1(Caption), {});
    A->setData(CellsTag);
    On(A, [this, CellsTag = CellsTag] { CellsExecute(CellsTag); });
  }
  On(W.AddAction("actRow", "&Row", {}),
     [this] { Run([](Sheet& Sh, const Rect& R) { Sh.InsertCells(R, ShiftMode::Rows); }); });
  On(W.AddAction("actColumn", "&Column", {}),
     [this] { Run([](Sheet& Sh, const Rect& R) { Sh.InsertCells(R, ShiftMode::Columns); }); });
}

void SheetFormatting::BuildBorders() {
  FBorderMenu = new QMenu(&FWindow);
  FBorderMenu->setObjectName(QStringLiteral("pmBorders"));
  FBorderMenu->setAccessibleName(QStringLiteral("Borders"));
  auto* Grid = new QWidget(FBorderMenu);
  Grid->setObjectName(QStringLiteral("BorderPresetGrid"));
  Grid->setAccessibleName(QStringLiteral("Border presets"));
  auto* Layout = new QGridLayout(Grid);
  Layout->setContentsMargins(2, 2, 2, 2);
  Layout->setSpacing(1);
  for (int Tag = 0; Tag < kBorderPresetCount; ++Tag) {
    auto* A = new QAction(BorderPicture(Tag), QString::fromLatin1(kBorderHints[Tag]), this);
    A->setObjectName(QStringLiteral("mnuBorders%1").arg(Tag));
    A->setToolTip(A->text());
    A->setData(Tag);
    connect(A, &QAction::triggered, this, [this, Tag] {
      FBorderMenu->close();
      ApplyBorderPreset(Tag);
    });
    auto* Button = new QToolButton(Grid);
    Button->setObjectName(QStringLiteral("BorderPreset%1").arg(Tag));
    Button->setDefaultAction(A);
    Button->setAutoRaise(true);
    Button->setIconSize(QSize(20, 20));
    Button->setAccessibleName(A->text());
    // Four columns of three: presets 0 to 2 in the first column, 3 to 5 in the next, ...
    Layout->addWidget(Button, Tag % 3, Tag / 3);
  }
  auto* Holder = new QWidgetAction(FBorderMenu);
  Holder->setDefaultWidget(Grid);
  Holder->setText(QStringLiteral("Border presets"));
  FBorderMenu->addAction(Holder);

  FBorderAction =
      FWindow.AddAction("actBorderStyle", QStringLiteral("Borders"), QStringLiteral("Borders"));
  FBorderAction->setIcon(BorderPicture(0));
  FBorderAction->setData(0);
  connect(FBorderAction, &QAction::triggered, this, [this] { ApplyBorderPreset(FBorderTag); });
}

void SheetFormatting::BuildToolBars() {
  SheetWindow& W = FWindow;
  auto Name = [](QToolBar* Bar) {
    for (QAction* A : Bar->actions())
      if (QWidget* Wd = Bar->widgetForAction(A); Wd && Wd->accessibleName().isEmpty())
        Wd->setAccessibleName(A->toolTip());
  };

  QToolBar* Borders = W.ToolBar(QStringLiteral("BordersBar"));
  Borders->addAction(FBorderAction);
  FBorderButton = qobject_cast<QToolButton*>(Borders->widgetForAction(FBorderAction));
  FBorderButton->setObjectName(QStringLiteral("tbBorderStyle"));
  FBorderButton->setMenu(FBorderMenu);
  FBorderButton->setPopupMode(QToolButton::MenuButtonPopup);
  Borders->addSeparator();
  Borders->addAction(W.Action("actFormatCells"));
  Borders->widgetForAction(W.Action("actFormatCells"))->setObjectName(QStringLiteral("tbFormat"));
  Name(Borders);
  Borders->setVisible(true);

  QToolBar* Bar = W.ToolBar(QStringLiteral("FormattingBar"));
  FFont = new QFontComboBox(Bar);
  FFont->setObjectName(QStringLiteral("cbxFont"));
  FFont->setAccessibleName(QStringLiteral("Font name"));
  FFont->setToolTip(QStringLiteral("Font name"));
  FFont->setMaximumWidth(160);
  // Tahoma where the system has it, else the system's own font.
  const QString Start = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                            ? QStringLiteral("Tahoma")
                            : QApplication::font().family();
  FFont->setCurrentFont(QFont(Start));
  FFont->setEditText(Start);
  FSize = new QComboBox(Bar);
  FSize->setObjectName(QStringLiteral("cbxSize"));
  FSize->setAccessibleName(QStringLiteral("Font size"));
  FSize->setToolTip(QStringLiteral("Font size"));
  FSize->setEditable(true);
  FSize->setInsertPolicy(QComboBox::NoInsert);
  for (int N : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    FSize->addItem(QString::number(N));
  // The sizes an Excel 97 file can hold.
  FSize->setValidator(new QIntValidator(1, 409, FSize));
  FSize->setCurrentText(QStringLiteral("10"));
  FSize->setMinimumContentsLength(3);
  for (QComboBox* Box : {static_cast<QComboBox*>(FFont), FSize}) {
    Box->lineEdit()->setAccessibleName(Box->accessibleName());
    Box->view()->setAccessibleName(Box->accessibleName() + QStringLiteral(" list"));
  }
  Bar->addWidget(FFont);
  Bar->addWidget(FSize);
  // Return in the box activates the name twice (the box and its completer): apply once.
  connect(FFont, &QComboBox::textActivated, this, [this](const QString& Text) {
    if (FSyncing || FWindow.Updating() || Text.trimmed().isEmpty() || Text == FFontApplied) return;
    FFontApplied = Text;
    QTimer::singleShot(0, this, [this] { FFontApplied.clear(); });
    ApplyCellFormat(cfFontName, HAlign::General, 0, Text.trimmed(), 0);
  });
  // A size picked from the list comes as an activation; a size typed and not listed only
  // as Return in the box, which also activates a listed one: apply once.
  auto ApplySize = [this](const QString& Text) {
    bool Ok = false;
    const int N = Text.trimmed().toInt(&Ok);
    if (Ok && N > 0 && !FSyncing && !FWindow.Updating())
      ApplyCellFormat(cfFontSize, HAlign::General, 0, {}, N);
  };
  connect(FSize, &QComboBox::textActivated, this, [this, ApplySize](const QString& Text) {
    FSizeActivated = true;
    ApplySize(Text);
  });
  connect(FSize->lineEdit(), &QLineEdit::returnPressed, this, [this, ApplySize] {
    if (!FSizeActivated) ApplySize(FSize->currentText());
    FSizeActivated = false;
  });
  connect(FSize->view(), &QAbstractItemView::pressed, this, [this] { FSizeActivated = false; });
  for (const char* N :
       {"-", "actCellLeftAlign", "actCellCenterAlign", "actCellRightAlign", "actCellJustifyAlign",
        "-", "actBold", "actItalic", "actUnderline", "actStrikeOut", "-", "actMergeCells",
        "actSplitCells", "-", "actSum", "actSortAscending", "actSortDescending"}) {
    if (*N == '-')
      Bar->addSeparator();
    else
      Bar->addAction(W.Action(QString::fromLatin1(N)));
  }
  auto* Summary = new QMenu(&W);
  Summary->setObjectName(QStringLiteral("pmSummary"));
  for (const char* N : {"actSum", "actAverage", "actCount", "actMax", "actMin"})
    Summary->addAction(W.Action(QString::fromLatin1(N)));
  auto* SumButton = qobject_cast<QToolButton*>(Bar->widgetForAction(W.Action("actSum")));
  SumButton->setObjectName(QStringLiteral("tbSummary"));
  SumButton->setMenu(Summary);
  SumButton->setPopupMode(QToolButton::MenuButtonPopup);
  Name(Bar);
  Bar->setVisible(true);
}

void SheetFormatting::BuildMenus() {
  SheetWindow& W = FWindow;
  auto Add = [&W](QMenu* M, std::initializer_list<const char*> Names) {
    for (const char* N : Names) {
      if (*N == '-')
        M->addSeparator();
      else
        M->addAction(W.Action(QString::fromLatin1(N)));
    }
  };
  Add(W.Menu(QStringLiteral("CellsMenu")),
      {"actFormatCells", "actHideCells", "actShowCells", "actDeleteCells", "actInsertCells"});
  Add(W.Menu(QStringLiteral("ColumnsMenu")), {"actHideCol", "actShowCol"});
  Add(W.Menu(QStringLiteral("RowsMenu")), {"actHideRow", "actShowRow"});
  QMenu* Insert = W.Menu(QStringLiteral("InsertMenu"));
  QAction* First = Insert->actions().value(0);
  Insert->insertActions(First, {W.Action("actCells"), W.Action("actRow"), W.Action("actColumn")});

  QMenu* Popup = W.Menu(QStringLiteral("pmSheetPopup"));
  Add(Popup, {"actMergeCells", "actSplitCells", "-", "actDeleteCells", "actInsertCells", "-"});
  QMenu* Cols = Popup->addMenu(QStringLiteral("Cols"));
  Cols->setObjectName(QStringLiteral("PopupColsMenu"));
  Add(Cols, {"actHideCol", "actShowCol"});
  QMenu* Rows = Popup->addMenu(QStringLiteral("Rows"));
  Rows->setObjectName(QStringLiteral("PopupRowsMenu"));
  Add(Rows, {"actHideRow", "actShowRow"});
  Add(Popup, {"actShowCells", "actHideCells", "actFormatCells"});
}

void SheetFormatting::Run(const std::function<void(Sheet&, const Rect&)>& Change) {
  Sheet& S = FWindow.Book().ActiveSheet();
  try {
    Change(S, S.Selection());
  } catch (const SheetError& E) {
    FWindow.ReportError(QString::fromStdString(E.what()));
  } catch (const std::out_of_range& E) {
    FWindow.ReportError(QString::fromStdString(E.what()));
  }
  FWindow.View()->viewport()->update();
}

void SheetFormatting::ApplyCellFormat(uint8_t Flags, HAlign Align, uint8_t StyleBits,
                                      const QString& FontName, int FontSize) {
  const std::string Name = FontName.toStdString();
  Run([&](Sheet& S, const Rect& R) {
    sheet::ApplyCellFormat(S, R, Flags, Align, StyleBits, Name, FontSize);
  });
}

void SheetFormatting::ApplyBorderPreset(int Tag) {
  FBorderTag = Tag;
  FBorderAction->setData(Tag);
  FBorderAction->setIcon(BorderPicture(Tag));
  Run([Tag](Sheet& S, const Rect& R) { sheet::ApplyBorderPreset(S, R, Tag); });
}

void SheetFormatting::InsertSummary(int Index) {
  Run([Index](Sheet& S, const Rect& R) { sheet::InsertSummary(S, R, Index); });
}

void SheetFormatting::CellsExecute(int Tag) {
  if (FWindow.Updating()) return;
  InsertDeleteDialog Dialog(&FWindow);
  Dialog.ChooseFor(FWindow.Book().ActiveSheet().Selection());
  const QRect G = FWindow.geometry();
  Dialog.move((G.left() + G.width()) / 2, (G.top() + G.height()) / 2);
  if (!Dialog.Execute(Tag == 1, FRunDialog)) return;
  const ShiftMode Mode = Dialog.ModifyMode();
  Run([Tag, Mode](Sheet& S, const Rect& R) {
    if (Tag == 1)
      S.InsertCells(R, Mode);
    else
      S.DeleteCells(R, Mode);
  });
}

void SheetFormatting::FormatCells() {
  FormatCellsDialog Dialog(FWindow.Book(), &FWindow);
  const bool Ok = FRunFormat ? FRunFormat(Dialog) : Dialog.exec() == QDialog::Accepted;
  if (Ok) Run([&Dialog](Sheet&, const Rect&) { Dialog.Apply(); });
}

void SheetFormatting::SyncControls() {
  FSyncing = true;
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect R = S.Selection();
  const CellStyle Style = S.GetCell(R.Left, R.Top).Style();
  const HAlign A = Style.Align == HAlign::Fill ? HAlign::Left : Style.Align;
  for (auto [Name, Align] : {std::pair{"actCellLeftAlign", HAlign::Left},
                             std::pair{"actCellCenterAlign", HAlign::Center},
                             std::pair{"actCellRightAlign", HAlign::Right},
                             std::pair{"actCellJustifyAlign", HAlign::Justify}})
    FWindow.Action(QString::fromLatin1(Name))->setChecked(A == Align);
  for (auto [Name, Bit] :
       {std::pair{"actBold", fsBold}, std::pair{"actItalic", fsItalic},
        std::pair{"actUnderline", fsUnderline}, std::pair{"actStrikeOut", fsStrikeOut}})
    FWindow.Action(QString::fromLatin1(Name))->setChecked(Style.FontStyle & Bit);
  FFont->setEditText(QString::fromStdString(Style.FontName));
  FSize->setEditText(QString::number(Style.FontPoints()));
  FSyncing = false;
}

}  // namespace numora
