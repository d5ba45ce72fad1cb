// The About box's chime, built apart from the program: Qt Multimedia and the sound libraries
// behind it (some thirty) are loaded when the box is first shown instead of at every start.

#include <QSoundEffect>
#include <QString>
#include <QUrl>

// A sound effect of Source at Volume (0 to 1), owned by Parent; its play() slot sounds it.
extern "C" Q_DECL_EXPORT QObject* NumoraChime(QObject* Parent, const char* Source, float Volume) {
  auto* Sound = new QSoundEffect(Parent);
  Sound->setSource(QUrl(QString::fromUtf8(Source)));
  Sound->setVolume(Volume);
  return Sound;
}
