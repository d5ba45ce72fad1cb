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

#include "PaperList.h"
#include "numora/NmQtColors.h"

namespace numora {

TForm2::TForm2(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Comments"));
  setFixedSize(291, 286);

  auto Picture = [this](const char* Name, const char* Icon, const QString& HintText) {
    auto* B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setIcon(QIcon(QStringLiteral(":/numora/icons/%1.svg").arg(QString::fromLatin1(Icon))));
    B->setIconSize(QSize(18, 18));
    B->setFixedSize(30, 28);
    B->setToolTip(HintText);
    return B;
  };
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->installEventFilter(this);
  LMDSpeedButton3 = Picture("LMDSpeedButton3", "addtext", QStringLiteral("Add Text Entry"));
  LMDSpeedButton4 = Picture("LMDSpeedButton4", "time", QStringLiteral("Add Time"));
  LMDSpeedButton1 = Picture("LMDSpeedButton1", "date", QStringLiteral("Add Date"));
  LMDSpeedButton2 = Picture("LMDSpeedButton2", "datetime", QStringLiteral("Add Date & Time"));
  LMDSpeedButton7 =
      Picture("LMDSpeedButton7", "clearpaper", QStringLiteral("Clear all comments below"));
  LBX = new TNmPaperList(this, /*LeftAligned=*/true);
  LBX->setObjectName(QStringLiteral("LBX"));
  LBX->setFont(QFont(QStringLiteral("Arial"), 8));
  LBX->SetColors(Qt::white, ToQColor(clInfoText));
  LBX->setToolTip(QStringLiteral("Double click item to delete"));
  LMDSpeedButton6 = new QPushButton(QStringLiteral("Accept"), this);
  LMDSpeedButton5 = new QPushButton(QStringLiteral("Cancel"), this);
  for (QPushButton* B : {LMDSpeedButton6, LMDSpeedButton5}) B->setAutoDefault(false);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(new QLabel(QStringLiteral("Text to add:"), this));
  auto* EditRow = new QHBoxLayout;
  EditRow->addWidget(Edit1, 1);
  EditRow->addWidget(LMDSpeedButton3);
  Layout->addLayout(EditRow);
  auto* Tools = new QHBoxLayout;
  Tools->addWidget(LMDSpeedButton4);
  Tools->addWidget(LMDSpeedButton1);
  Tools->addWidget(LMDSpeedButton2);
  Tools->addStretch();
  Tools->addWidget(LMDSpeedButton7);
  Layout->addLayout(Tools);
  Layout->addWidget(new QLabel(QStringLiteral("Comments:"), this));
  Layout->addWidget(LBX, 1);
  auto* Bottom = new QHBoxLayout;
  Bottom->addStretch();
  Bottom->addWidget(LMDSpeedButton6);
  Bottom->addWidget(LMDSpeedButton5);
  Layout->addLayout(Bottom);

  connect(LMDSpeedButton3, &QToolButton::clicked, this, &TForm2::AddTextEntry);
  connect(LMDSpeedButton4, &QToolButton::clicked, this,
          [this] { AddComment(TimeText(QTime::currentTime())); });
  connect(LMDSpeedButton1, &QToolButton::clicked, this,
          [this] { AddComment(DateText(QDate::currentDate())); });
  connect(LMDSpeedButton2, &QToolButton::clicked, this, [this] {
    const QDateTime Now = QDateTime::currentDateTime();
    AddComment(QLocale::system().toString(Now.date(), QStringLiteral("MMMM d, yyyy ")) +
               TimeText(Now.time()));
  });
  connect(LMDSpeedButton7, &QToolButton::clicked, LBX, &QListWidget::clear);
  connect(LBX, &QListWidget::itemDoubleClicked, this, [this] {
    if (LBX->count() > 0 && LBX->currentItem()) delete LBX->takeItem(LBX->currentRow());
  });
  connect(LMDSpeedButton6, &QPushButton::clicked, this, &QDialog::accept);
  connect(LMDSpeedButton5, &QPushButton::clicked, this, &QDialog::reject);
  Edit1->setFocus();
}

QStringList TForm2::Comments() const {
  return LBX->Lines();
}

void TForm2::AddComment(const QString& Text) {
  LBX->AppendLine(Text);
}

void TForm2::AddTextEntry() {
  if (IsBlankLine(Edit1->text())) return;
  AddComment(Edit1->text());
  Edit1->selectAll();
  Edit1->setFocus();
}

QString TForm2::TimeText(const QTime& Time) {
  // QTime's own format texts are not localised: "AM" and "PM" whatever the locale.
  return Time.toString(QStringLiteral("hh:mm AP"));
}

QString TForm2::DateText(const QDate& Date) {
  return QLocale::system().toString(Date, QStringLiteral("dddd, MMMM d, yyyy"));
}

bool TForm2::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Edit1 && Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
      AddTextEntry();
      return true;
    }
    if (Key->key() == Qt::Key_Escape) {
      Edit1->clear();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

}  // namespace numora
