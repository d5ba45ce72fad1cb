#include "numora/plot/PlotWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "numora/calc/CalcLink.h"
#include "numora/engine/NmLocale.h"
#include "numora/plot/EquationEditor.h"
#include "numora/plot/Express.h"
#include "numora/plot/PlotView.h"
#include "numora/settings/ToolOptions.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmNumberEdit.h"
#include "numora/ui/NmQtColors.h"

namespace numora {

namespace {

// A 20 x 20 box showing a colour; clicking it picks another.
class ColorBox : public QAbstractButton {
 public:
  ColorBox(const QString& Name, QWidget* Parent) : QAbstractButton(Parent) {
    setAccessibleName(Name);
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
  }
  void SetColor(TNmColor Color) {
    FColor = Color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    P.fillRect(rect(), ToQColor(FColor));
    P.setPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(Qt::black));
    P.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  TNmColor FColor = 0;
};

ColorBox* Box(QAbstractButton* B) {
  return static_cast<ColorBox*>(B);
}

// Restores the cursor however the computation ends.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A grid coordinate or value as shown and written to the tape: 10 significant digits.
QString ValueText(extended V) {
  return NmGeneralText(V, 10);
}

}  // namespace

PlotWindow::PlotWindow(DataModule& Data, ICalcLink& Calc, UserPrompts& Prompts, QWidget* Parent)
    : PlotWindow(Data, Prompts, Parent) {
  FCalc = &Calc;
  ShowInfo();
}

PlotWindow::PlotWindow(DataModule& Data, UserPrompts& Prompts, QWidget* Parent)
    : QDialog(Parent), FData(Data), FPrompts(Prompts) {
  setObjectName(QStringLiteral("PlotWindow"));
  setWindowTitle(QStringLiteral("3D Plot"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setMinimumSize(539, 325);
  resize(539, 325);

  Panel = new PlotView(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setMinimumSize(50, 50);

  FuncEdit = new QLineEdit(this);
  FuncEdit->setObjectName(QStringLiteral("FuncEdit"));
  FuncEdit->setToolTip(QStringLiteral("The function's equation: z = f(x, y)"));
  FuncEdit->setAccessibleName(QStringLiteral("Equation"));
  FuncEdit->installEventFilter(this);
  const auto Button = [this](const char* Name, const QString& Caption) {
    auto* B = new QPushButton(Caption, this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setAutoDefault(false);
    return B;
  };
  UpdateBtn = Button("UpdateBtn", QStringLiteral("&Update"));
  EditBtn = Button("EditBtn", QStringLiteral("Edit"));
  SaveBtn = Button("SaveBtn", QStringLiteral("&Save"));
  ExitBtn = Button("ExitBtn", QStringLiteral("&Exit"));
  ResetViewBtn = Button("ResetViewBtn", QStringLiteral("Reset &view"));
  ResetViewBtn->setToolTip(QStringLiteral("Back to the first view (Home)"));
  SendBtn = Button("SendBtn", QStringLiteral("z to calculator"));
  SendBtn->setToolTip(QStringLiteral("Enter the picked point's z in the calculator"));
  SendBtn->setEnabled(false);
  const auto Check = [this](const char* Name, const QString& Caption) {
    auto* C = new QCheckBox(Caption, this);
    C->setObjectName(QString::fromLatin1(Name));
    return C;
  };
  SmoothCheck = Check("SmoothCheck", QStringLiteral("Smooth shading"));
  HideShadowsCheck = Check("HideShadowsCheck", QStringLiteral("Hide shadows"));
  ShowAxisCheck = Check("ShowAxisCheck", QStringLiteral("Show axis"));
  ByHeightCheck = Check("ByHeightCheck", QStringLiteral("Colour by height"));
  DrawModeCombo = new QComboBox(this);
  DrawModeCombo->setObjectName(QStringLiteral("DrawModeCombo"));
  for (TNmPlotDrawMode Mode :
       {TNmPlotDrawMode::Wireframe, TNmPlotDrawMode::Filled, TNmPlotDrawMode::Both})
    DrawModeCombo->addItem(QString::fromLatin1(DrawModeName(Mode)));
  DrawModeCombo->setAccessibleName(QStringLiteral("Draw as"));
  DrawModeCombo->setToolTip(QStringLiteral("Draw the surface as lines, filled, or both"));
  GraphColorBox = new ColorBox(QStringLiteral("Graph"), this);
  GraphColorBox->setObjectName(QStringLiteral("GraphColorBox"));
  BackgroundColorBox = new ColorBox(QStringLiteral("Background"), this);
  BackgroundColorBox->setObjectName(QStringLiteral("BackgroundColorBox"));
  const auto Spin = [this](const char* Name, const QString& Caption, const QString& Hint) {
    auto* S = new QSpinBox(this);
    S->setObjectName(QString::fromLatin1(Name));
    S->setRange(INT_MIN, INT_MAX);  // no bounds: the grid's own check refuses what cannot be drawn
    S->setAccessibleName(Caption);
    S->setToolTip(Hint);
    return S;
  };
  // The extent runs the grid from -X to X; the step is typed in hundredths, which its
  // suffix and the line under the fields say in the grid's own units.
  MinXSpin = Spin("MinXSpin", QStringLiteral("X ±"), QStringLiteral("x runs from -X to X"));
  IncXSpin = Spin("IncXSpin", QStringLiteral("X step in hundredths"),
                  QStringLiteral("The step of x in hundredths: 10 is 0.1"));
  MinYSpin = Spin("MinYSpin", QStringLiteral("Y ±"), QStringLiteral("y runs from -Y to Y"));
  IncYSpin = Spin("IncYSpin", QStringLiteral("Y step in hundredths"),
                  QStringLiteral("The step of y in hundredths: 10 is 0.1"));
  for (QSpinBox* S : {IncXSpin, IncYSpin}) S->setSuffix(QStringLiteral(" /100"));
  XRangeLabel = new QLabel(this);
  XRangeLabel->setObjectName(QStringLiteral("XRangeLabel"));
  YRangeLabel = new QLabel(this);
  YRangeLabel->setObjectName(QStringLiteral("YRangeLabel"));
  InfoLabel = new QLabel(this);
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  InfoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // The right-hand panel keeps its width; the drawing takes the rest.
  auto* Right = new QWidget(this);
  Right->setFixedWidth(214);
  auto* RightLayout = new QVBoxLayout(Right);
  RightLayout->setContentsMargins(0, 0, 0, 0);
  RightLayout->setSpacing(4);
  auto* Equation = new QGroupBox(QStringLiteral(" Equation "), Right);
  auto* EquationLayout = new QGridLayout(Equation);
  EquationLayout->setContentsMargins(6, 4, 6, 6);
  EquationLayout->setSpacing(4);
  EquationLayout->addWidget(FuncEdit, 0, 0, 1, 2);
  EquationLayout->addWidget(UpdateBtn, 1, 0);
  EquationLayout->addWidget(EditBtn, 1, 1);
  RightLayout->addWidget(Equation);
  auto* Options = new QGroupBox(QStringLiteral(" Options "), Right);
  auto* OptionsLayout = new QGridLayout(Options);
  OptionsLayout->setContentsMargins(6, 4, 6, 6);
  OptionsLayout->setSpacing(4);
  OptionsLayout->setVerticalSpacing(2);
  OptionsLayout->addWidget(SmoothCheck, 0, 0, 1, 2);
  OptionsLayout->addWidget(HideShadowsCheck, 1, 0, 1, 2);
  OptionsLayout->addWidget(ByHeightCheck, 2, 0, 1, 2);
  OptionsLayout->addWidget(ShowAxisCheck, 3, 0);
  OptionsLayout->addWidget(DrawModeCombo, 3, 1);
  const auto Labelled = [Right](QWidget* Control, const QString& Caption) {
    auto* Row = new QHBoxLayout;
    Row->setSpacing(4);
    auto* L = new QLabel(Caption, Right);
    L->setBuddy(Control);
    Row->addWidget(Control);
    Row->addWidget(L, 1);
    return Row;
  };
  OptionsLayout->addLayout(Labelled(GraphColorBox, QStringLiteral("Graph")), 4, 0);
  OptionsLayout->addLayout(Labelled(BackgroundColorBox, QStringLiteral("Background")), 4, 1);
  RightLayout->addWidget(Options);
  auto* Ranges = new QGridLayout;
  Ranges->setSpacing(4);
  const auto Field = [&](QSpinBox* S, const QString& Caption, int Row, int Column) {
    auto* L = new QLabel(Caption, Right);
    L->setBuddy(S);
    Ranges->addWidget(L, Row, Column);
    Ranges->addWidget(S, Row, Column + 1);
  };
  Field(MinXSpin, QStringLiteral("X ±"), 0, 0);
  Field(IncXSpin, QStringLiteral("step"), 0, 2);
  Ranges->addWidget(XRangeLabel, 1, 0, 1, 4);
  Field(MinYSpin, QStringLiteral("Y ±"), 2, 0);
  Field(IncYSpin, QStringLiteral("step"), 2, 2);
  Ranges->addWidget(YRangeLabel, 3, 0, 1, 4);
  Ranges->setColumnStretch(1, 2);
  Ranges->setColumnStretch(3, 3);
  RightLayout->addLayout(Ranges);
  RightLayout->addStretch();
  auto* Buttons = new QGridLayout;
  Buttons->setSpacing(4);
  Buttons->addWidget(ResetViewBtn, 0, 0, 1, 2);
  Buttons->addWidget(SaveBtn, 1, 0);
  Buttons->addWidget(ExitBtn, 1, 1);
  RightLayout->addLayout(Buttons);
  // The drawing with the information line under it: undefined points, the picked point.
  auto* Left = new QVBoxLayout;
  Left->setSpacing(2);
  Left->addWidget(Panel, 1);
  auto* Info = new QHBoxLayout;
  Info->addWidget(InfoLabel, 1);
  Info->addWidget(SendBtn);
  Left->addLayout(Info);
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(4, 4, 4, 4);
  Layout->setSpacing(6);
  Layout->addLayout(Left, 1);
  Layout->addWidget(Right);

  connect(UpdateBtn, &QPushButton::clicked, this, &PlotWindow::UpdateImage);
  connect(FuncEdit, &QLineEdit::returnPressed, this, &PlotWindow::UpdateImage);
  connect(EditBtn, &QPushButton::clicked, this, &PlotWindow::EditEquation);
  connect(SaveBtn, &QPushButton::clicked, this, &PlotWindow::SaveImage);
  connect(ExitBtn, &QPushButton::clicked, this, &QDialog::close);
  connect(GraphColorBox, &QAbstractButton::clicked, this, &PlotWindow::PickGraphColor);
  connect(BackgroundColorBox, &QAbstractButton::clicked, this, &PlotWindow::PickBackgroundColor);
  // "Smooth shading" and "Hide shadows" exclude each other; both may be off.
  connect(SmoothCheck, &QCheckBox::clicked, this, [this](bool Checked) {
    if (Checked) HideShadowsCheck->setChecked(false);
    DrawScene();
  });
  connect(HideShadowsCheck, &QCheckBox::clicked, this, [this](bool Checked) {
    if (Checked) SmoothCheck->setChecked(false);
    DrawScene();
  });
  connect(DrawModeCombo, &QComboBox::activated, this, &PlotWindow::DrawScene);
  connect(ShowAxisCheck, &QCheckBox::clicked, this, &PlotWindow::DrawScene);
  connect(ByHeightCheck, &QCheckBox::clicked, this, &PlotWindow::DrawScene);
  connect(ResetViewBtn, &QPushButton::clicked, Panel, &PlotView::ResetView);
  connect(SendBtn, &QPushButton::clicked, this, &PlotWindow::SendToCalculator);
  connect(Panel, &PlotView::PointPicked, this, &PlotWindow::ShowPoint);
  for (QSpinBox* S : {MinXSpin, IncXSpin, MinYSpin, IncYSpin})
    connect(S, &QSpinBox::valueChanged, this, &PlotWindow::ShowRanges);

  GetVars();
  Box(GraphColorBox)->SetColor(FGraphColor);
  Box(BackgroundColorBox)->SetColor(FBackgroundColor);
  Panel->setAccessibleName(QStringLiteral("3D plot of ") + FuncEdit->text());
  ShowRanges();
  DrawScene();
  // The remembered formula is drawn at once; what stops it is told in the information
  // line rather than in a box over a window not yet shown.
  FOpening = true;
  UpdateImage();
  FOpening = false;
  ShowInfo();

  // 539 x 325 at least, and as tall as the controls on the right need.
  const QSize Least = minimumSizeHint().expandedTo(QSize(539, 325));
  setMinimumSize(539, Least.height());
  resize(539, Least.height());
  if (QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  FuncEdit->setFocus();
}

PlotWindow::~PlotWindow() {
  StoreVars();
}

void PlotWindow::GetVars() {
  const TNmPlotOptions O = ReadPlotOptions(FData.StoreCtrl);
  FuncEdit->setText(QString::fromStdString(O.Equation));
  SmoothCheck->setChecked(O.Smooth);
  DrawModeCombo->setCurrentIndex(int(O.DrawMode));
  HideShadowsCheck->setChecked(O.HideShadows);
  ShowAxisCheck->setChecked(O.ShowAxes);
  ByHeightCheck->setChecked(O.ColorByHeight);
  FGraphColor = O.GraphColor;
  FBackgroundColor = O.BackgroundColor;
  MinXSpin->setValue(O.MinX);
  MinYSpin->setValue(O.MinY);
  IncXSpin->setValue(O.StepX);
  IncYSpin->setValue(O.StepY);
  FInterval = O.Interval;
}

void PlotWindow::StoreVars() {
  TNmPlotOptions O;
  O.Equation = FuncEdit->text().toStdString();
  O.Smooth = SmoothCheck->isChecked();
  O.DrawMode = TNmPlotDrawMode(std::clamp(DrawModeCombo->currentIndex(), 0, 2));
  O.HideShadows = HideShadowsCheck->isChecked();
  O.ShowAxes = ShowAxisCheck->isChecked();
  O.ColorByHeight = ByHeightCheck->isChecked();
  O.GraphColor = FGraphColor;
  O.BackgroundColor = FBackgroundColor;
  O.MinX = MinXSpin->value();
  O.MinY = MinYSpin->value();
  O.StepX = IncXSpin->value();
  O.StepY = IncYSpin->value();
  O.Interval = FInterval;
  WritePlotOptions(FData.StoreCtrl, O);
}

bool PlotWindow::UpdateImage() {
  if (FuncEdit->text().isEmpty()) return true;
  Panel->SetClearColor(FBackgroundColor);
  // Names are lower case; the parser's buffer holds 255 characters.
  std::string Text =
      FuncEdit->text().left(static_cast<int>(TExpress::MaxExpressionLength)).toStdString();
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  {
    WaitCursor Wait;
    auto Express = std::make_unique<TExpress>();
    try {
      Express->SetExpression(Text);
      // Compiled once for the whole grid: the random functions are seeded once, not at
      // every point.
      ComputeMesh(*Express->Code());
    } catch (const std::exception& Error) {
      ShowStandardError(QString::fromStdString(Error.what()));
      return false;
    }
    FShown = std::move(Express);
  }
  FPoint.reset();
  FPointZ.reset();
  FOpeningError.clear();
  DrawScene();
  FImageUpdated = true;
  FShownTitle = QString::fromStdString(Text);
  setWindowTitle(QStringLiteral("3D Plot"));
  Panel->setAccessibleName(QStringLiteral("3D plot of ") + FShownTitle);
  ShowInfo();
  return true;
}

bool PlotWindow::ShowSamples(std::vector<double> X, std::vector<double> Y,
                             const std::vector<double>& Z, const QString& Title) {
  try {
    FMesh.SetSamples(std::move(X), std::move(Y), Z);
  } catch (const std::exception& Error) {
    ShowStandardError(QString::fromStdString(Error.what()));
    return false;
  }
  FHasMesh = true;
  FShown.reset();
  FShownTitle = Title;
  // Far enough to see the values' height too, which a sheet's numbers may make large.
  const TPlotGrid& G = FMesh.Grid();
  const float Extent = std::max(
      {std::fabs(G.XMax - G.XMin), std::fabs(G.YMax - G.YMin), FMesh.ZMax() - FMesh.ZMin()});
  Panel->SetClearColor(FBackgroundColor);
  Panel->View.Distance = -(2 * Extent + 1);
  Panel->HomeDistance = Panel->View.Distance;
  FPoint.reset();
  FPointZ.reset();
  FOpeningError.clear();
  DrawScene();
  FImageUpdated = true;
  setWindowTitle(QStringLiteral("3D Plot - ") + Title);
  Panel->setAccessibleName(QStringLiteral("3D plot of ") + Title);
  ShowInfo();
  return true;
}

void PlotWindow::ComputeMesh(TExprCode& Code) {
  const std::string Separator = numora::DecimalSeparator();
  // Refuses what cannot be plotted before anything is allocated (EPlotError).
  const TPlotGrid Grid =
      MakePlotGrid(MinXSpin->value(), IncXSpin->cleanText().toStdString(), MinYSpin->value(),
                   IncYSpin->cleanText().toStdString(), Separator);
  Panel->View.Distance = Grid.FittingDistance();
  Panel->HomeDistance = Grid.FittingDistance();
  const std::optional<std::string> Fault = FMesh.Compute(Code, Grid, 0);
  FHasMesh = true;
  if (Fault && FOpening)
    FOpeningError = QString::fromStdString(*Fault);
  else if (Fault)
    ShowMessage(TMessageKind::Error, QStringLiteral("Error"), QString::fromStdString(*Fault));
}

void PlotWindow::ShowRanges() {
  // What the fields make of the grid, in its own units: "x from -1 to 1 by 0.1".
  const auto Describe = [](const char* Axis, int Extent, int Hundredths) {
    const QString Name = QString::fromLatin1(Axis);
    if (Hundredths <= 0) return Name + QStringLiteral(": the step must be above 0");
    return Name + QStringLiteral(" from %1 to %2 by %3")
                      .arg(NmGeneralText(-static_cast<extended>(Extent), 10),
                           NmGeneralText(static_cast<extended>(Extent), 10),
                           NmGeneralText(Hundredths / 100.0L, 10));
  };
  XRangeLabel->setText(Describe("x", MinXSpin->value(), IncXSpin->value()));
  YRangeLabel->setText(Describe("y", MinYSpin->value(), IncYSpin->value()));
}

void PlotWindow::ShowInfo() {
  QStringList Parts;
  if (!FOpeningError.isEmpty()) Parts << FOpeningError;
  if (FHasMesh && FMesh.Undefined() > 0) {
    const int64_t Points = static_cast<int64_t>(FMesh.Columns()) * FMesh.Rows();
    Parts << QStringLiteral("%1 of %2 points undefined").arg(FMesh.Undefined()).arg(Points);
  }
  if (FPoint && FPointZ) {
    Parts << QStringLiteral("x = %1; y = %2; z = %3")
                 .arg(ValueText(FMesh.X(FPoint->I)), ValueText(FMesh.Y(FPoint->J)),
                      ValueText(*FPointZ));
  } else if (FHasMesh && Parts.isEmpty()) {
    Parts << QStringLiteral("Click the surface: x, y, z");
  }
  InfoLabel->setText(Parts.join(QStringLiteral("   ")));
  InfoLabel->setAccessibleName(InfoLabel->text());
  SendBtn->setEnabled(FCalc && FPointZ);
  SendBtn->setVisible(FCalc != nullptr);
}

void PlotWindow::ShowPoint(int I, int J) {
  FPoint.reset();
  FPointZ.reset();
  if (FHasMesh && I >= 0 && J >= 0 && I < FMesh.Columns() && J < FMesh.Rows() &&
      FMesh.Defined(I, J)) {
    FPoint = TPlotPoint{I, J};
    // The formula once more at the point, in full precision; a formula that draws random
    // numbers would draw new ones, so the value drawn stands.
    FPointZ = FMesh.At(I, J);
    if (FShown && FShown->Code() && !FShown->Code()->DrawsRandom()) {
      try {
        const extended Z = FShown->Evaluate(FMesh.X(I), FMesh.Y(J), 0);
        if (FShown->Code()->Undefined() == TExprUndefined::euNone) FPointZ = Z;
      } catch (const std::exception&) {
      }
    }
  }
  Panel->SetPicked(FPoint);
  ShowInfo();
}

void PlotWindow::SendToCalculator() {
  if (!FCalc || !FPoint || !FPointZ) return;
  // The formula (or the block of a sheet) of the surface shown, which the field may no
  // longer hold.
  const QString Formula = FShown ? QString::fromStdString(FShown->Expression())
                                 : (FShownTitle.isEmpty() ? FuncEdit->text() : FShownTitle);
  FCalc->AddTapeLine(QStringLiteral("3D plot z = %1").arg(Formula).toStdString());
  FCalc->AddTapeLine(QStringLiteral("at x = %1; y = %2 =")
                         .arg(ValueText(FMesh.X(FPoint->I)), ValueText(FMesh.Y(FPoint->J)))
                         .toStdString());
  FCalc->EnterValue(*FPointZ);
}

void PlotWindow::DrawScene() {
  TPlotLook Look;
  Look.GraphColor = FGraphColor;
  Look.Shading.Smooth = SmoothCheck->isChecked();
  Look.Shading.HideShadows = HideShadowsCheck->isChecked();
  Look.Shading.ByHeight = ByHeightCheck->isChecked();
  Look.DrawMode = static_cast<TPlotDrawMode>(std::clamp(DrawModeCombo->currentIndex(), 0, 2));
  Look.ShowAxis = ShowAxisCheck->isChecked();
  Panel->SetScene(FHasMesh ? &FMesh : nullptr, Look);
}

void PlotWindow::EditEquation() {
  {
    EquationEditor Editor(
        FuncEdit->text(),
        [this](const QString& Text) {
          FuncEdit->setText(Text);
          return UpdateImage();
        },
        this);
    Editor.exec();
  }
  UpdateImage();
}

void PlotWindow::PickGraphColor() {
  QColorDialog Dialog(ToQColor(FGraphColor), this);
  Dialog.setObjectName(QStringLiteral("ColorDialog"));
  if (Dialog.exec() == QDialog::Accepted) {
    FGraphColor = FromQColor(Dialog.selectedColor());
    DrawScene();
  }
  Box(GraphColorBox)->SetColor(FGraphColor);
}

void PlotWindow::PickBackgroundColor() {
  QColorDialog Dialog(ToQColor(FBackgroundColor), this);
  Dialog.setObjectName(QStringLiteral("ColorDialog"));
  if (Dialog.exec() == QDialog::Accepted) {
    FBackgroundColor = FromQColor(Dialog.selectedColor());
    Panel->SetClearColor(FBackgroundColor);
    DrawScene();
  }
  Box(BackgroundColorBox)->SetColor(FBackgroundColor);
}

void PlotWindow::ShowStandardError(const QString& Message) {
  if (FOpening) {
    FOpeningError = Message;
    return;
  }
  ShowMessage(TMessageKind::Error, QStringLiteral("Numora Pro"), Message);
}

void PlotWindow::ShowMessage(TMessageKind Kind, const QString& Title, const QString& Message) {
  FPrompts.Message(Kind, Title, Message);
}

bool PlotWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FuncEdit && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
    FuncEdit->clear();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void PlotWindow::keyPressEvent(QKeyEvent* Event) {
  // Escape elsewhere does not close the window; "Exit" and the close box do.
  if (Event->key() == Qt::Key_Escape) {
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

}  // namespace numora
