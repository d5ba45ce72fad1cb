#include "CsvOptionsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "numora/sheet/SheetCsv.h"

namespace numora {

CsvOptionsDialog::CsvOptionsDialog(const QString& File, bool Saving, QWidget* Parent)
    : QDialog(Parent) {
  setObjectName(QStringLiteral("CsvOptionsDialog"));
  setWindowTitle(Saving ? QStringLiteral("Save as Text CSV") : QStringLiteral("Open Text CSV"));
  setAccessibleName(windowTitle());
  auto* Intro = new QLabel((Saving ? QStringLiteral("Separate the fields of %1 by:")
                                   : QStringLiteral("The fields of %1 are separated by:"))
                               .arg(QFileInfo(File).fileName()),
                           this);
  FBox = new QComboBox(this);
  FBox->setObjectName(QStringLiteral("SeparatorBox"));
  FBox->setAccessibleName(QStringLiteral("Separator"));
  const char Locale = sheet::LocaleCsvSeparator();
  FBox->addItem(QStringLiteral("The locale's (%1)").arg(QLatin1Char(Locale)), int(Locale));
  FBox->addItem(QStringLiteral("Comma (,)"), int(','));
  FBox->addItem(QStringLiteral("Semicolon (;)"), int(';'));
  FBox->addItem(QStringLiteral("Tab"), int('\t'));
  FBox->addItem(QStringLiteral("Space"), int(' '));
  FBox->addItem(QStringLiteral("Other"), 0);
  FOther = new QLineEdit(this);
  FOther->setObjectName(QStringLiteral("OtherSeparator"));
  FOther->setAccessibleName(QStringLiteral("Other separator"));
  FOther->setMaxLength(1);
  FOther->setEnabled(false);
  if (!Saving) {
    // Opening: the separator the file's first line seems to use.
    QFile In(File);
    if (In.open(QIODevice::ReadOnly)) {
      const QByteArray Head = In.read(64 * 1024);
      const char Guess = sheet::GuessCsvSeparator(std::string_view(Head.constData(), Head.size()));
      if (Guess != Locale) FBox->setCurrentIndex(FBox->findData(int(Guess)));
    }
  }
  auto* Form = new QFormLayout;
  Form->addRow(QStringLiteral("&Separator:"), FBox);
  Form->addRow(QStringLiteral("&Other:"), FOther);

  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FOk = Buttons->button(QDialogButtonBox::Ok);
  FOk->setAccessibleName(QStringLiteral("OK"));
  Buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Intro);
  Layout->addLayout(Form);
  Layout->addWidget(Buttons);

  auto Check = [this] {
    FOther->setEnabled(FBox->currentData().toInt() == 0);
    FOk->setEnabled(Separator().has_value());
  };
  connect(FBox, &QComboBox::currentIndexChanged, this, Check);
  connect(FOther, &QLineEdit::textChanged, this, Check);
}

std::optional<char> CsvOptionsDialog::Separator() const {
  const int Chosen = FBox->currentData().toInt();
  if (Chosen != 0) return static_cast<char>(Chosen);
  const QString Other = FOther->text();
  // A separator is one ASCII character other than a quote or a line break.
  if (Other.size() != 1 || Other[0].unicode() > 0x7E || Other[0] == QLatin1Char('"'))
    return std::nullopt;
  return Other[0].toLatin1();
}

}  // namespace numora
