#include "numora/PlotWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <string>

#include "numora/DataModule.h"
#include "numora/EquationEditor.h"
#include "numora/Express.h"
#include "numora/NmLocale.h"
#include "numora/NmQtColors.h"
#include "numora/PlotView.h"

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

// The name with its extension replaced by ".bmp" (added when it has none).
QString WithBmpExtension(const QString& FileName) {
  const int Slash = FileName.lastIndexOf(QLatin1Char('/'));
  const int Dot = FileName.lastIndexOf(QLatin1Char('.'));
  return (Dot > Slash ? FileName.left(Dot) : FileName) + QStringLiteral(".bmp");
}

const QString DefaultEquation = QStringLiteral("x^3-y^3");
const QString BlankEquation = QStringLiteral("cos(x+pi*sin(y))");

}  // namespace

PlotWindow::PlotWindow(DataModule& Data, QWidget* Parent) : QDialog(Parent), FData(Data) {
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
  FuncEdit->setToolTip(QStringLiteral("Ecuatia functiei"));
  FuncEdit->setAccessibleName(QStringLiteral("Ecuatia functiei"));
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
  const auto Check = [this](const char* Name, const QString& Caption) {
    auto* C = new QCheckBox(Caption, this);
    C->setObjectName(QString::fromLatin1(Name));
    return C;
  };
  SmoothCheck = Check("SmoothCheck", QStringLiteral("Smooth shading"));
  WireframeCheck = Check("WireframeCheck", QStringLiteral("Wireframe"));
  HideShadowsCheck = Check("HideShadowsCheck", QStringLiteral("Hide shadows"));
  ShowAxisCheck = Check("ShowAxisCheck", QStringLiteral("Show axis"));
  GraphColorBox = new ColorBox(QStringLiteral("Graph"), this);
  GraphColorBox->setObjectName(QStringLiteral("GraphColorBox"));
  BackgroundColorBox = new ColorBox(QStringLiteral("Background"), this);
  BackgroundColorBox->setObjectName(QStringLiteral("BackgroundColorBox"));
  const auto Spin = [this](const char* Name, const QString& Caption) {
    auto* S = new QSpinBox(this);
    S->setObjectName(QString::fromLatin1(Name));
    S->setRange(INT_MIN, INT_MAX);  // no bounds: the grid's own check refuses what cannot be drawn
    S->setAccessibleName(Caption.trimmed());
    return S;
  };
  MinXSpin = Spin("MinXSpin", QStringLiteral("X : "));
  IncXSpin = Spin("IncXSpin", QStringLiteral("X step"));
  MinYSpin = Spin("MinYSpin", QStringLiteral("Y : "));
  IncYSpin = Spin("IncYSpin", QStringLiteral("Y step"));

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
  OptionsLayout->addWidget(WireframeCheck, 1, 0, 1, 2);
  OptionsLayout->addWidget(HideShadowsCheck, 2, 0, 1, 2);
  OptionsLayout->addWidget(ShowAxisCheck, 3, 0, 1, 2);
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
  Field(MinXSpin, QStringLiteral("X : "), 0, 0);
  Field(IncXSpin, QStringLiteral("X step"), 0, 2);
  Field(MinYSpin, QStringLiteral("Y : "), 1, 0);
  Field(IncYSpin, QStringLiteral("Y step"), 1, 2);
  RightLayout->addLayout(Ranges);
  RightLayout->addStretch();
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(SaveBtn);
  Buttons->addWidget(ExitBtn);
  RightLayout->addLayout(Buttons);
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(4, 4, 4, 4);
  Layout->setSpacing(6);
  Layout->addWidget(Panel, 1);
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
  connect(WireframeCheck, &QCheckBox::clicked, this, &PlotWindow::DrawScene);
  connect(ShowAxisCheck, &QCheckBox::clicked, this, &PlotWindow::DrawScene);

  GetVars();
  Box(GraphColorBox)->SetColor(FGraphColor);
  Box(BackgroundColorBox)->SetColor(FBackgroundColor);
  Panel->setAccessibleName(QStringLiteral("3D plot of ") + FuncEdit->text());
  Panel->setAccessibleDescription(QStringLiteral("Not drawn yet: press Update"));
  DrawScene();

  if (QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  FuncEdit->setFocus();
}

PlotWindow::~PlotWindow() {
  StoreVars();
}

void PlotWindow::GetVars() {
  TNmStoreCtrl& S = FData.StoreCtrl;
  S.OpenStore();
  FuncEdit->setText(
      QString::fromStdString(S.ReadString("Equation", DefaultEquation.toStdString())));
  SmoothCheck->setChecked(S.ReadBool("CK1", true));
  WireframeCheck->setChecked(S.ReadBool("CK2", true));
  HideShadowsCheck->setChecked(S.ReadBool("CK3", false));
  ShowAxisCheck->setChecked(S.ReadBool("CK4", false));
  FGraphColor = S.ReadColor("Color1", 12632256);
  FBackgroundColor = S.ReadColor("Color2", 0);
  MinXSpin->setValue(S.ReadInteger("MinX", 1));
  MinYSpin->setValue(S.ReadInteger("MinY", 1));
  IncXSpin->setValue(S.ReadInteger("PasX", 10));
  IncYSpin->setValue(S.ReadInteger("PasY", 10));
  FInterval = S.ReadInteger("Interval", 10);
  S.CloseStore();
}

void PlotWindow::StoreVars() {
  TNmStoreCtrl& S = FData.StoreCtrl;
  S.OpenStore();
  const QString Equation = FuncEdit->text();
  S.WriteString("Equation",
                (Equation.trimmed().isEmpty() ? BlankEquation : Equation).toStdString());
  S.WriteBool("CK1", SmoothCheck->isChecked());
  S.WriteBool("CK2", WireframeCheck->isChecked());
  S.WriteBool("CK3", HideShadowsCheck->isChecked());
  S.WriteBool("CK4", ShowAxisCheck->isChecked());
  S.WriteColor("Color1", FGraphColor);
  S.WriteColor("Color2", FBackgroundColor);
  S.WriteInteger("MinX", MinXSpin->value());
  S.WriteInteger("MinY", MinYSpin->value());
  S.WriteInteger("PasX", IncXSpin->value());
  S.WriteInteger("PasY", IncYSpin->value());
  S.WriteInteger("Interval", FInterval);
  S.CloseStore();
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
    TExpress Express;
    try {
      Express.SetExpression(Text);
      // Compiled once for the whole grid: the random functions are seeded once, not at
      // every point.
      ComputeMesh(*Express.Code());
    } catch (const std::exception& Error) {
      ShowStandardError(QString::fromStdString(Error.what()));
      return false;
    }
  }
  DrawScene();
  FImageUpdated = true;
  Panel->setAccessibleName(QStringLiteral("3D plot of ") + QString::fromStdString(Text));
  Panel->setAccessibleDescription(QString());
  return true;
}

