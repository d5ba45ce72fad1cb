// The calculator window's options: read from the settings at start, changed through the
// options dialog, written a moment after each change and with the tape when the state is
// saved.

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include "OptionsDialog.h"
#include "TapeList.h"
#include "numora/calc/CalcWindow.h"
#include "numora/ui/DataModule.h"

namespace numora {

namespace {

int ScreenHeight() {
  if (CalcWindow::ScreenHeightOverride > 0) return CalcWindow::ScreenHeightOverride;
  QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->geometry().height() : 1024;
}

// A position saved on a screen that is gone would put the window out of reach.
bool OnSomeScreen(const QPoint& Position) {
  const QRect Wanted(Position, QSize(246, 100));
  if (QGuiApplication::screens().isEmpty()) return true;
  for (QScreen* Screen : QGuiApplication::screens())
    if (Screen->availableGeometry().intersects(Wanted)) return true;
  return false;
}

}  // namespace

void CalcWindow::ReadSettings() {
  FOptions = ReadCalcOptions(FData.StoreCtrl);
  if (FOptions.Initial) {
    // The first run shows the tape only where the screen has room for it.
    FOptions.Initial = false;
    FOptions.PaperVisible = ScreenHeight() >= 500;
    if (!FOptions.PaperVisible) Button("PaperBtn")->setEnabled(false);
  }
  ApplyDisplayFont();
  ApplyColors();
  const QPoint Saved(FOptions.PosLeft.value_or(x()), FOptions.PosTop.value_or(y()));
  if (Saved != pos() && OnSomeScreen(Saved)) move(Saved);
}

TNmCalcOptions CalcWindow::CurrentOptions() const {
  TNmCalcOptions O = FOptions;
  O.Engine = EngineSettingsOf(*FEngine);
  O.PosLeft = x();
  O.PosTop = y();
  return O;
}

bool CalcWindow::WriteSettings() {
  TNmStoreCtrl& Store = FData.StoreCtrl;
  WriteCalcOptions(Store, CurrentOptions());
  if (Store.LastError().empty()) return true;
  ReportSaveError(FSettingsErrorShown, QString::fromStdString(Store.FileName().string()),
                  QString::fromStdString(Store.LastError()));
  return false;
}

void CalcWindow::SaveState() {
  if (!FEngine) return;
  WriteSettings();
  SaveTape();
}

void CalcWindow::ReportSaveError(bool& Reported, const QString& File, const QString& Reason) {
  if (Reported) return;
  Reported = true;
  ReportFailure(
      QStringLiteral("Numora Pro"),
      QStringLiteral("Could not save %1:\n%2").arg(QDir::toNativeSeparators(File), Reason));
}

void CalcWindow::ApplyOptions(const TNmCalcOptions& Options) {
  // A finished value on the display is shown in the new grouping at once; an entry being
  // typed or an error message stays.
  const extended Value = FEngine->GetCurrentValue();
  const bool ShowsValue =
      FValueDisplay->text().toStdString() == FormatValue(DisplayOptionsOf(*FEngine), Value);
  FOptions = Options;
  ApplyEngineSettings(*FEngine, FOptions.Engine);
  if (ShowsValue)
    FValueDisplay->setText(QString::fromStdString(FormatValue(DisplayOptionsOf(*FEngine), Value)));
  ApplyDisplayFont();
  ApplyColors();
  ApplyHintSettings();
  ScheduleSave();
}

void CalcWindow::moveEvent(QMoveEvent* Event) {
  QWidget::moveEvent(Event);
  ScheduleSave();  // the window's place is a setting
}

void CalcWindow::ShowOptionsDialog() {
  TNmUICtrl& UI = *FData.UICtrl;
  const TNmColor OldFocus = UI.FocusColor(), OldHot = UI.HotColor();
  TNmCalcOptions Current = CurrentOptions();
  Current.FieldFocusColor = OldFocus;
  Current.FieldHotColor = OldHot;
  {
    OptionsDialog Dialog(FData, Current, this);
    if (QScreen* Screen = screen()) {
      const QRect Area = Screen->availableGeometry();
      Dialog.move(Area.center() - QPoint(Dialog.width() / 2, Dialog.height() / 2));
    }
    if (Dialog.exec() == QDialog::Accepted) {
      TNmCalcOptions Chosen = Dialog.Options();
      if (Chosen.DisplayFontName == "Symbol") {
        FPrompts.Message(TMessageKind::Error, Dialog.windowTitle(),
                         QStringLiteral("Cannot use Symbol for Calc Font"));
        Chosen.DisplayFontName = Current.DisplayFontName;
        Chosen.DisplayFontSize = Current.DisplayFontSize;
      }
      UI.SetFocusColor(Chosen.FieldFocusColor);
      UI.SetHotColor(Chosen.FieldHotColor);
      ApplyOptions(Chosen);
      // The displays show the new grouping at once.
      FMemoryDisplay->setText(QString::fromStdString(FEngine->GetMemoryText()));
    } else {
      UI.SetFocusColor(OldFocus);
      UI.SetHotColor(OldHot);
    }
  }
  FData.UpdateGroupColorSet();
}

}  // namespace numora
