// The prompts as the user meets them: the file dialog behind ChooseFile, driven through its
// own controls.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "numora/ui/UserPrompts.h"

using namespace numora;

namespace {

// Runs Act on the file dialog once it is on the screen.
void OnFileDialog(std::function<void(QFileDialog&)> Act) {
  auto* Poll = new QTimer(qApp);
  QObject::connect(Poll, &QTimer::timeout, [Poll, Act] {
    if (auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      Poll->deleteLater();
      Poll->stop();
      Act(*Dialog);
    }
  });
  Poll->start(20);
}

}  // namespace

class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  // A name typed without an extension takes the one of the file type chosen, the default
  // one until then; the dialog starts at the proposed file.
  void aSavedNameTakesTheChosenTypesExtension() {
    QTemporaryDir Dir;
    DialogPrompts Prompts;
    const QString Filter = QStringLiteral("Bitmaps (*.bmp);;Portable graphics (*.png *.PNG)");
    for (const int Down : {0, 1}) {
      QString Proposed;
      OnFileDialog([&](QFileDialog& D) {
        Proposed = D.selectedFiles().value(0);
        auto* Types = D.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(Types);
        for (int I = 0; I < Down; ++I) QTest::keyClick(Types, Qt::Key_Down);
        auto* Name = D.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(Name);
        Name->setText(QStringLiteral("surface"));
        QTest::keyClick(Name, Qt::Key_Return);
      });
      const QString Chosen =
          Prompts.ChooseFile(TFileChoice::Save, QStringLiteral("Save as"), Filter,
                             QStringLiteral("bmp"), Dir.filePath(QStringLiteral("Graph1")));
      QCOMPARE(QFileInfo(Proposed).absolutePath(), Dir.path());
      QCOMPARE(QFileInfo(Proposed).completeBaseName(), QStringLiteral("Graph1"));
      QCOMPARE(Chosen,
               Dir.filePath(Down ? QStringLiteral("surface.png") : QStringLiteral("surface.bmp")));
    }
  }
};

QTEST_MAIN(PromptsTest)
#include "PromptsTest.moc"
