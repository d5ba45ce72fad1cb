#include "CellNotesCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "SheetView.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

namespace {

// Who writes a new comment: the user's login name.
std::string UserName() {
  QString Name = qEnvironmentVariable("USER");
  if (Name.isEmpty()) Name = qEnvironmentVariable("USERNAME");
  return Name.toStdString();
}

// The column and row of a cell name such as "B7" (-1 when it is none).
std::pair<int, int> CellOf(const QString& Name) {
  static const QRegularExpression Cell(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
  const auto M = Cell.match(Name.trimmed());
  if (!M.hasMatch()) return {-1, -1};
  int Col = 0;
  for (QChar C : M.captured(1).toUpper()) Col = Col * 26 + (C.unicode() - 'A' + 1);
  const int Row = M.captured(2).toInt() - 1;
  if (Col > kMaxColumns || Row < 0 || Row >= kMaxRows) return {-1, -1};
  return {Col - 1, Row};
}

QDialogButtonBox* OkCancel(QDialog* D) {
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, D);
  Buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("OK"));
  Buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
  QObject::connect(Buttons, &QDialogButtonBox::accepted, D, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, D, &QDialog::reject);
  return Buttons;
}

}  // namespace

HyperlinkDialog::HyperlinkDialog(const QString& Title, const CellLink& Link, QWidget* Parent)
    : QDialog(Parent) {
  setObjectName(QStringLiteral("HyperlinkDialog"));
  setWindowTitle(Title);
  setAccessibleName(Title);
  auto* Form = new QFormLayout;
  auto Field = [&](const char* Name, const QString& Caption, const std::string& Value) {
    auto* E = new QLineEdit(QString::fromStdString(Value), this);
    E->setObjectName(QString::fromLatin1(Name));
    QString Plain = Caption;
    E->setAccessibleName(Plain.remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    Form->addRow(Caption, E);
    return E;
  };
  FAddress = Field("LinkAddress", QStringLiteral("&Address:"), Link.Target);
  FAddress->setPlaceholderText(QStringLiteral("https://..., mailto:..., or a file"));
  FPlace = Field("LinkPlace", QStringLiteral("&Place in the workbook:"), Link.Location);
  FPlace->setPlaceholderText(QStringLiteral("Sheet1!A1"));
  FText = Field("LinkText", QStringLiteral("&Text to display:"), Link.Description);
  FTip = Field("LinkTip", QStringLiteral("Screen&Tip:"), Link.Tooltip);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Form);
  Layout->addWidget(OkCancel(this));
  resize(380, 160);
}

CellLink HyperlinkDialog::Link(const Rect& Area) const {
  return CellLink{Area, FAddress->text().trimmed().toStdString(),
                  FPlace->text().trimmed().toStdString(), FText->text().toStdString(),
                  FTip->text().toStdString()};
}

CommentDialog::CommentDialog(const QString& Title, const QString& Text, QWidget* Parent)
    : QDialog(Parent) {
  setObjectName(QStringLiteral("CommentDialog"));
  setWindowTitle(Title);
  setAccessibleName(Title);
  auto* Label = new QLabel(QStringLiteral("&Comment:"), this);
  FText = new QPlainTextEdit(this);
  FText->setObjectName(QStringLiteral("CommentText"));
  FText->setAccessibleName(QStringLiteral("Comment"));
  FText->setPlainText(Text);
  FText->setTabChangesFocus(true);
  Label->setBuddy(FText);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Label);
  Layout->addWidget(FText);
  Layout->addWidget(OkCancel(this));
  resize(320, 200);
}

QString CommentDialog::Text() const {
  return FText->toPlainText();
}

