// Icons drawn from SVG when shown: the picture at the size asked for (in device pixels),
// in proportion, greyed when disabled, and nothing for a file that is not there.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "numora/ui/NmSvgIcon.h"

using namespace numora;

namespace {

// A picture twice as wide as tall: its left half red, its right half blue.
QString WritePicture(const QTemporaryDir& Dir) {
  const QString Path = Dir.filePath(QStringLiteral("band.svg"));
  QFile F(Path);
  if (!F.open(QIODevice::WriteOnly)) return {};
  F.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
          R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/>)"
          R"(<rect x="10" y="0" width="10" height="10" fill="#0000ff"/></svg>)");
  return Path;
}

}  // namespace

class SvgIconTest : public QObject {
  Q_OBJECT

 private slots:
  void DrawsAtTheSizeAskedInProportion() {
    QTemporaryDir Dir;
    const QIcon Icon = NmSvgIcon(WritePicture(Dir));
    QVERIFY(!Icon.isNull());
    const QImage Image = Icon.pixmap(QSize(40, 40)).toImage();
    QCOMPARE(Image.size(), QSize(40, 40));
    // 20 x 10 scaled into 40 x 40 is 40 x 20, centred: rows 10 to 29.
    QCOMPARE(QColor(Image.pixel(5, 20)), QColor(Qt::red));
    QCOMPARE(QColor(Image.pixel(35, 20)), QColor(Qt::blue));
    QCOMPARE(qAlpha(Image.pixel(20, 3)), 0);
    QCOMPARE(qAlpha(Image.pixel(20, 36)), 0);
  }

  void APainterOnAHighDensityDeviceGetsItsPixels() {
    QTemporaryDir Dir;
    const QIcon Icon = NmSvgIcon(WritePicture(Dir));
    QImage Target(QSize(36, 36), QImage::Format_ARGB32_Premultiplied);
    Target.setDevicePixelRatio(2);
    Target.fill(Qt::white);
    QPainter P(&Target);
    Icon.paint(&P, QRect(0, 0, 18, 18));
    P.end();
    // Drawn at 36 x 36 device pixels: the band is rows 9 to 26, sharp at its edge.
    QCOMPARE(QColor(Target.pixel(2, 18)), QColor(Qt::red));
    QCOMPARE(QColor(Target.pixel(33, 18)), QColor(Qt::blue));
    QCOMPARE(QColor(Target.pixel(17, 18)), QColor(Qt::red));
    QCOMPARE(QColor(Target.pixel(18, 18)), QColor(Qt::blue));
  }

  void DisabledIsGreyed() {
    QTemporaryDir Dir;
    const QIcon Icon = NmSvgIcon(WritePicture(Dir));
    const QColor Grey(Icon.pixmap(QSize(20, 10), QIcon::Disabled).toImage().pixel(2, 5));
    QVERIFY(Grey != QColor(Qt::red));
    QVERIFY(qAbs(Grey.red() - Grey.green()) < 40);  // no longer red
  }

  void AMissingFileDrawsNothing() {
    const QImage Image =
        NmSvgIcon(QStringLiteral("/nonexistent/picture.svg")).pixmap(QSize(16, 16)).toImage();
    QCOMPARE(Image.size(), QSize(16, 16));
    for (int Y = 0; Y < 16; ++Y) {
      for (int X = 0; X < 16; ++X) QCOMPARE(qAlpha(Image.pixel(X, Y)), 0);
    }
  }
};

QTEST_MAIN(SvgIconTest)
#include "SvgIconTest.moc"
