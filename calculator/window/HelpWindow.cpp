#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "numora/engine/NmCalcKeys.h"

namespace numora {

namespace {

// The key list of the help, from the calculator's one key table.
QString KeyTableRows() {
  QString Rows, Digits;
  for (const TNmCalcKey& Key : NmCalcKeys()) {
    if (Key.Keyboard.empty()) continue;
    const QString Keys = QString::fromLatin1(Key.Keyboard.data(), qsizetype(Key.Keyboard.size()));
    const QString Help = QString::fromLatin1(Key.Help.data(), qsizetype(Key.Help.size()));
    if (Help == QLatin1String("digit")) {
      Digits = Digits.isEmpty() ? Keys : Digits.left(1) + QStringLiteral(" - ") + Keys;
      continue;
    }
    Rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n")
                .arg(QStringList(Keys.split(QLatin1Char(' ')))
                         .join(QStringLiteral(", "))
                         .toHtmlEscaped(),
                     Help.toHtmlEscaped());
  }
  return QStringLiteral("<tr><td>%1</td><td>digits</td></tr>\n").arg(Digits) + Rows;
}

// Help pages from the resources; the key list is filled in from the key table.
class HelpBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int Type, const QUrl& Name) override {
    QVariant Page = QTextBrowser::loadResource(Type, Name);
    if (Type != QTextDocument::HtmlResource || !Name.path().endsWith(QLatin1String("keys.html")))
      return Page;
    QString Html = QString::fromUtf8(Page.toByteArray());
    Html.replace(QLatin1String("<!--KEY TABLE-->"), KeyTableRows());
    return Html;
  }
};

}  // namespace

HelpWindow::HelpWindow(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Numora Pro Help"));
  setObjectName(QStringLiteral("HelpWindow"));
  resize(560, 520);
  FBrowser = new HelpBrowser(this);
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
  connect(Contents, &QPushButton::clicked, this, &HelpWindow::ShowContents);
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

void HelpWindow::ShowContents() {
  FBrowser->setSource(QUrl(QStringLiteral("qrc:/numora/help/index.html")));
}

}  // namespace numora
