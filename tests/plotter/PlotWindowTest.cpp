// The plot window and the equation editor driven as a user drives them, on a real OpenGL
// surface (on a private X server: Mesa's software renderer): the grid's edge cases, the
// options, the mouse, the wheel and the keys, saving, the editor, the settings, picking a
// point, and pixels of the drawn surface.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

#include "CalcLinkRecorder.h"
#include "PromptRecorder.h"
#include "numora/plot/EquationEditor.h"
#include "numora/plot/PlotView.h"
#include "numora/plot/PlotWindow.h"
#include "numora/ui/DataModule.h"

using namespace numora;

namespace {

// Runs Act on the next modal dialog of type T once it is on the screen; Act answers it.
// Gives up after ten seconds so that a missing dialog fails the test instead of hanging.
template <class T>
void OnNextModal(std::function<void(T*)> Act) {
  auto* Poll = new QTimer(qApp);
  auto Started = std::make_shared<QElapsedTimer>();
  Started->start();
  QObject::connect(Poll, &QTimer::timeout, [Poll, Act, Started] {
    T* Dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (Dialog && Dialog->isVisible()) {
      Poll->stop();
      Poll->deleteLater();
      Act(Dialog);
    } else if (Started->elapsed() > 10000) {
      Poll->stop();
      Poll->deleteLater();
    }
  });
  Poll->start(20);
}

// Clicks a check box on its box, as a user does (its middle may lie beyond its caption).
void Click(QCheckBox* Box) {
  QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2));
}

QPushButton* EditorButton(EquationEditor* E, const QString& Caption) {
  for (QPushButton* B : E->findChildren<QPushButton*>())
    if (B->text() == Caption) return B;
  return nullptr;
}

}  // namespace

class PlotWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> Folder;
  std::unique_ptr<DataModule> Data;
  std::unique_ptr<test::PromptRecorder> Prompts;  // the user: what was said, the file names

  // The last message shown, taken off the record.
  QString LastMessage() {
    const auto Said = Prompts->Messages();
    Prompts->Prompts.clear();
    return Said.empty() ? QString() : Said.back().Text;
  }

  std::unique_ptr<PlotWindow> Open() {
    auto W = std::make_unique<PlotWindow>(*Data, *Prompts);
    W->show();
    if (!QTest::qWaitForWindowExposed(W.get())) qWarning("plot window not exposed");
    return W;
  }
  void WriteSettings(const QByteArray& Lines) {
    QFile F(Folder->filePath(QStringLiteral("numora.ini")));
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.write("[Defaults]\n" + Lines);
  }
  static bool SameRgb(QRgb A, QRgb B) { return (A & 0xFFFFFF) == (B & 0xFFFFFF); }
  static int Lit(const QImage& Image, QRect Box, QRgb Background = qRgb(0, 0, 0)) {
    int Count = 0;
    Box &= Image.rect();
    for (int Y = Box.top(); Y <= Box.bottom(); ++Y)
      for (int X = Box.left(); X <= Box.right(); ++X)
        Count += !SameRgb(Image.pixel(X, Y), Background);
    return Count;
  }
  // Where the view puts the point x = X, y = Y of value V on the panel's image: the
  // model-view points y away from the eye, turns and moves it as set, then a 45-degree
  // perspective, worked out from its definition.
  static QPointF HandProjection(const PlotWindow& W, const QImage& Shown, double X, double V,
                                double Y) {
    const PlotView& P = *W.Panel;
    Y = -Y;
    const double Ax = P.View.AngleX * 3.14159265358979323846 / 180,
                 Az = -P.View.AngleZ * 3.14159265358979323846 / 180;
    // About z by -AngleZ, then about x by AngleX, then along z by Distance.
    const double X1 = X * std::cos(Az) - V * std::sin(Az), V1 = X * std::sin(Az) + V * std::cos(Az);
    const double V2 = V1 * std::cos(Ax) - Y * std::sin(Ax),
                 Y2 = V1 * std::sin(Ax) + Y * std::cos(Ax);
    const double Depth = -(Y2 + P.View.Distance);
    const double F = 1 / std::tan(3.14159265358979323846 / 8),
                 Aspect = double(Shown.width()) / Shown.height();
    return {(F / Aspect * X1 / Depth + 1) / 2 * Shown.width(),
            (1 - F * V2 / Depth) / 2 * Shown.height()};
  }

 private slots:
  void init() {
    Folder = std::make_unique<QTemporaryDir>();
    Data = std::make_unique<DataModule>(Folder->path());
    Prompts = std::make_unique<test::PromptRecorder>();
  }
  void cleanup() {
    Data.reset();
    Folder.reset();
  }

  void DefaultsGiveTheTwentyOnePointGridSeenFromFive() {
    auto W = Open();
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("x^3-y^3"));
    QVERIFY(W->SmoothCheck->isChecked());
    QVERIFY(!W->HideShadowsCheck->isChecked());
    QVERIFY(!W->ShowAxisCheck->isChecked());
    QVERIFY(!W->ByHeightCheck->isChecked());
    QCOMPARE(W->DrawModeCombo->currentText(), QStringLiteral("Wireframe"));
    QCOMPARE(W->GraphColor(), 12632256u);
    QCOMPARE(W->BackgroundColor(), 0u);
    // 539 x 325 at least; taller where the controls need it, and none of them squeezed.
    QVERIFY(W->minimumSize().width() == 539 && W->minimumSize().height() >= 325);
    QVERIFY(W->size().height() >= W->layout()->minimumSize().height());
    // Drawn at once with the remembered formula: nothing to press.
    QVERIFY(W->ImageUpdated());
    QCOMPARE(W->Panel->View.Distance, -5.0f);
    const QImage Opened = W->Panel->grabFramebuffer();
    QVERIFY(SameRgb(Opened.pixel(2, 2), qRgb(0, 0, 0)));
    QVERIFY(Lit(Opened, Opened.rect()) > 1000);

    QTest::keyClick(W->FuncEdit, Qt::Key_Return);
    QVERIFY(W->ImageUpdated());
    QCOMPARE(W->Mesh().Columns(), 21);
    QCOMPARE(W->Mesh().Rows(), 21);
    QCOMPARE(W->Mesh().Grid().XMin, -1.0f);
    QCOMPARE(W->Panel->View.Distance, -5.0f);
    QCOMPARE(W->Panel->accessibleName(), QStringLiteral("3D plot of x^3-y^3"));
    // Now the background is black and the silver surface shows.
    const QImage Shown = W->Panel->grabFramebuffer();
    std::set<QRgb> Colours;
    for (int Y = 0; Y < Shown.height(); Y += 3)
      for (int X = 0; X < Shown.width(); X += 3) Colours.insert(Shown.pixel(X, Y) & 0xFFFFFF);
    QVERIFY(Colours.count(0));
    QVERIFY(Colours.size() > 10);  // shades of the wireframe
  }

  void ExtentsOfZeroAndBelowZero() {
    auto W = Open();
    W->MinXSpin->setValue(0);
    W->UpdateBtn->click();
    QCOMPARE(W->Mesh().Columns(), 1);
    // One column: no quads, the panel shows only the background...
    QImage Shown = W->Panel->grabFramebuffer();
    for (int Y = 0; Y < Shown.height(); ++Y)
      for (int X = 0; X < Shown.width(); ++X) QVERIFY(SameRgb(Shown.pixel(X, Y), qRgb(0, 0, 0)));
    // ...and the axes can still be shown.
    Click(W->ShowAxisCheck);
    Shown = W->Panel->grabFramebuffer();
    int Lit = 0;
    for (int Y = 0; Y < Shown.height(); ++Y)
      for (int X = 0; X < Shown.width(); ++X) Lit += !SameRgb(Shown.pixel(X, Y), qRgb(0, 0, 0));
    QVERIFY(Lit > 20);

    W->MinXSpin->setValue(-2);
    W->UpdateBtn->click();
    QCOMPARE(W->Mesh().Grid().XMin, 2.0f);
    QCOMPARE(W->Mesh().Grid().XMax, -2.0f);
    QCOMPARE(W->Mesh().Columns(), 41);
    QVERIFY(std::fabs(W->Mesh().X(40) - 6) < 1e-6);  // from x = 2 upwards, to 6
  }

  void SmoothAndHideShadowsExcludeEachOther() {
    auto W = Open();
    Click(W->HideShadowsCheck);
    QVERIFY(W->HideShadowsCheck->isChecked());
    QVERIFY(!W->SmoothCheck->isChecked());
    Click(W->SmoothCheck);
    QVERIFY(W->SmoothCheck->isChecked());
    QVERIFY(!W->HideShadowsCheck->isChecked());
    Click(W->SmoothCheck);  // both off is allowed
    QVERIFY(!W->SmoothCheck->isChecked());
    QVERIFY(!W->HideShadowsCheck->isChecked());
    W->DrawModeCombo->setFocus();
    QTest::keyClick(W->DrawModeCombo, Qt::Key_Down);  // Wireframe -> Filled
    QCOMPARE(W->Panel->Look().DrawMode, TPlotDrawMode::Filled);
    QVERIFY(!W->Panel->Look().Shading.Smooth);
    QTest::keyClick(W->DrawModeCombo, Qt::Key_Down);
    QCOMPARE(W->Panel->Look().DrawMode, TPlotDrawMode::Both);
  }

  void DragsTurnAndZoomTheView() {
    auto W = Open();
    W->UpdateBtn->click();
    const float Before = W->Panel->View.Distance;
    // A right drag of 50 pixels down moves away by the square root of 2, at any distance.
    QTest::mousePress(W->Panel, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(W->Panel, QPoint(100, 125));
    QTest::mouseMove(W->Panel, QPoint(100, 150));
    QTest::mouseRelease(W->Panel, Qt::RightButton, {}, QPoint(100, 150));
    QCOMPARE(W->Panel->View.Distance, Before * std::sqrt(2.0f));
    QTest::mouseMove(W->Panel, QPoint(100, 160));  // released: nothing
    QCOMPARE(W->Panel->View.Distance, Before * std::sqrt(2.0f));

    const QImage Front = W->Panel->grabFramebuffer();
    QTest::mousePress(W->Panel, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(W->Panel, QPoint(90, 110));
    QTest::mouseRelease(W->Panel, Qt::LeftButton, {}, QPoint(90, 110));
    QCOMPARE(W->Panel->View.AngleX, 30.0f);
    QCOMPARE(W->Panel->View.AngleZ, 20.0f);
    QVERIFY(W->Panel->grabFramebuffer() != Front);
  }

  void SavingProposesACounterGivenBackOnCancel() {
    // A remembered formula that does not compile: the opening says so in the information
    // line (no box over a window not yet shown), and there is nothing to save.
    WriteSettings("Equation=2x\n");
    {
      auto Bad = Open();
      QVERIFY(!Bad->ImageUpdated());
      QVERIFY(Bad->InfoLabel->text().contains(QStringLiteral("Invalid syntax")));
      QVERIFY(Prompts->Messages().empty());
      Bad->SaveBtn->click();
      QCOMPARE(LastMessage(), QStringLiteral("You have to update the image first!"));
      QCOMPARE(Bad->SaveCounter(), 0);
      QVERIFY(Prompts->FileDialogs.isEmpty());
      Bad->FuncEdit->setText(QStringLiteral("x^3-y^3"));
    }

    auto W = Open();
    // Saved, then two cancelled dialogs: the number is given back each time.
    Prompts->Files = {Folder->filePath(QStringLiteral("surface")), QString(), QString()};
    for (int I = 0; I < 3; ++I) W->SaveBtn->click();
    QCOMPARE(Prompts->FileDialogs, QStringList(3, QStringLiteral("Save graph as")));
    QCOMPARE(Prompts->FileStarts,
             QStringList({QStringLiteral("3DGraph1"), QStringLiteral("3DGraph2"),
                          QStringLiteral("3DGraph2")}));

    // No extension: a bitmap, ".bmp"; the picture is the panel less 5 pixels right and bottom.
    const QString Saved = Folder->filePath(QStringLiteral("surface.bmp"));
    QFile File(Saved);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.read(2), QByteArray("BM"));
    File.close();
    const QImage Read(Saved, "BMP");
    const QImage Shown = W->Panel->grabFramebuffer();
    QCOMPARE(Read.size(), Shown.size() - QSize(5, 5));
    std::set<QRgb> Colours;
    for (int Y = 0; Y < Read.height(); ++Y)
      for (int X = 0; X < Read.width(); ++X) Colours.insert(Read.pixel(X, Y) & 0xFFFFFF);
    QVERIFY(Colours.size() > 10);
    QCOMPARE(Read.pixel(10, 10), Shown.pixel(10, 10));
    QVERIFY(Prompts->Questions().empty());

    // The file written is asked about before it is replaced, under the name really written
    // (".gif" is no format of ours: surface.bmp again). No keeps it and the number.
    QVERIFY(QFile::resize(Saved, 10));
    Prompts->Files = {Folder->filePath(QStringLiteral("surface.gif"))};
    Prompts->Answers = {pbNo};
    W->SaveBtn->click();
    QCOMPARE(Prompts->Questions().size(), size_t(1));
    QVERIFY(Prompts->Questions()[0].Text.startsWith(QStringLiteral("surface.bmp already exists")));
    QCOMPARE(QFileInfo(Saved).size(), 10);
    QCOMPARE(W->SaveCounter(), 1);
    QVERIFY(!QFileInfo::exists(Folder->filePath(QStringLiteral("surface.gif"))));
    Prompts->Files = {Saved};
    Prompts->Answers = {pbYes};
    W->SaveBtn->click();
    QCOMPARE(Prompts->Questions().size(), size_t(2));
    QVERIFY(QFileInfo(Saved).size() > 1000);
    QCOMPARE(W->SaveCounter(), 2);

    // A name that cannot be written: the message.
    // (No file can be made in /proc, not even by root.)
    Prompts->Prompts.clear();
    Prompts->Files = {QStringLiteral("/proc/plot.png")};
    W->SaveBtn->click();
    QCOMPARE(LastMessage(), QStringLiteral("The image could not be saved!"));
  }

  void EditorComposesTheFormula() {
    auto W = Open();
    W->FuncEdit->setText(QStringLiteral("x+y"));
    QString Seen;
    OnNextModal<EquationEditor>([&](EquationEditor* E) {
      Seen = E->Expr->text();
      QCOMPARE(E->windowTitle(), QStringLiteral("3D Plot Equation Editor"));
      QCOMPARE(E->size(), QSize(274, 334));
      E->ClearBtn->click();
      QVERIFY(E->Expr->text().isEmpty());
      for (const char* C : {"1", "+", "pi", "*", "sin(xy)", "-"})
        EditorButton(E, QLatin1String(C))->click();
      // Y checked: the calls take y; exactly one of X and Y is checked.
      Click(E->YCheck);
      QVERIFY(!E->XCheck->isChecked());
      EditorButton(E, QStringLiteral("cosh(xy)"))->click();
      Click(E->YCheck);  // unchecking Y checks X
      QVERIFY(E->XCheck->isChecked());
      Click(E->XCheck);  // unchecking X checks Y
      QVERIFY(E->YCheck->isChecked());
      Click(E->XCheck);
      QVERIFY(!E->YCheck->isChecked());
      for (const char* C : {"^", "2", "/", "e"}) EditorButton(E, QLatin1String(C))->click();
      QCOMPARE(E->Expr->text(), QStringLiteral("1+pi*sin(x)-cosh(y)^2/e"));
      E->OkBtn->click();
    });
    W->EditBtn->click();
    QCOMPARE(Seen, QStringLiteral("x+y"));
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("1+pi*sin(x)-cosh(y)^2/e"));
    QVERIFY(W->ImageUpdated());
    const float Expected =
        static_cast<float>(1 + 3.14159265358979323846L * std::sin(W->Mesh().X(0)) -
                           std::pow(std::cosh(W->Mesh().Y(0)), 2.0L));
    QCOMPARE(W->Mesh().At(0, 0), Expected);

    // The close box counts as OK, Enter too.
    OnNextModal<EquationEditor>([&](EquationEditor* E) {
      E->Expr->setText(QStringLiteral("x*y"));
      E->close();
    });
    W->EditBtn->click();
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("x*y"));
    OnNextModal<EquationEditor>([&](EquationEditor* E) {
      QTest::keyClick(E->Expr, Qt::Key_Escape);  // Escape empties the formula
      QVERIFY(E->Expr->text().isEmpty());
      QTest::keyClicks(E->Expr, QStringLiteral("y"));
      QTest::keyClick(E->Expr, Qt::Key_Return);
    });
    W->EditBtn->click();
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("y"));
  }

  void EditThenCancelRecomputesTheUnchangedFormula() {
    auto W = Open();
    W->UpdateBtn->click();
    QCOMPARE(W->Mesh().Columns(), 21);
    W->MinXSpin->setValue(2);  // not drawn yet
    OnNextModal<EquationEditor>([](EquationEditor* E) {
      E->Expr->setText(QStringLiteral("sin(x)"));
      E->CancelBtn->click();
    });
    W->EditBtn->click();
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("x^3-y^3"));
    QCOMPARE(W->Mesh().Columns(), 41);
  }

  void AFormulaThatDoesNotCompileKeepsTheEditorOpen() {
    auto W = Open();
    QString First;
    bool StillOpen = false;
    OnNextModal<EquationEditor>([&](EquationEditor* E) {
      E->Expr->setText(QStringLiteral("2x"));
      E->OkBtn->click();
      // Told, and back in the editor, which is still open with the text: cancel it.
      First = LastMessage();
      StillOpen = E->isVisible() && E->Expr->text() == QStringLiteral("2x");
      E->CancelBtn->click();
    });
    W->EditBtn->click();
    QCOMPARE(First, QStringLiteral(" Invalid syntax !"));
    QVERIFY(StillOpen);
    // The window's own update after the editor meets the same text and says so again; the
    // surface drawn at the opening stays.
    QCOMPARE(LastMessage(), QStringLiteral(" Invalid syntax !"));
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("2x"));
    QCOMPARE(W->Mesh().At(20, 0), 2.0f);  // x^3 - y^3 at (1, -1)
  }

  void GridsThatCannotBePlottedAreRefusedAndFaultsDrawWhatWasComputed() {
    auto W = Open();
    W->UpdateBtn->click();
    W->IncXSpin->setValue(0);
    QVERIFY(!W->UpdateImage());
    QCOMPARE(LastMessage(), QStringLiteral("X step must be greater than 0 (it is 0)."));
    W->IncXSpin->setValue(10);
    W->MinYSpin->setValue(100000);
    QVERIFY(!W->UpdateImage());
    QVERIFY(
        LastMessage().startsWith(QStringLiteral("The grid of 21 x 2000001 points is too large")));
    QCOMPARE(W->Mesh().Rows(), 21);  // the old mesh stays

    W->MinYSpin->setValue(1);
    W->FuncEdit->setText(QStringLiteral("exp(heav(x-0.15)*100000)"));
    QVERIFY(W->UpdateImage());
    QCOMPARE(LastMessage(), QStringLiteral("Floating point overflow"));
    QVERIFY(W->ImageUpdated());
    QCOMPARE(W->Mesh().Computed(), 12 * 21);
    QCOMPARE(W->Mesh().At(0, 0), 1.0f);

    // An empty formula does nothing; Escape empties the field.
    QTest::keyClick(W->FuncEdit, Qt::Key_Escape);
    QVERIFY(W->FuncEdit->text().isEmpty());
    QVERIFY(W->UpdateImage());
    QCOMPARE(W->Mesh().Computed(), 12 * 21);
  }

  // A random formula is compiled once an update and draws fresh values point after point.
  void RandomFormulasVaryFromPointToPoint() {
    auto W = Open();
    W->FuncEdit->setText(QStringLiteral("rm(0,1)"));
    W->UpdateBtn->click();
    std::set<float> Values;
    for (int I = 0; I < W->Mesh().Columns(); ++I)
      for (int J = 0; J < W->Mesh().Rows(); ++J) Values.insert(W->Mesh().At(I, J));
    QCOMPARE(static_cast<int>(Values.size()), 21 * 21);
  }

  void ColoursComeFromTheColourDialog() {
    auto W = Open();
    W->UpdateBtn->click();
    OnNextModal<QColorDialog>([](QColorDialog* D) {
      D->setCurrentColor(QColor(0, 0, 255));
      static_cast<QDialog*>(D)->accept();
    });
    QTest::mouseClick(W->BackgroundColorBox, Qt::LeftButton);
    QCOMPARE(W->BackgroundColor(), 0xFF0000u);  // 0x00BBGGRR
    const QImage Shown = W->Panel->grabFramebuffer();
    QVERIFY(SameRgb(Shown.pixel(2, 2), qRgb(0, 0, 255)));
    OnNextModal<QColorDialog>([](QColorDialog* D) {
      D->setCurrentColor(QColor(0, 255, 0));
      D->reject();
    });
    QTest::mouseClick(W->GraphColorBox, Qt::LeftButton);
    QCOMPARE(W->GraphColor(), 12632256u);
  }

  void SettingsAreReadAtCreationAndWrittenAtDestruction() {
    WriteSettings(
        "Equation=sin(x)\nCK1=0\nCK2=0\nCK3=1\nCK4=1\nColor1=255\nColor2=16777215\nMinX=3\n"
        "MinY=2\nPasX=20\nPasY=25\nInterval=77\n");
    {
      auto W = Open();
      QCOMPARE(W->FuncEdit->text(), QStringLiteral("sin(x)"));
      QVERIFY(!W->SmoothCheck->isChecked());
      QCOMPARE(W->DrawModeCombo->currentText(), QStringLiteral("Filled"));  // CK2=0
      QVERIFY(W->HideShadowsCheck->isChecked() && W->ShowAxisCheck->isChecked());
      QCOMPARE(W->GraphColor(), 255u);
      QCOMPARE(W->MinXSpin->value(), 3);
      QCOMPARE(W->IncYSpin->value(), 25);
      W->FuncEdit->setText(QStringLiteral("   "));
      W->MinYSpin->setValue(-4);
      Click(W->SmoothCheck);
      W->DrawModeCombo->setCurrentIndex(2);
      Click(W->ByHeightCheck);
    }
    TNmStoreCtrl Store(Folder->filePath(QStringLiteral("numora.ini")).toStdString());
    QCOMPARE(QString::fromStdString(Store.ReadString("Equation", "")),
             QStringLiteral("cos(x+pi*sin(y))"));
    QCOMPARE(Store.ReadString("CK1", ""), std::string("1"));
    QCOMPARE(Store.ReadString("CK3", ""), std::string("0"));
    QCOMPARE(Store.ReadString("CK4", ""), std::string("1"));
    QCOMPARE(Store.ReadString("Color1", ""), std::string("255"));
    QCOMPARE(Store.ReadString("Color2", ""), std::string("16777215"));
    QCOMPARE(Store.ReadString("MinY", ""), std::string("-4"));
    QCOMPARE(Store.ReadString("PasX", ""), std::string("20"));
    QCOMPARE(Store.ReadString("Interval", ""), std::string("77"));
    // Both lines and fill: not the wireframe alone; the third way has its own key.
    QCOMPARE(Store.ReadString("CK2", ""), std::string("0"));
    QCOMPARE(Store.ReadString("DrawMode", ""), std::string("Both"));
    QCOMPARE(Store.ReadString("ColorByHeight", ""), std::string("1"));
    auto Again = Open();
    QCOMPARE(Again->DrawModeCombo->currentText(), QStringLiteral("Both"));
    QVERIFY(Again->ByHeightCheck->isChecked());
  }

  // The surface of x^3 - y^3 seen from the front, in one plain colour, y running away from
  // the eye as in any right-handed plot: at the middle column (x = 0) it covers the rows
  // between the projections of its front edge (y = -1, height 1, depth 4) and its back edge
  // (y = 1, height -1, depth 6); at x = 0.5 its highest point is the front edge's, height
  // 0.125 + 1 at depth 4. The projection is worked out from the definition of a 45-degree
  // perspective.
  void TheSurfaceIsWhereTheProjectionPutsIt() {
    WriteSettings("CK1=0\nCK2=0\nCK3=1\nColor1=255\nColor2=0\n");
    auto W = Open();
    W->UpdateBtn->click();
    const QImage Shown = W->Panel->grabFramebuffer();
    const int Width = Shown.width(), Height = Shown.height();
    const double F = 1 / std::tan(3.14159265358979323846 / 8), Aspect = double(Width) / Height;
    const auto Column = [&](double X, double Depth) {
      return (F / Aspect * X / Depth + 1) / 2 * Width;
    };
    const auto Row = [&](double H, double Depth) { return (1 - F * H / Depth) / 2 * Height; };
    const QRgb Red = qRgb(255, 0, 0), Black = qRgb(0, 0, 0);
    const int Middle = static_cast<int>(Column(0, 5));
    const double Top = Row(1, 4), Bottom = Row(-1, 6);
    QVERIFY(Top > 10 && Bottom < Height - 10);
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Top) - 3), Black));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Top) + 3), Red));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>((Top + Bottom) / 2)), Red));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Bottom) - 3), Red));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Bottom) + 3), Black));
    const int Right = static_cast<int>(Column(0.5, 4));
    const double High = Row(0.125 + 1, 4);
    QVERIFY(SameRgb(Shown.pixel(Right, static_cast<int>(High) - 3), Black));
    QVERIFY(SameRgb(Shown.pixel(Right, static_cast<int>(High) + 3), Red));
  }

  // X = Y = 200 with sin(x/10)*10, turned 30 degrees to look down on it: the whole surface
  // is in view, its far edge as well as its near one (a fixed far plane at 500 lost all of
  // it beyond 500 of the viewing distance 801).
  void ARangeOfTwoHundredIsWhollyInView() {
    WriteSettings(
        "Equation=sin(x/10)*10\nMinX=200\nMinY=200\nPasX=200\nPasY=200\nCK1=0\nCK2=0\n"
        "CK3=1\nColor1=255\nColor2=0\n");
    auto W = Open();
    QCOMPARE(W->Mesh().Columns(), 201);
    QCOMPARE(W->Panel->View.Distance, -801.0f);
    W->Panel->setFocus();
    for (int K = 0; K < 6; ++K) QTest::keyClick(W->Panel, Qt::Key_Down);
    QCOMPARE(W->Panel->View.AngleX, 30.0f);
    const QImage Shown = W->Panel->grabFramebuffer();
    // The middle of the far edge (x = 0, y = -200) and of the near one (y = 200), a little
    // inside the surface: red (the function's height there is 0).
    const QPointF Far = HandProjection(*W, Shown, 0, 0, -190);
    const QPointF Near = HandProjection(*W, Shown, 0, 0, 190);
    QVERIFY(Far.y() > 2 && Near.y() < Shown.height() - 2);
    QVERIFY(SameRgb(Shown.pixel(Far.toPoint()), qRgb(255, 0, 0)));
    QVERIFY(SameRgb(Shown.pixel(Near.toPoint()), qRgb(255, 0, 0)));
    // Beyond the far edge the background.
    const QPointF Beyond = HandProjection(*W, Shown, 0, 0, -215);
    QVERIFY(SameRgb(Shown.pixel(Beyond.toPoint()), qRgb(0, 0, 0)));
  }

  // 1/x is undefined at x = 0: the quads on both sides of it are left out, so the middle
  // column of the front view shows the background from top to bottom (drawn as 0, the
  // surface made a bridge from -10 to 10 there), and the count is shown.
  void OneOverXLeavesAGapAtZero() {
    WriteSettings("Equation=1/x\nCK1=0\nCK2=0\nCK3=1\nColor1=255\nColor2=0\n");
    auto W = Open();
    QCOMPARE(W->Mesh().Undefined(), 21);
    QVERIFY(W->InfoLabel->text().contains(QStringLiteral("21 of 441 points undefined")));
    const QImage Shown = W->Panel->grabFramebuffer();
    const int Middle = Shown.width() / 2;
    QCOMPARE(Lit(Shown, QRect(Middle - 2, 0, 5, Shown.height())), 0);
    // Beside the gap the surface is there: at x = 0.5 (1/x = 2) and x = -0.5 (-2).
    const QPointF Right = HandProjection(*W, Shown, 0.5, 2, 0);
    const QPointF Left = HandProjection(*W, Shown, -0.5, -2, 0);
    QVERIFY(SameRgb(Shown.pixel(Right.toPoint()), qRgb(255, 0, 0)));
    QVERIFY(SameRgb(Shown.pixel(Left.toPoint()), qRgb(255, 0, 0)));
    // A formula defined everywhere says nothing of undefined points.
    W->FuncEdit->setText(QStringLiteral("x"));
    W->UpdateBtn->click();
    QVERIFY(!W->InfoLabel->text().contains(QStringLiteral("undefined")));
  }

  // Leaving out the triangles of the fill that cover no pixel's centre changes no pixel: a
  // grid of 401 x 401 points, most of its triangles smaller than a pixel, turned aslant,
  // smooth and flat, filled and with its outlines, with and without a gap.
  void CullingLeavesEveryPixelAsItWas() {
    WriteSettings("Equation=cos(x+pi*sin(y))\nMinX=2\nMinY=2\nPasX=1\nPasY=1\nCK1=1\nCK3=0\n");
    auto W = Open();
    QCOMPARE(W->Mesh().Columns(), 401);
    W->Panel->View.Turn(35, 20);
    struct Case {
      const char* Formula;
      bool Smooth;
      int DrawMode;  // filled, both
    };
    for (const Case& C : {Case{"cos(x+pi*sin(y))", true, 1}, Case{"cos(x+pi*sin(y))", false, 2},
                          Case{"1/x", true, 1}, Case{"x^3-y^3", false, 1}}) {
      W->FuncEdit->setText(QString::fromLatin1(C.Formula));
      W->SmoothCheck->setChecked(C.Smooth);
      W->DrawModeCombo->setCurrentIndex(C.DrawMode);
      QVERIFY(W->UpdateImage());
      W->Panel->SetCulling(true);
      const QImage Culled = W->Panel->grabFramebuffer();
      const int Drawn = W->Panel->TrianglesDrawn();
      W->Panel->SetCulling(false);
      const QImage Whole = W->Panel->grabFramebuffer();
      const int All = W->Panel->TrianglesDrawn();
      W->Panel->SetCulling(true);
      QVERIFY2(Drawn < All / 2, C.Formula);
      QCOMPARE(Lit(Whole, Whole.rect()) > Whole.width() * Whole.height() / 10, true);
      QCOMPARE(Culled, Whole);
    }
  }

  // The wheel and the keys turn and zoom by the same share at every size; Home and the
  // button go back to the first view.
  void WheelAndKeysTurnZoomAndReset() {
    auto W = Open();
    PlotView* P = W->Panel;
    const QImage First = P->grabFramebuffer();
    const auto Wheel = [P](int Eighths) {
      const QPointF At(50, 50);
      QWheelEvent Event(At, P->mapToGlobal(At), QPoint(), QPoint(0, Eighths), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(P, &Event);
    };
    Wheel(120);  // a notch forward: nearer by 1.25
    QCOMPARE(P->View.Distance, -4.0f);
    Wheel(-240);
    QCOMPARE(P->View.Distance, -6.25f);
    P->setFocus();
    QTest::keyClick(P, Qt::Key_Plus);
    QCOMPARE(P->View.Distance, -5.0f);
    QTest::keyClick(P, Qt::Key_Minus);
    QCOMPARE(P->View.Distance, -6.25f);
    QTest::keyClick(P, Qt::Key_Right);
    QTest::keyClick(P, Qt::Key_Up);
    QCOMPARE(P->View.AngleZ, 5.0f);
    QCOMPARE(P->View.AngleX, -5.0f);
    QVERIFY(P->grabFramebuffer() != First);
    QTest::keyClick(P, Qt::Key_Home);
    QCOMPARE(P->View.Distance, -5.0f);
    QCOMPARE(P->View.AngleX, 0.0f);
    QCOMPARE(P->View.AngleZ, 0.0f);

    // At a range of 200 the same notch is the same share.
    W->MinXSpin->setValue(200);
    W->IncXSpin->setValue(1000);
    W->UpdateBtn->click();
    QCOMPARE(P->View.Distance, -801.0f);
    Wheel(120);
    QCOMPARE(P->View.Distance, -801.0f / 1.25f);
    QTest::keyClick(P, Qt::Key_Left);
    W->ResetViewBtn->click();
    QCOMPARE(P->View.Distance, -801.0f);
    QCOMPARE(P->View.AngleZ, 0.0f);
    QCOMPARE(W->ResetViewBtn->accessibleName().isEmpty() ? W->ResetViewBtn->text()
                                                         : W->ResetViewBtn->accessibleName(),
             QStringLiteral("Reset &view"));
  }

  // The step fields say what they mean in the grid's units.
  void StepFieldsSayTheGridInItsUnits() {
    auto W = Open();
    QCOMPARE(W->XRangeLabel->text(), QStringLiteral("x from -1 to 1 by 0.1"));
    QCOMPARE(W->IncXSpin->text(), QStringLiteral("10 /100"));
    W->IncYSpin->setValue(25);
    W->MinYSpin->setValue(3);
    QCOMPARE(W->YRangeLabel->text(), QStringLiteral("y from -3 to 3 by 0.25"));
    W->IncXSpin->setValue(0);
    QCOMPARE(W->XRangeLabel->text(), QStringLiteral("x: the step must be above 0"));
    QCOMPARE(W->IncXSpin->accessibleName(), QStringLiteral("X step in hundredths"));
    QCOMPARE(W->FuncEdit->accessibleName(), QStringLiteral("Equation"));
  }

  // Each name is saved in the format its extension names: a PNG is a PNG by its bytes.
  void PicturesAreSavedInTheFormatOfTheirName() {
    auto W = Open();
    struct Case {
      const char* Name;
      const char* Written;
      QByteArray Magic;
    };
    for (const Case& C : {Case{"plot2.png", "plot2.png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
                          Case{"plot3.PNG", "plot3.PNG", QByteArray("\x89PNG", 4)},
                          Case{"plot4.jpg", "plot4.jpg", QByteArray("\xFF\xD8\xFF", 3)},
                          Case{"plot5.jpeg", "plot5.jpeg", QByteArray("\xFF\xD8\xFF", 3)},
                          Case{"plot6.bmp", "plot6.bmp", QByteArray("BM")},
                          Case{"plot7.gif", "plot7.bmp", QByteArray("BM")},
                          Case{"plot8.pdf", "plot8.pdf", QByteArray("%PDF-")},
                          Case{"plot9.svg", "plot9.svg", QByteArray("<?xml")}}) {
      const QString Written = W->SavePictureAs(Folder->filePath(QLatin1String(C.Name)));
      QCOMPARE(Written, Folder->filePath(QLatin1String(C.Written)));
      QFile File(Written);
      QVERIFY(File.open(QIODevice::ReadOnly));
      QCOMPARE(File.read(C.Magic.size()), C.Magic);
    }
    QVERIFY(!QFile::exists(Folder->filePath(QStringLiteral("plot7.gif"))));
    // The bitmaps hold the picture; the vector files the projected mesh.
    const QImage Png(Folder->filePath(QStringLiteral("plot2.png")));
    QCOMPARE(Png.pixel(10, 10), W->Picture().pixel(10, 10));
    QFile Svg(Folder->filePath(QStringLiteral("plot9.svg")));
    QVERIFY(Svg.open(QIODevice::ReadOnly));
    // One outline for each of the 20 x 20 quads of the wireframe.
    QCOMPARE(Svg.readAll().count("<path "), 400);
  }

  // Clicking the surface picks the grid point under the pointer: its x, y and z are shown,
  // and z goes to the calculator with a tape line.
  void ClickingTheSurfaceShowsAPointAndSendsZ() {
    WriteSettings("CK1=0\nCK2=0\nCK3=1\nColor1=255\nColor2=0\n");
    test::CalcLinkRecorder Calc;
    auto W = std::make_unique<PlotWindow>(*Data, Calc, *Prompts);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    QVERIFY(!W->SendBtn->isEnabled());
    // x^3 - y^3 seen from the front: the point (0.5, 0.5^3 - 0.3^3, 0.3) is on the surface.
    const QImage Shown = W->Panel->grabFramebuffer();
    const QPointF At = HandProjection(*W, Shown, 0.5, 0.125 - 0.027, 0.3);
    QTest::mouseClick(W->Panel, Qt::LeftButton, {}, At.toPoint());
    QVERIFY(W->PointZ().has_value());
    QCOMPARE(W->InfoLabel->text(), QStringLiteral("x = 0.5; y = 0.3; z = 0.098"));
    QCOMPARE(static_cast<double>(*W->PointZ()), 0.098);
    QVERIFY(W->SendBtn->isEnabled());
    W->SendBtn->click();
    QCOMPARE(Calc.Entered.size(), 1u);
    QVERIFY(std::fabs(static_cast<double>(Calc.Entered[0]) - 0.098) < 1e-15);
    QCOMPARE(Calc.Tape, (std::vector<std::string>{"3D plot z = x^3-y^3", "at x = 0.5; y = 0.3 ="}));
    // Beside the surface nothing is picked; a drag turns and picks nothing.
    QTest::mouseClick(W->Panel, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(W->PointZ().has_value());  // the point shown stays
    QTest::mousePress(W->Panel, Qt::LeftButton, {}, At.toPoint());
    QTest::mouseMove(W->Panel, At.toPoint() + QPoint(20, 0));
    QTest::mouseRelease(W->Panel, Qt::LeftButton, {}, At.toPoint() + QPoint(20, 0));
    QCOMPARE(W->Panel->View.AngleZ, 10.0f);
    QCOMPARE(Calc.Entered.size(), 1u);
    // A new plot forgets the point.
    W->UpdateBtn->click();
    QVERIFY(!W->PointZ());
    QVERIFY(!W->SendBtn->isEnabled());
  }

  // Coloured by height: low values blue, high ones red, with the scale at the right edge.
  void ColourByHeightWithItsScale() {
    WriteSettings("CK1=1\nCK2=0\nCK3=0\nColorByHeight=1\nColor2=0\n");
    auto W = Open();
    const QImage Shown = W->Panel->grabFramebuffer();
    // x^3 - y^3 from the front: its top (the back edge, y = -1, value near 2 at x = 1) and
    // its bottom (the front edge, y = 1, value near -2 at x = -1).
    const QPointF High =
        HandProjection(*W, Shown, 0.9, 0.9 * 0.9 * 0.9 + 0.97 * 0.97 * 0.97, -0.97);
    const QPointF Low = HandProjection(*W, Shown, -0.9, -0.729 - 0.912673, 0.97);
    const QColor H = Shown.pixelColor(High.toPoint()), L = Shown.pixelColor(Low.toPoint());
    QVERIFY2(H.red() > 200 && H.blue() < 60, qPrintable(H.name()));
    QVERIFY2(L.blue() > 200 && L.red() < 160 && L.green() < 100, qPrintable(L.name()));
    // The scale: red at its top, blue at its bottom, in the last 60 pixels.
    int RedTop = 0, BlueBottom = 0;
    for (int X = Shown.width() - 60; X < Shown.width(); ++X) {
      const QColor T = Shown.pixelColor(X, 16), B = Shown.pixelColor(X, Shown.height() - 16);
      RedTop += T.red() > 200 && T.blue() < 60 && T.green() < 90;
      BlueBottom += B.blue() > 200 && B.green() < 60;
    }
    QVERIFY(RedTop >= 5);
    QVERIFY(BlueBottom >= 5);
  }

  // Show axis: the lines with ticks and values, and each axis named at its end.
  void AxesCarryTicksValuesAndNames() {
    WriteSettings("CK4=0\nColor2=0\n");
    auto W = Open();
    W->Panel->setFocus();
    QTest::keyClick(W->Panel, Qt::Key_Minus);  // the end of the x line into the picture
    QImage Shown = W->Panel->grabFramebuffer();
    // The x axis ends at x = 2 on the middle line: its name "x" stands there.
    const QPointF End = HandProjection(*W, Shown, 2, 0, 0);
    // Above the line, right of its end.
    QVERIFY(End.x() < Shown.width() - 14);
    const QRect Name(End.toPoint() + QPoint(2, -14), QSize(12, 12));
    QCOMPARE(Lit(Shown, Name), 0);
    Click(W->ShowAxisCheck);
    Shown = W->Panel->grabFramebuffer();
    QVERIFY(Lit(Shown, Name) >= 4);
    // The tick at x = -1 crosses the line a little above and below it.
    const QPointF Tick = HandProjection(*W, Shown, -1, 0.06, 0);
    QVERIFY(Lit(Shown, QRect(Tick.toPoint() - QPoint(1, 1), QSize(3, 3))) > 0);
  }

  // The editor's brackets and decimal point, and its names for a screen reader.
  void EditorHasBracketsAndThePoint() {
    auto W = Open();
    OnNextModal<EquationEditor>([&](EquationEditor* E) {
      E->ClearBtn->click();
      QCOMPARE(E->ClearBtn->accessibleName(), QStringLiteral("Clear"));
      for (const char* C : {"(", "1", ".", "5", "+", "pi", ")", "*", "cos(xy)"})
        EditorButton(E, QLatin1String(C))->click();
      QCOMPARE(E->Expr->text(), QStringLiteral("(1.5+pi)*cos(x)"));
      E->OkBtn->click();
    });
    W->EditBtn->click();
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("(1.5+pi)*cos(x)"));
    QCOMPARE(W->Mesh().At(20, 0),
             static_cast<float>((1.5L + 3.14159265358979323846L) * std::cos(1.0L)));
  }
};

QTEST_MAIN(PlotWindowTest)
#include "PlotWindowTest.moc"