CellNotesCommands::CellNotesCommands(SheetWindow& Window)
    : QObject(&Window),
      FWindow(Window),
      FRun([](QDialog& D) { return D.exec() == QDialog::Accepted; }),
      FOpenUrl([](const QUrl& Url) { return QDesktopServices::openUrl(Url); }) {
  SheetWindow& W = FWindow;
  QAction* Insert = W.AddAction("actInsertComment", QStringLiteral("Insert Co&mment..."),
                                QStringLiteral("Insert Comment"));
  QAction* Edit = W.AddAction("actEditComment", QStringLiteral("Edit Co&mment..."),
                              QStringLiteral("Edit Comment"));
  QAction* Delete = W.AddAction("actDeleteComment", QStringLiteral("Delete Comme&nt"),
                                QStringLiteral("Delete Comment"));
  QAction* Link =
      W.AddAction("actInsertHyperlink", QStringLiteral("&Hyperlink..."),
                  QStringLiteral("Insert Hyperlink"), QKeySequence(QStringLiteral("Ctrl+K")));
  QAction* Unlink = W.AddAction("actRemoveHyperlink", QStringLiteral("&Remove Hyperlink"),
                                QStringLiteral("Remove Hyperlink"));
  for (QAction* A : {Insert, Edit, Delete, Link, Unlink}) W.EnableWhileNotEditing(A);
  connect(Insert, &QAction::triggered, this, &CellNotesCommands::EditComment);
  connect(Edit, &QAction::triggered, this, &CellNotesCommands::EditComment);
  connect(Delete, &QAction::triggered, this, &CellNotesCommands::DeleteComment);
  connect(Link, &QAction::triggered, this, &CellNotesCommands::EditHyperlink);
  connect(Unlink, &QAction::triggered, this, &CellNotesCommands::RemoveHyperlink);
  for (const char* Name : {"pmSheetPopup", "InsertMenu"}) {
    QMenu* M = W.Menu(QString::fromLatin1(Name));
    if (!M) continue;
    M->addSeparator();
    M->addActions({Insert, Edit, Delete, Link, Unlink});
    connect(M, &QMenu::aboutToShow, this, &CellNotesCommands::UpdateActions);
  }
  // Ctrl+click on a link follows it.
  W.View()->viewport()->installEventFilter(this);
  UpdateActions();
}

bool CellNotesCommands::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress) {
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    if (Mouse->button() == Qt::LeftButton && (Mouse->modifiers() & Qt::ControlModifier)) {
      const QModelIndex At = FWindow.View()->indexAt(Mouse->position().toPoint());
      if (At.isValid() && FWindow.Book().ActiveSheet().LinkAt(At.column(), At.row())) {
        FollowLink(At.column(), At.row());
        return true;
      }
    }
  }
  return QObject::eventFilter(Watched, Event);
}

