#pragma once
// The comments dialog: lines of text, times and dates collected in a list and handed to
// the paper trail as one comment block on "Accept".

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QToolButton;
class QPushButton;

namespace numora {

class TapeList;

class CommentsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CommentsDialog(QWidget* Parent = nullptr);

  // The collected comments, in order.
  QStringList Comments() const;
  void AddComment(const QString& Text);
  void AddTextEntry();

  // "hh:mm AM/PM", "dddd, mmmm d, yyyy" and both, as the buttons add them.
  static QString TimeText(const QTime& Time);
  static QString DateText(const QDate& Date);

  QLineEdit* CommentEdit;
  TapeList* CommentList;
  QToolButton *AddTimeBtn, *AddDateBtn, *AddDateTimeBtn, *ClearCommentsBtn, *AddTextBtn;
  QPushButton *AcceptBtn, *CancelBtn;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};

}  // namespace numora
