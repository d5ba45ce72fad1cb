#pragma once
// Numora's help pages, shipped as HTML in the resources, in a browser window of their own.

#include <QWidget>

class QTextBrowser;

namespace numora {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* Parent = nullptr);
  QTextBrowser* Browser() const { return FBrowser; }
  // Shows the contents page.
  void ShowContents();

 private:
  QTextBrowser* FBrowser;
};

}  // namespace numora
