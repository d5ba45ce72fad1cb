#pragma once
// The equation editor: composes the plot formula with buttons (digits, operators, "pi",
// "e" and calls of x or y) and hands it back to the plot window when left with OK.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace numora {

class EquationEditor : public QDialog {
  Q_OBJECT
 public:
  // Accept takes the text when the dialog is left with OK, Enter or the close box, and
  // redraws the plot with it; when it returns false (the text did not compile) the dialog
  // stays open.
  EquationEditor(const QString& Formula, std::function<bool(const QString&)> Accept,
                 QWidget* Parent = nullptr);

  QLineEdit* Expr;
  QCheckBox *XCheck, *YCheck;
  QPushButton *ClearBtn, *OkBtn, *CancelBtn;
  // The buttons that append text, in the order of the table: digits 1 to 9 and 0, the
  // operators, "e", "pi", "(", ")", the decimal point, then the function calls.
  std::vector<QPushButton*> TextButtons;

  bool EditCancelled() const { return FEditCancelled; }

  void done(int Result) override;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  std::function<bool(const QString&)> FAccept;
  bool FEditCancelled = false;
};

}  // namespace numora
