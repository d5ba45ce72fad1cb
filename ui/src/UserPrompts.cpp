#include "numora/ui/UserPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

namespace numora {

namespace {

QMessageBox::Icon IconOf(TMessageKind Kind) {
  switch (Kind) {
    case TMessageKind::Information:
      return QMessageBox::Information;
    case TMessageKind::Warning:
      return QMessageBox::Warning;
    case TMessageKind::Error:
      return QMessageBox::Critical;
    case TMessageKind::Question:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

struct TButtonPair {
  TPromptButton Prompt;
  QMessageBox::StandardButton Box;
};
constexpr TButtonPair kButtons[] = {
    {pbOk, QMessageBox::Ok},     {pbYes, QMessageBox::Yes},         {pbNo, QMessageBox::No},
    {pbSave, QMessageBox::Save}, {pbDiscard, QMessageBox::Discard}, {pbCancel, QMessageBox::Cancel},
};

}  // namespace

QWidget* DialogPrompts::Owner() const {
  QWidget* Active = QApplication::activeWindow();
  return Active ? Active : FParent;
}

void DialogPrompts::Message(TMessageKind Kind, const QString& Title, const QString& Text,
                            const QString& Details) {
  QMessageBox Box(IconOf(Kind), Title, Text, QMessageBox::Ok, Owner());
  if (!Details.isEmpty()) Box.setDetailedText(Details);
  Box.exec();
}

TPromptButton DialogPrompts::Ask(TMessageKind Kind, const QString& Title, const QString& Text,
                                 unsigned Buttons) {
  QMessageBox Box(IconOf(Kind), Title, Text, QMessageBox::NoButton, Owner());
  TPromptButton Last = pbCancel;
  for (const TButtonPair& B : kButtons)
    if (Buttons & B.Prompt) {
      Box.addButton(B.Box);
      Last = B.Prompt;
    }
  if (Buttons & pbCancel) Box.setEscapeButton(QMessageBox::Cancel);
  const int Pressed = Box.exec();
  for (const TButtonPair& B : kButtons)
    if ((Buttons & B.Prompt) && Pressed == B.Box) return B.Prompt;
  return (Buttons & pbCancel) ? pbCancel : Last;
}

QString DialogPrompts::ChooseFile(TFileChoice Choice, const QString& Title, const QString& Filter,
                                  const QString& Suffix, const QString& Start) {
  const bool Save = Choice == TFileChoice::Save;
  QFileDialog Dialog(Owner(), Title);
  Dialog.setNameFilter(Filter);
  Dialog.setDefaultSuffix(Suffix);
  // A name typed without an extension takes the one of the type chosen in the dialog.
  QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog](const QString& F) {
    const qsizetype Star = F.indexOf(QStringLiteral("*."));
    if (Star < 0) return;
    const qsizetype End = F.indexOf(QRegularExpression(QStringLiteral("[ )]")), Star);
    Dialog.setDefaultSuffix(F.mid(Star + 2, End < 0 ? -1 : End - Star - 2));
  });
  Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  Dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The caller asks before replacing, about the name it will really write.
  Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!Start.isEmpty()) {
    const QFileInfo Info(Start);
    if (Info.isDir()) {
      Dialog.setDirectory(Start);
    } else {
      Dialog.setDirectory(Info.absolutePath());
      Dialog.selectFile(Info.fileName());
    }
  }
  return Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty()
             ? Dialog.selectedFiles().first()
             : QString();
}

bool DialogPrompts::AskPassword(const QString& Title, const QString& Text, QString& Password) {
  QInputDialog Dialog(Owner());
  Dialog.setWindowTitle(Title);
  Dialog.setLabelText(Text);
  Dialog.setTextEchoMode(QLineEdit::Password);
  Dialog.setAccessibleName(Title);
  if (Dialog.exec() != QDialog::Accepted) return false;
  Password = Dialog.textValue();
  return true;
}

}  // namespace numora
