#pragma once
// The comments dialog: lines of text, times and dates collected in a list and handed to
// the paper trail as one comment block on "Accept".

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QToolButton;
class QPushButton;

namespace numora {

class TNmPaperList;

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* Parent = nullptr);

  // The collected comments, in order.
  QStringList Comments() const;
  void AddComment(const QString& Text);
  void AddTextEntry();

  // "hh:mm AM/PM", "dddd, mmmm d, yyyy" and both, as the buttons add them.
  static QString TimeText(const QTime& Time);
  static QString DateText(const QDate& Date);

  QLineEdit* Edit1;
  TNmPaperList* LBX;
  QToolButton *LMDSpeedButton4, *LMDSpeedButton1, *LMDSpeedButton2, *LMDSpeedButton7,
      *LMDSpeedButton3;
  QPushButton *LMDSpeedButton6, *LMDSpeedButton5;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

}  // namespace numora
