// The plot window and the equation editor driven as a user drives them, on a real OpenGL
// surface (run under xvfb-run: Mesa's software renderer): the grid's edge cases, the
// options, the mouse, saving, the editor, the settings, and pixels of the drawn surface.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

#include "numora/DataModule.h"
#include "numora/EquationEditor.h"
#include "numora/PlotView.h"
#include "numora/PlotWindow.h"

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

// Closes the next message box, keeping its text in Text.
void AnswerMessage(QString* Text) {
  OnNextModal<QMessageBox>([Text](QMessageBox* Box) {
    *Text = Box->text();
    Box->button(QMessageBox::Ok)->click();
  });
}

// Clicks a check box on its box, as a user does (its middle may lie beyond its caption).
void Click(QCheckBox* Box) {
  QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2));
}

// Fills in the file name of the file dialog and presses its Save button.
void TypeFileName(QFileDialog* Dialog, const QString& Name) {
  auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* Buttons = Dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QVERIFY(Edit && Buttons);
  Edit->setText(Name);
  QAbstractButton* Save = Buttons->button(QDialogButtonBox::Save);
  if (!Save) Save = Buttons->button(QDialogButtonBox::Open);
  QVERIFY(Save);
  QTest::mouseClick(Save, Qt::LeftButton);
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

  std::unique_ptr<PlotWindow> Open() {
    auto W = std::make_unique<PlotWindow>(*Data);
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

 private slots:
  void init() {
    Folder = std::make_unique<QTemporaryDir>();
    Data = std::make_unique<DataModule>(Folder->path());
  }
  void cleanup() {
    Data.reset();
    Folder.reset();
  }

  void DefaultsGiveTheTwentyOnePointGridSeenFromFive() {
    auto W = Open();
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("x^3-y^3"));
    QVERIFY(W->SmoothCheck->isChecked());
    QVERIFY(W->WireframeCheck->isChecked());
    QVERIFY(!W->HideShadowsCheck->isChecked());
    QVERIFY(!W->ShowAxisCheck->isChecked());
    QCOMPARE(W->GraphColor(), 12632256u);
    QCOMPARE(W->BackgroundColor(), 0u);
    QCOMPARE(W->Panel->View.Distance, -3.0f);
    QCOMPARE(W->minimumSize(), QSize(539, 325));
    // The panel is white until the first update.
    const QImage Blank = W->Panel->grabFramebuffer();
    QVERIFY(SameRgb(Blank.pixel(Blank.width() / 2, Blank.height() / 2), qRgb(255, 255, 255)));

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
    Click(W->WireframeCheck);
    QVERIFY(!W->Panel->Look().Wireframe);
    QVERIFY(!W->Panel->Look().Shading.Smooth);
  }

  void DragsTurnAndZoomTheView() {
    auto W = Open();
    W->UpdateBtn->click();
    const float Before = W->Panel->View.Distance;
    QTest::mousePress(W->Panel, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(W->Panel, QPoint(100, 115));
    QTest::mouseMove(W->Panel, QPoint(100, 130));
    QTest::mouseRelease(W->Panel, Qt::RightButton, {}, QPoint(100, 130));
    QCOMPARE(W->Panel->View.Distance, Before - 10);
    QTest::mouseMove(W->Panel, QPoint(100, 160));  // released: nothing
    QCOMPARE(W->Panel->View.Distance, Before - 10);

    const QImage Front = W->Panel->grabFramebuffer();
    QTest::mousePress(W->Panel, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(W->Panel, QPoint(90, 110));
    QTest::mouseRelease(W->Panel, Qt::LeftButton, {}, QPoint(90, 110));
    QCOMPARE(W->Panel->View.AngleX, 30.0f);
    QCOMPARE(W->Panel->View.AngleZ, 20.0f);
    QVERIFY(W->Panel->grabFramebuffer() != Front);
  }

  void SavingProposesACounterGivenBackOnCancel() {
    auto W = Open();
    QString Message;
    AnswerMessage(&Message);
    W->SaveBtn->click();
    QCOMPARE(Message, QStringLiteral("You have to update the image first!"));
    QCOMPARE(W->SaveCounter(), 0);

    W->UpdateBtn->click();
    const QString Target = Folder->filePath(QStringLiteral("surface.png"));
    QString Proposed;
    OnNextModal<QFileDialog>([&](QFileDialog* D) {
      Proposed = QFileInfo(D->selectedFiles().value(0)).completeBaseName();
      QCOMPARE(D->windowTitle(), QStringLiteral("Save graph as"));
      TypeFileName(D, Target);
    });
    W->SaveBtn->click();
    QCOMPARE(Proposed, QStringLiteral("3DGraph1"));
    OnNextModal<QFileDialog>([&](QFileDialog* D) {
      Proposed = QFileInfo(D->selectedFiles().value(0)).completeBaseName();
      D->reject();
    });
    W->SaveBtn->click();
    QCOMPARE(Proposed, QStringLiteral("3DGraph2"));
    OnNextModal<QFileDialog>([&](QFileDialog* D) {
      Proposed = QFileInfo(D->selectedFiles().value(0)).completeBaseName();
      D->reject();
    });
    W->SaveBtn->click();
    QCOMPARE(Proposed, QStringLiteral("3DGraph2"));

    // The extension became ".bmp"; the picture is the panel less 5 pixels right and bottom.
    QVERIFY(!QFile::exists(Target));
    const QString Saved = Folder->filePath(QStringLiteral("surface.bmp"));
    QFile File(Saved);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QCOMPARE(File.read(2), QByteArray("BM"));
    const QImage Read(Saved, "BMP");
    const QImage Shown = W->Panel->grabFramebuffer();
    QCOMPARE(Read.size(), Shown.size() - QSize(5, 5));
    std::set<QRgb> Colours;
    for (int Y = 0; Y < Read.height(); ++Y)
      for (int X = 0; X < Read.width(); ++X) Colours.insert(Read.pixel(X, Y) & 0xFFFFFF);
    QVERIFY(Colours.size() > 10);
    QCOMPARE(Read.pixel(10, 10), Shown.pixel(10, 10));

    // A name that cannot be written (a folder holds it): the message.
    QVERIFY(QDir(Folder->path()).mkdir(QStringLiteral("taken.bmp")));
    OnNextModal<QFileDialog>([&](QFileDialog* D) {
      AnswerMessage(&Message);
      TypeFileName(D, Folder->filePath(QStringLiteral("taken.png")));
    });
    Message.clear();
    W->SaveBtn->click();
    QCOMPARE(Message, QStringLiteral("The image could not be saved!"));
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
    QString First, Second;
    bool StillOpen = false;
    OnNextModal<EquationEditor>([&](EquationEditor* E) {
      E->Expr->setText(QStringLiteral("2x"));
      OnNextModal<QMessageBox>([&, E](QMessageBox* Box) {
        First = Box->text();
        Box->button(QMessageBox::Ok)->click();
        // Back in the editor, which is still open with the text: cancel it.
        QTimer::singleShot(50, E, [&, E] {
          StillOpen = E->isVisible() && E->Expr->text() == QStringLiteral("2x");
          AnswerMessage(&Second);
          E->CancelBtn->click();
        });
      });
      E->OkBtn->click();
    });
    W->EditBtn->click();
    QCOMPARE(First, QStringLiteral(" Invalid syntax !"));
    QVERIFY(StillOpen);
    // The window's own update after the editor meets the same text and says so again.
    QCOMPARE(Second, QStringLiteral(" Invalid syntax !"));
    QCOMPARE(W->FuncEdit->text(), QStringLiteral("2x"));
    QVERIFY(!W->ImageUpdated());
  }

  void GridsThatCannotBePlottedAreRefusedAndFaultsDrawWhatWasComputed() {
    auto W = Open();
    W->UpdateBtn->click();
    W->IncXSpin->setValue(0);
    QString Message;
    AnswerMessage(&Message);
    QVERIFY(!W->UpdateImage());
    QCOMPARE(Message, QStringLiteral("X step must be greater than 0 (it is 0)."));
    W->IncXSpin->setValue(10);
    W->MinYSpin->setValue(100000);
    AnswerMessage(&Message);
    QVERIFY(!W->UpdateImage());
    QVERIFY(Message.startsWith(QStringLiteral("The grid of 21 x 2000001 points is too large")));
    QCOMPARE(W->Mesh().Rows(), 21);  // the old mesh stays

    W->MinYSpin->setValue(1);
    W->FuncEdit->setText(QStringLiteral("exp(heav(x-0.15)*100000)"));
    AnswerMessage(&Message);
    QVERIFY(W->UpdateImage());
    QCOMPARE(Message, QStringLiteral("Floating point overflow"));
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
      QVERIFY(!W->SmoothCheck->isChecked() && !W->WireframeCheck->isChecked());
      QVERIFY(W->HideShadowsCheck->isChecked() && W->ShowAxisCheck->isChecked());
      QCOMPARE(W->GraphColor(), 255u);
      QCOMPARE(W->MinXSpin->value(), 3);
      QCOMPARE(W->IncYSpin->value(), 25);
      W->FuncEdit->setText(QStringLiteral("   "));
      W->MinYSpin->setValue(-4);
      Click(W->SmoothCheck);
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
  }

  // The surface of x^3 - y^3 seen from the front, in one plain colour: at the middle
  // column (x = 0) it covers the rows between the projections of its back edge (y = -1,
  // height 1, depth 6) and its front edge (y = 1, height -1, depth 4); at x = 0.5 its
  // lowest point is the front edge's, height 0.125 - 1 at depth 4. The projection is
  // worked out from the definition of a 45-degree perspective.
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
    const double Top = Row(1, 6), Bottom = Row(-1, 4);
    QVERIFY(Top > 10 && Bottom < Height - 10);
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Top) - 3), Black));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Top) + 3), Red));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>((Top + Bottom) / 2)), Red));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Bottom) - 3), Red));
    QVERIFY(SameRgb(Shown.pixel(Middle, static_cast<int>(Bottom) + 3), Black));
    const int Right = static_cast<int>(Column(0.5, 4));
    const double Low = Row(0.125 - 1, 4);
    QVERIFY(SameRgb(Shown.pixel(Right, static_cast<int>(Low) - 3), Red));
    QVERIFY(SameRgb(Shown.pixel(Right, static_cast<int>(Low) + 3), Black));
  }
};

QTEST_MAIN(PlotWindowTest)
#include "PlotWindowTest.moc"