void PlotWindow::ComputeMesh(TExprCode& Code) {
  const std::string Separator = numora::DecimalSeparator();
  // Refuses what cannot be plotted before anything is allocated (EPlotError).
  const TPlotGrid Grid =
      MakePlotGrid(MinXSpin->value(), IncXSpin->cleanText().toStdString(), MinYSpin->value(),
                   IncYSpin->cleanText().toStdString(), Separator);
  Panel->View.Distance = Grid.FittingDistance();
  const std::optional<std::string> Fault = FMesh.Compute(Code, Grid, 0);
  FHasMesh = true;
  if (Fault)
    ShowMessage(QStringLiteral("Error"), QString::fromStdString(*Fault), QMessageBox::Critical);
}

void PlotWindow::DrawScene() {
  TPlotLook Look;
  Look.GraphColor = FGraphColor;
  Look.Shading.Smooth = SmoothCheck->isChecked();
  Look.Shading.HideShadows = HideShadowsCheck->isChecked();
  Look.Wireframe = WireframeCheck->isChecked();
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

QImage PlotWindow::Picture() {
  const QImage Shown = Panel->grabFramebuffer();
  return Shown.copy(0, 0, Shown.width() - 5, Shown.height() - 5)
      .convertToFormat(QImage::Format_RGB888);
}

void PlotWindow::SaveImage() {
  if (!FImageUpdated) {
    ShowMessage(QStringLiteral("Numora Pro"), QStringLiteral("You have to update the image first!"),
                QMessageBox::NoIcon);
    return;
  }
  const QImage Image = Picture();
  ++FSaveCounter;
  QFileDialog Dialog(this, QStringLiteral("Save graph as"));
  Dialog.setObjectName(QStringLiteral("SaveDialog"));
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setNameFilter(QStringLiteral(" BMP files (*.bmp)"));
  Dialog.setDefaultSuffix(QStringLiteral("bmp"));
  Dialog.selectFile(QStringLiteral("3DGraph%1").arg(FSaveCounter));
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) {
    --FSaveCounter;  // the same number is proposed next time
    return;
  }
  // Written to a temporary file and renamed, so a failed save leaves the old file whole.
  QSaveFile File(WithBmpExtension(Dialog.selectedFiles().first()));
  if (!File.open(QIODevice::WriteOnly) || !Image.save(&File, "BMP") || !File.commit()) {
    ShowMessage(QStringLiteral("Numora Pro"), QStringLiteral("The image could not be saved!"),
                QMessageBox::NoIcon);
  }
}

void PlotWindow::ShowStandardError(const QString& Message) {
  ShowMessage(QStringLiteral("Numora Pro"), Message, QMessageBox::Critical);
}

void PlotWindow::ShowMessage(const QString& Title, const QString& Message, int Icon) {
  QMessageBox Box(static_cast<QMessageBox::Icon>(Icon), Title, Message, QMessageBox::Ok, this);
  Box.setObjectName(QStringLiteral("MessageBox"));
  Box.exec();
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
