#include "numora/ui/NmQtLocale.h"

#include <QLocale>
#include <clocale>
#include <string>

#include "numora/engine/NmLocale.h"

namespace numora {

namespace {

std::string FirstCharacter(const QString& S) {
  const QByteArray Utf8 = S.left(1).toUtf8();
  return std::string(Utf8.constData(), size_t(Utf8.size()));
}

}  // namespace

void InstallQtLocaleHook() {
  std::setlocale(LC_NUMERIC, "C");
  SetLocaleHook([] {
    const QLocale Locale = QLocale::system();
    TNmSeparators S;
    const QString Decimal = Locale.decimalPoint();
    const QString Group = Locale.groupSeparator();
    if (!Decimal.isEmpty()) S.Decimal = FirstCharacter(Decimal);
    // A locale without grouping keeps a separator distinct from the decimal one.
    if (!Group.isEmpty() && Group != Decimal)
      S.Thousands = FirstCharacter(Group);
    else
      S.Thousands.assign(1, S.Decimal == "," ? '.' : ',');
    S.Currency = Locale.currencySymbol().toStdString();
    return S;
  });
}

}  // namespace numora
