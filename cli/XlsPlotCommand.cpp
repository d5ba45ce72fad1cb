// numora-cli xls plot: a block of a sheet drawn as the plot window draws a surface, saved as
// a picture without showing a window. OpenGL needs a display: run it under Xvfb (xvfb-run)
// where no screen is at hand.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "CliCommand.h"
#include "XlsPdfCommand.h"
#include "numora/plot/PlotView.h"
#include "numora/plot/PlotWindow.h"
#include "numora/sheet/RangeGrid.h"
#include "numora/sheet/Workbook.h"
#include "numora/ui/DataModule.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::cli {
namespace {

constexpr int kWidth = 800, kHeight = 600;  // the picture's size
constexpr float kTurnX = 30, kTurnZ = 30;   // degrees, from straight on

// What the window would tell the user goes to standard error; nothing is asked.
class TerminalPrompts : public UserPrompts {
 public:
  void Message(TMessageKind, const QString&, const QString& Text, const QString&) override {
    std::fprintf(stderr, "numora-cli xls plot: %s\n", Text.trimmed().toStdString().c_str());
  }
  TPromptButton Ask(TMessageKind, const QString&, const QString&, unsigned Buttons) override {
    return (Buttons & pbCancel) ? pbCancel : pbNo;
  }
  QString ChooseFile(TFileChoice, const QString&, const QString&, const QString&,
                     const QString&) override {
    return {};
  }
  bool AskPassword(const QString&, const QString&, QString&) override { return false; }
};

int Plot(const std::string& BookPath, const std::string& RangeText, const std::string& Picture) {
  sheet::Workbook Book;
  try {
    xls::LoadWorkbook(BookPath, Book);
  } catch (const std::exception& E) {
    return Fail("numora-cli xls plot: " + BookPath + ": " + E.what());
  }
  const auto Range = sheet::ParseSheetRange(Book, RangeText);
  if (!Range)
    return Fail("numora-cli xls plot: '" + RangeText +
                "' is no block of the workbook (such as B2:F9 or Data!B2:F9)");
  sheet::Sheet& S = Book.GetSheet(Range->Sheet);
  const sheet::RangeGrid Grid = sheet::GridFromRange(S, Range->Area);
  if (!Grid.IsSurface())
    return Fail(
        "numora-cli xls plot: a surface needs at least two columns and two rows with numbers");

  // The surface is drawn by the plot window's own OpenGL panel, never shown; every window
  // shares its OpenGL context so that a panel not on the screen still draws.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  static int Argc = 1;
  static char Name[] = "numora-cli";
  static char* Argv[] = {Name, nullptr};
  std::unique_ptr<QApplication> App;
  if (!QApplication::instance()) App = std::make_unique<QApplication>(Argc, Argv);

  // The window's settings go to a folder of their own: the user's plot settings stay as
  // they are. The look: the surface filled and outlined, with its axes.
  QTemporaryDir Folder;
  DataModule Data(Folder.path());
  TerminalPrompts Prompts;
  PlotWindow Window(Data, Prompts);
  Window.DrawModeCombo->setCurrentIndex(2);
  Window.ShowAxisCheck->setChecked(true);
  Window.setAttribute(Qt::WA_DontShowOnScreen);
  Window.show();
  // The panel (the picture and the 5 pixels the saving cuts off) at the picture's size.
  const QSize Panel(kWidth + 5, kHeight + 5);
  Window.resize(Window.size() + Panel - Window.Panel->size());
  QApplication::processEvents();
  const std::string Title =
      sheet::QuotedSheetName(S.Name()) + "!" + sheet::RangeReferenceText(Range->Area);
  if (!Window.ShowSamples(Grid.X, Grid.Y, Grid.Z, QString::fromStdString(Title)))
    return Fail("numora-cli xls plot: the block cannot be plotted");
  // Turned a little, so that a still picture shows the surface's relief.
  Window.Panel->View.Turn(kTurnX, kTurnZ);
  Window.Panel->update();
  const QString Written = Window.SavePictureAs(QString::fromStdString(Picture));
  Window.hide();
  if (Written.isEmpty()) return Fail("numora-cli xls plot: cannot write '" + Picture + "'");
  std::printf("%s: %zu x %zu points%s, %lld gaps\n", Written.toStdString().c_str(), Grid.X.size(),
              Grid.Y.size(), Grid.Headers ? " (x and y from the first row and column)" : "",
              static_cast<long long>(Grid.Gaps));
  return 0;
}

[[maybe_unused]] const bool Registered = (XlsPlotVerb = &Plot, true);

}  // namespace
}  // namespace numora::cli