void CellNotesCommands::FollowLink(int Col, int Row) {
  Sheet& S = FWindow.Book().ActiveSheet();
  const CellLink* Link = S.LinkAt(Col, Row);
  if (!Link) return;
  if (Link->Target.empty()) {
    // A place in this workbook: "Sheet!A1", "'Sheet name'!A1:B2" or a cell of this sheet.
    QString Place = QString::fromStdString(Link->Location);
    int Sheet = S.Index();
    const qsizetype Bang = Place.lastIndexOf(QLatin1Char('!'));
    if (Bang >= 0) {
      QString Name = Place.left(Bang);
      if (Name.size() >= 2 && Name.startsWith(QLatin1Char('\'')) &&
          Name.endsWith(QLatin1Char('\'')))
        Name = Name.mid(1, Name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
      Sheet = FWindow.Book().FindSheet(Name.toStdString());
      Place = Place.mid(Bang + 1);
    }
    const auto [C, R] = CellOf(Place.section(QLatin1Char(':'), 0, 0));
    if (Sheet < 0 || C < 0) {
      FWindow.ReportError(QStringLiteral("The hyperlink's place %1 is not in this workbook")
                              .arg(QString::fromStdString(Link->Location)));
      return;
    }
    FWindow.Book().SetActiveSheet(Sheet);
    FWindow.Book().ActiveSheet().SetSelection(Rect{C, R, C, R});
    return;
  }
  const QString Target = QString::fromStdString(Link->Target);
  QUrl Url(Target);
  if (Url.scheme().size() <= 1) {
    // A file, by itself or beside the workbook (a drive letter is no scheme).
    QFileInfo File(Target);
    if (File.isRelative() && !FWindow.Document().IsScratch())
      File = QFileInfo(QFileInfo(FWindow.Document().FileName()).dir(), Target);
    Url = QUrl::fromLocalFile(File.absoluteFilePath());
  }
  const QString Scheme = Url.scheme().toLower();
  if (Scheme != QLatin1String("http") && Scheme != QLatin1String("https") &&
      Scheme != QLatin1String("mailto") && Scheme != QLatin1String("file")) {
    FWindow.ReportError(
        QStringLiteral("The hyperlink %1 is not opened: only web, mail and file addresses are")
            .arg(Target));
    return;
  }
  if (!FOpenUrl(Url))
    FWindow.ReportError(QStringLiteral("The hyperlink %1 could not be opened").arg(Target));
}

void CellNotesCommands::EditHyperlink() {
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect Sel = S.Selection();
  const CellLink* Now = S.LinkAt(Sel.Left, Sel.Top);
  CellLink Shown = Now ? *Now : CellLink{};
  Cell First = S.GetCell(Sel.Left, Sel.Top);
  if (!Now) Shown.Description = First.DisplayText();
  HyperlinkDialog Dialog(
      Now ? QStringLiteral("Edit Hyperlink") : QStringLiteral("Insert Hyperlink"), Shown, &FWindow);
  if (!FRun(Dialog)) return;
  const Rect Area = Now ? Now->Area : Sel;
  CellLink Link = Dialog.Link(Area);
  if (Link.Target.empty() && Link.Location.empty()) {
    FWindow.ReportError(QStringLiteral("A hyperlink needs an address or a place in the workbook"));
    return;
  }
  try {
    UpdateBatch Batch(FWindow.Book(), "Insert hyperlink");
    // An empty cell shows the link's text (or its address).
    if (First.IsEmpty()) {
      const std::string Text = !Link.Description.empty() ? Link.Description
                               : !Link.Target.empty()    ? Link.Target
                                                         : Link.Location;
      First.SetText(Text);
    }
    S.SetLink(Area, std::move(Link));
  } catch (const SheetError& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
  UpdateActions();
}

void CellNotesCommands::RemoveHyperlink() {
  Sheet& S = FWindow.Book().ActiveSheet();
  S.SetLink(S.Selection(), std::nullopt);
  UpdateActions();
}

// Insert where the current cell has no comment, Edit and Delete where it has one.
void CellNotesCommands::UpdateActions() {
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect Sel = S.Selection();
  const bool Has = S.Comment(Sel.Left, Sel.Top) != nullptr;
  FWindow.Action(QStringLiteral("actInsertComment"))->setVisible(!Has);
  FWindow.Action(QStringLiteral("actEditComment"))->setVisible(Has);
  FWindow.Action(QStringLiteral("actDeleteComment"))->setVisible(Has);
  const bool Linked = S.LinkAt(Sel.Left, Sel.Top) != nullptr;
  FWindow.Action(QStringLiteral("actInsertHyperlink"))
      ->setText(Linked ? QStringLiteral("Edit &Hyperlink...") : QStringLiteral("&Hyperlink..."));
  FWindow.Action(QStringLiteral("actRemoveHyperlink"))->setVisible(Linked);
}

void CellNotesCommands::EditComment() {
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect Sel = S.Selection();
  const CellComment* Now = S.Comment(Sel.Left, Sel.Top);
  CommentDialog Dialog(Now ? QStringLiteral("Edit Comment") : QStringLiteral("Insert Comment"),
                       Now ? QString::fromStdString(Now->Text) : QString(), &FWindow);
  if (!FRun(Dialog)) return;
  CellComment Comment{Now ? Now->Author : UserName(), Dialog.Text().toStdString()};
  try {
    S.SetComment(Sel.Left, Sel.Top, std::move(Comment));
  } catch (const SheetError& E) {
    FWindow.ReportError(QString::fromUtf8(E.what()));
  }
  UpdateActions();
}

void CellNotesCommands::DeleteComment() {
  Sheet& S = FWindow.Book().ActiveSheet();
  const Rect Sel = S.Selection();
  S.SetComment(Sel.Left, Sel.Top, std::nullopt);
  UpdateActions();
}

}  // namespace numora
