#pragma once
// The About box: the title, the maker's web and mail links, "Cool!", and a short chime.

#include <QDialog>

namespace numora {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* Parent = nullptr);

  // Where the two links lead.
  static const char* const WebAddress;
  static const char* const MailAddress;

 protected:
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  QObject* FSound = nullptr;  // the chime, once made; none without its module
};

}  // namespace numora
