#pragma once
// Comments and hyperlinks of cells in the spreadsheet window: Insert, Edit and Delete
// Comment, Insert and Remove Hyperlink in the cell's context menu and the Insert menu, over
// the sheet's own comments and links; Ctrl+click opens a link.

#include <QDialog>
#include <QObject>
#include <QUrl>
#include <functional>

#include "numora/sheet/Workbook.h"

class QLineEdit;
class QPlainTextEdit;

namespace numora {

class SheetWindow;

// Asks for a comment's text.
class CommentDialog : public QDialog {
  Q_OBJECT
 public:
  CommentDialog(const QString& Title, const QString& Text, QWidget* Parent);
  QString Text() const;
  QPlainTextEdit* Editor() const { return FText; }

 private:
  QPlainTextEdit* FText;
};

// Asks for a hyperlink's address, place, text and tip.
class HyperlinkDialog : public QDialog {
  Q_OBJECT
 public:
  HyperlinkDialog(const QString& Title, const sheet::CellLink& Link, QWidget* Parent);
  // The link as filled in, over AREA.
  sheet::CellLink Link(const sheet::Rect& Area) const;
  QLineEdit* Address() const { return FAddress; }
  QLineEdit* Place() const { return FPlace; }
  QLineEdit* Text() const { return FText; }
  QLineEdit* Tip() const { return FTip; }

 private:
  QLineEdit* FAddress;
  QLineEdit* FPlace;
  QLineEdit* FText;
  QLineEdit* FTip;
};

class CellNotesCommands : public QObject {
  Q_OBJECT
 public:
  explicit CellNotesCommands(SheetWindow& Window);

  // Shows a modal dialog and answers whether it was accepted; tests replace it.
  using TDialogRunner = std::function<bool(QDialog&)>;
  void SetDialogRunner(TDialogRunner Run) { FRun = std::move(Run); }

  // Opens an address outside the program; tests replace it.
  using TUrlOpener = std::function<bool(const QUrl&)>;
  void SetUrlOpener(TUrlOpener Open) { FOpenUrl = std::move(Open); }

  void EditComment();  // inserts one where the current cell has none
  void DeleteComment();
  void EditHyperlink();  // inserts one where the current cell has none
  void RemoveHyperlink();
  // Follows the link of a cell: a web, mail or file address is opened, a place in the
  // workbook is gone to; other addresses are refused with a message.
  void FollowLink(int Col, int Row);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void UpdateActions();
  SheetWindow& FWindow;
  TDialogRunner FRun;
  TUrlOpener FOpenUrl;
};

}  // namespace numora
