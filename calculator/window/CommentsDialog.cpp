#include "CommentsDialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "TapeList.h"
#include "numora/ui/NmQtColors.h"
#include "numora/ui/NmSvgIcon.h"

namespace numora {

CommentsDialog::CommentsDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("CommentsDialog"));
  setWindowTitle(QStringLiteral("Comments"));
  setFixedSize(291, 286);

  auto Picture = [this](const char* Name, const char* Icon, const QString& HintText) {
    auto* B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setIcon(NmSvgIcon(QStringLiteral(":/numora/icons/%1.svg").arg(QString::fromLatin1(Icon))));
    B->setIconSize(QSize(18, 18));
    B->setFixedSize(30, 28);
    B->setToolTip(HintText);
    B->setAccessibleName(HintText);  // a picture only: the hint names it
    return B;
  };
  CommentEdit = new QLineEdit(this);
  CommentEdit->setObjectName(QStringLiteral("CommentEdit"));
  CommentEdit->installEventFilter(this);
  AddTextBtn = Picture("AddTextBtn", "addtext", QStringLiteral("Add Text Entry"));
  AddTimeBtn = Picture("AddTimeBtn", "time", QStringLiteral("Add Time"));
  AddDateBtn = Picture("AddDateBtn", "date", QStringLiteral("Add Date"));
  AddDateTimeBtn = Picture("AddDateTimeBtn", "datetime", QStringLiteral("Add Date & Time"));
  ClearCommentsBtn =
      Picture("ClearCommentsBtn", "clearpaper", QStringLiteral("Clear all comments below"));
  CommentList = new TapeList(this, /*LeftAligned=*/true);
  CommentList->setObjectName(QStringLiteral("CommentList"));
  CommentList->setFont(QFont(QStringLiteral("Arial"), 8));
  CommentList->SetColors(Qt::white, ToQColor(clInfoText));
  CommentList->setToolTip(QStringLiteral("Double click item to delete"));
  CommentList->setAccessibleDescription(CommentList->toolTip());
  AcceptBtn = new QPushButton(QStringLiteral("Accept"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  for (QPushButton* B : {AcceptBtn, CancelBtn}) B->setAutoDefault(false);

  auto* Layout = new QVBoxLayout(this);
  // The labels name the field and the list for a screen reader.
  auto* TextLabel = new QLabel(QStringLiteral("Text to add:"), this);
  TextLabel->setBuddy(CommentEdit);
  CommentEdit->setAccessibleName(QStringLiteral("Text to add"));
  Layout->addWidget(TextLabel);
  auto* EditRow = new QHBoxLayout;
  EditRow->addWidget(CommentEdit, 1);
  EditRow->addWidget(AddTextBtn);
  Layout->addLayout(EditRow);
  auto* Tools = new QHBoxLayout;
  Tools->addWidget(AddTimeBtn);
  Tools->addWidget(AddDateBtn);
  Tools->addWidget(AddDateTimeBtn);
  Tools->addStretch();
  Tools->addWidget(ClearCommentsBtn);
  Layout->addLayout(Tools);
  auto* ListLabel = new QLabel(QStringLiteral("Comments:"), this);
  ListLabel->setBuddy(CommentList);
  CommentList->setAccessibleName(QStringLiteral("Comments"));
  Layout->addWidget(ListLabel);
  Layout->addWidget(CommentList, 1);
  auto* Bottom = new QHBoxLayout;
  Bottom->addStretch();
  Bottom->addWidget(AcceptBtn);
  Bottom->addWidget(CancelBtn);
  Layout->addLayout(Bottom);

  connect(AddTextBtn, &QToolButton::clicked, this, &CommentsDialog::AddTextEntry);
  connect(AddTimeBtn, &QToolButton::clicked, this,
          [this] { AddComment(TimeText(QTime::currentTime())); });
  connect(AddDateBtn, &QToolButton::clicked, this,
          [this] { AddComment(DateText(QDate::currentDate())); });
  connect(AddDateTimeBtn, &QToolButton::clicked, this, [this] {
    const QDateTime Now = QDateTime::currentDateTime();
    AddComment(QLocale::system().toString(Now.date(), QStringLiteral("MMMM d, yyyy ")) +
               TimeText(Now.time()));
  });
  connect(ClearCommentsBtn, &QToolButton::clicked, CommentList, &QListWidget::clear);
  connect(CommentList, &QListWidget::itemDoubleClicked, this, [this] {
    if (CommentList->count() > 0 && CommentList->currentItem())
      delete CommentList->takeItem(CommentList->currentRow());
  });
  connect(AcceptBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  CommentEdit->setFocus();
}

QStringList CommentsDialog::Comments() const {
  return CommentList->Lines();
}

void CommentsDialog::AddComment(const QString& Text) {
  CommentList->AppendLine(Text);
}

void CommentsDialog::AddTextEntry() {
  if (IsBlankLine(CommentEdit->text())) return;
  AddComment(CommentEdit->text());
  CommentEdit->selectAll();
  CommentEdit->setFocus();
}

QString CommentsDialog::TimeText(const QTime& Time) {
  // QTime's own format texts are not localised: "AM" and "PM" whatever the locale.
  return Time.toString(QStringLiteral("hh:mm AP"));
}

QString CommentsDialog::DateText(const QDate& Date) {
  return QLocale::system().toString(Date, QStringLiteral("dddd, MMMM d, yyyy"));
}

bool CommentsDialog::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == CommentEdit && Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
      AddTextEntry();
      return true;
    }
    if (Key->key() == Qt::Key_Escape) {
      CommentEdit->clear();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

}  // namespace numora
