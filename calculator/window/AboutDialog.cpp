#include "AboutDialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLibrary>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace numora {

const char* const AboutDialog::WebAddress = "https://numora.brellwick.example/";
const char* const AboutDialog::MailAddress = "numora@brellwick.example";

namespace {

// The chime from its module (beside the program while built, in its library folder once
// installed), owned by Parent; nothing where the module is missing, as without a sound card.
QObject* MakeChime(QObject* Parent) {
  using TMaker = QObject* (*)(QObject*, const char*, float);
  static const TMaker Make = []() -> TMaker {
    const QString Here = QCoreApplication::applicationDirPath();
    for (const QString& Folder : {Here, Here + QStringLiteral("/" NUMORA_CHIME_DIR)}) {
      QLibrary Module(Folder + QStringLiteral("/numora-chime"));
      if (auto Maker = reinterpret_cast<TMaker>(Module.resolve("NumoraChime"))) return Maker;
    }
    return nullptr;
  }();
  return Make ? Make(Parent, "qrc:/numora/chime.wav", 0.6f) : nullptr;
}

// The decorated title: outlined text with a gradient fill and a soft shadow.
class TTitleLabel : public QWidget {
 public:
  TTitleLabel(const QString& Text, QWidget* Parent) : QWidget(Parent), FText(Text) {
    setFixedHeight(44);
    setAccessibleName(Text);  // drawn, not a label: a screen reader reads it from here
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(35);
    F.setBold(true);
    F.setItalic(true);
    // Shrink until the title fits the box.
    while (F.pixelSize() > 12 && QFontMetrics(F).horizontalAdvance(FText) > width() - 8)
      F.setPixelSize(F.pixelSize() - 1);
    QPainterPath Path;
    const QFontMetrics M(F);
    const int X = (width() - M.horizontalAdvance(FText)) / 2;
    const int Y = (height() + M.ascent() - M.descent()) / 2;
    Path.addText(X, Y, F, FText);
    P.fillPath(Path.translated(2, 2), QColor(0, 0, 0, 70));
    QLinearGradient G(0, 0, 0, height());
    G.setColorAt(0, QColor(30, 80, 200));
    G.setColorAt(1, QColor(10, 30, 110));
    P.fillPath(Path, G);
    P.strokePath(Path, QPen(QColor(255, 255, 255, 160), 0.8));
  }

 private:
  QString FText;
};

}  // namespace

AboutDialog::AboutDialog(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(QStringLiteral("About Numora"));
  setObjectName(QStringLiteral("AboutDialog"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(6, 4, 6, 6);
  Layout->setSpacing(2);
  Layout->addWidget(new TTitleLabel(QStringLiteral("Numora from Brellwick"), this));
  auto* Row = new QHBoxLayout;
  auto Link = [this](const QString& Href, const QString& Text) {
    auto* L =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(Href, Text.toHtmlEscaped()), this);
    L->setOpenExternalLinks(true);
    L->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return L;
  };
  Row->addWidget(Link(QString::fromLatin1(WebAddress), QStringLiteral("Visit our web site")));
  Row->addWidget(Link(QStringLiteral("mailto:") + QString::fromLatin1(MailAddress),
                      QStringLiteral("Write to us")));
  Row->addStretch();
  auto* Cool = new QPushButton(QStringLiteral("Cool!"), this);
  Cool->setObjectName(QStringLiteral("CoolBtn"));
  Cool->setDefault(true);
  connect(Cool, &QPushButton::clicked, this, &QDialog::accept);
  Row->addWidget(Cool);
  Layout->addLayout(Row);
  setFixedSize(std::max(309, sizeHint().width()), std::max(92, sizeHint().height()));
}

void AboutDialog::showEvent(QShowEvent* Event) {
  // Every showing plays the chime; without an audio device it is silent.
  if (!qEnvironmentVariableIsSet("NUMORA_SILENT")) {
    if (!FSound) FSound = MakeChime(this);
    if (FSound) QMetaObject::invokeMethod(FSound, "play");
  }
  QDialog::showEvent(Event);
}

void AboutDialog::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::WindowStateChange && isMinimized() && parentWidget())
    parentWidget()->window()->showMinimized();
  QDialog::changeEvent(Event);
}

}  // namespace numora
