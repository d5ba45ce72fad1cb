#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace numora {

THelpWindow::THelpWindow(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Numora Pro Help"));
  setObjectName(QStringLiteral("HelpWindow"));
  resize(560, 520);
  FBrowser = new QTextBrowser(this);
  FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
  FBrowser->setAccessibleName(QStringLiteral("Help Text"));
  FBrowser->setOpenExternalLinks(true);
  FBrowser->setSearchPaths({QStringLiteral(":/numora/help")});
  auto* Bar = new QHBoxLayout;
  auto* Contents = new QPushButton(QStringLiteral("Contents"), this);
  auto* Back = new QPushButton(QStringLiteral("Back"), this);
  auto* Forward = new QPushButton(QStringLiteral("Forward"), this);
  Bar->addWidget(Contents);
  Bar->addWidget(Back);
  Bar->addWidget(Forward);
  Bar->addStretch();
  connect(Contents, &QPushButton::clicked, this, &THelpWindow::ShowContents);
  connect(Back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
  connect(Forward, &QPushButton::clicked, FBrowser, &QTextBrowser::forward);
  connect(FBrowser, &QTextBrowser::backwardAvailable, Back, &QPushButton::setEnabled);
  connect(FBrowser, &QTextBrowser::forwardAvailable, Forward, &QPushButton::setEnabled);
  Back->setEnabled(false);
  Forward->setEnabled(false);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Bar);
  Layout->addWidget(FBrowser, 1);
  for (QKeySequence Key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)})
    connect(new QShortcut(Key, this), &QShortcut::activated, this, &QWidget::close);
  ShowContents();
}

void THelpWindow::ShowContents() {
  FBrowser->setSource(QUrl(QStringLiteral("qrc:/numora/help/index.html")));
}

}  // namespace numora
