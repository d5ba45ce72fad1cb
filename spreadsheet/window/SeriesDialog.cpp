#include "SeriesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace numora {

using namespace sheet;

namespace {

// A number typed with the locale's decimal separator or a point.
std::optional<double> ReadNumber(const QString& Text) {
  bool Ok = false;
  double V = QLocale().toDouble(Text.trimmed(), &Ok);
  if (!Ok) V = QLocale::c().toDouble(Text.trimmed(), &Ok);
  return Ok ? std::optional<double>(V) : std::nullopt;
}

}  // namespace

SeriesDialog::SeriesDialog(const Rect& Selection, QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("SeriesDialog"));
  setWindowTitle(QStringLiteral("Fill Series"));
  setAccessibleName(windowTitle());

  auto* Direction = new QGroupBox(QStringLiteral("Series in"), this);
  Direction->setAccessibleName(Direction->title());
  FColumns = new QRadioButton(QStringLiteral("&Columns"), Direction);
  FColumns->setObjectName(QStringLiteral("SeriesColumns"));
  FColumns->setAccessibleName(QStringLiteral("Columns"));
  FRows = new QRadioButton(QStringLiteral("&Rows"), Direction);
  FRows->setObjectName(QStringLiteral("SeriesRows"));
  FRows->setAccessibleName(QStringLiteral("Rows"));
  auto* DirLayout = new QHBoxLayout(Direction);
  DirLayout->addWidget(FColumns);
  DirLayout->addWidget(FRows);
  (Selection.Height() >= Selection.Width() ? FColumns : FRows)->setChecked(true);

  FType = new QComboBox(this);
  FType->setObjectName(QStringLiteral("SeriesType"));
  FType->setAccessibleName(QStringLiteral("Type"));
  FType->addItem(QStringLiteral("Linear"), int(SeriesType::Linear));
  FType->addItem(QStringLiteral("Growth"), int(SeriesType::Growth));
  FType->addItem(QStringLiteral("Date"), int(SeriesType::Date));
  FUnit = new QComboBox(this);
  FUnit->setObjectName(QStringLiteral("SeriesUnit"));
  FUnit->setAccessibleName(QStringLiteral("Date unit"));
  FUnit->addItem(QStringLiteral("Day"), int(DateUnit::Day));
  FUnit->addItem(QStringLiteral("Weekday"), int(DateUnit::Weekday));
  FUnit->addItem(QStringLiteral("Month"), int(DateUnit::Month));
  FUnit->addItem(QStringLiteral("Year"), int(DateUnit::Year));
  FUnit->setEnabled(false);
  FStep = new QLineEdit(QStringLiteral("1"), this);
  FStep->setObjectName(QStringLiteral("SeriesStep"));
  FStep->setAccessibleName(QStringLiteral("Step value"));
  FStop = new QLineEdit(this);
  FStop->setObjectName(QStringLiteral("SeriesStop"));
  FStop->setAccessibleName(QStringLiteral("Stop value"));
  FStop->setPlaceholderText(QStringLiteral("none"));

  auto* Form = new QFormLayout;
  Form->addRow(QStringLiteral("&Type:"), FType);
  Form->addRow(QStringLiteral("Date &unit:"), FUnit);
  Form->addRow(QStringLiteral("&Step value:"), FStep);
  Form->addRow(QStringLiteral("St&op value:"), FStop);

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOk = Buttons->button(QDialogButtonBox::Ok);
  FOk->setAccessibleName(QStringLiteral("OK"));
  Buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Direction);
  Layout->addLayout(Form);
  Layout->addWidget(Buttons);

  connect(FType, &QComboBox::currentIndexChanged, this,
          [this] { FUnit->setEnabled(FType->currentData().toInt() == int(SeriesType::Date)); });
  auto Check = [this] { FOk->setEnabled(Options().has_value()); };
  connect(FStep, &QLineEdit::textChanged, this, Check);
  connect(FStop, &QLineEdit::textChanged, this, Check);
}

std::optional<SeriesOptions> SeriesDialog::Options() const {
  SeriesOptions O;
  O.Columns = FColumns->isChecked();
  O.Type = static_cast<SeriesType>(FType->currentData().toInt());
  O.Unit = static_cast<DateUnit>(FUnit->currentData().toInt());
  const auto Step = ReadNumber(FStep->text());
  if (!Step) return std::nullopt;
  O.Step = *Step;
  if (!FStop->text().trimmed().isEmpty()) {
    O.Stop = ReadNumber(FStop->text());
    if (!O.Stop) return std::nullopt;
  }
  return O;
}

}  // namespace numora
