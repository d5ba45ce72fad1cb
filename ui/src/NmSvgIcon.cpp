#include "numora/ui/NmSvgIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace numora {

namespace {

class SvgIconEngine final : public QIconEngine {
 public:
  explicit SvgIconEngine(QString File) : File_(std::move(File)) {}

  void paint(QPainter* P, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    const qreal Ratio = P->device() ? P->device()->devicePixelRatioF() : 1.0;
    QPixmap Picture = pixmap(Rect.size() * Ratio, Mode, State);
    Picture.setDevicePixelRatio(Ratio);
    P->drawPixmap(Rect, Picture);
  }

  // SIZE is in device pixels; other modes than Normal look as the style makes them.
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State) override {
    const QString Key = QStringLiteral("numora-svg:%1:%2x%3:%4")
                            .arg(File_)
                            .arg(Size.width())
                            .arg(Size.height())
                            .arg(int(Mode));
    QPixmap Picture;
    if (QPixmapCache::find(Key, &Picture)) return Picture;
    QImage Image(Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    if (!Renderer_) Renderer_ = std::make_unique<QSvgRenderer>(File_);
    if (Renderer_->isValid() && !Size.isEmpty()) {
      // Kept in proportion and centred, as Qt's SVG icons are.
      QSizeF Drawn = QSizeF(Renderer_->defaultSize()).scaled(QSizeF(Size), Qt::KeepAspectRatio);
      QPainter P(&Image);
      Renderer_->render(&P, QRectF(QPointF((Size.width() - Drawn.width()) / 2,
                                           (Size.height() - Drawn.height()) / 2),
                                   Drawn));
    }
    Picture = QPixmap::fromImage(std::move(Image));
    if (Mode != QIcon::Normal && QApplication::style()) {
      QStyleOption Option;
      Option.palette = QApplication::palette();
      QPixmap Styled = QApplication::style()->generatedIconPixmap(Mode, Picture, &Option);
      if (!Styled.isNull()) Picture = Styled;
    }
    QPixmapCache::insert(Key, Picture);
    return Picture;
  }

  QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override { return Size; }
  QIconEngine* clone() const override { return new SvgIconEngine(File_); }
  QString key() const override { return QStringLiteral("NmSvgIcon"); }
  bool isNull() override { return File_.isEmpty(); }

 private:
  QString File_;
  std::unique_ptr<QSvgRenderer> Renderer_;  // read when first drawn
};

}  // namespace

QIcon NmSvgIcon(const QString& File) {
  return QIcon(new SvgIconEngine(File));
}

}  // namespace numora
