#pragma once
// Asks which separator a CSV file's fields have (opening) or get (saving): the locale's,
// a comma, a semicolon, a tab, a space or any other character.

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace numora {

class CsvOptionsDialog : public QDialog {
  Q_OBJECT
 public:
  CsvOptionsDialog(const QString& File, bool Saving, QWidget* Parent);

  // The separator chosen; empty while "Other" has no character.
  std::optional<char> Separator() const;

  QComboBox* SeparatorBox() const { return FBox; }
  QLineEdit* OtherEdit() const { return FOther; }
  QPushButton* OkButton() const { return FOk; }

 private:
  QComboBox* FBox;
  QLineEdit* FOther;
  QPushButton* FOk;
};

}  // namespace numora
