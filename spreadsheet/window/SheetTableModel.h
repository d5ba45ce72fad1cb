#pragma once
// The active sheet of a workbook as a Qt table: every cell of the Excel 97 grid, read from
// the workbook model when the view asks (nothing is copied), written back as if typed.

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <optional>

#include "numora/sheet/Workbook.h"

namespace numora {

class SheetTableModel : public QAbstractTableModel, public sheet::WorkbookObserver {
  Q_OBJECT
 public:
  explicit SheetTableModel(sheet::Workbook& Book, QObject* Parent = nullptr);
  ~SheetTableModel() override;

  sheet::Workbook& Book() const { return FBook; }
  sheet::Sheet& ActiveSheet() const { return FBook.ActiveSheet(); }

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

  // Text shown in a cell in place of its contents while the edit bar types into it.
  void SetPendingText(int Col, int Row, const QString& Text);
  void ClearPendingText();
  const QString* PendingText(int Col, int Row) const;

  // How a cell's text that cannot be set (a formula the engine refuses) is reported.
  void SetErrorReporter(std::function<void(const QString&)> Reporter) {
    FReportError = std::move(Reporter);
  }

  // Whether an entry its cell's validation refuses is kept (asked as the rule says); without
  // an answer, a refused entry is taken back.
  void SetRefusalAnswer(std::function<bool(const sheet::Validation&)> Answer) {
    FRefusalAnswer = std::move(Answer);
  }

  void WorkbookChanged(const sheet::ChangeNotice& Notice) override;

 signals:
  // Every notice of the workbook, after the model has told its views.
  void BookChanged(unsigned What, int SheetIndex);

 private:
  sheet::Workbook& FBook;
  struct TPending {
    int Col, Row;
    QString Text;
  };
  std::optional<TPending> FPending;
  std::function<void(const QString&)> FReportError;
  std::function<bool(const sheet::Validation&)> FRefusalAnswer;
};

}  // namespace numora
