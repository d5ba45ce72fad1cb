#include "numora/engine/NmLocale.h"

#include <utility>

namespace numora {

namespace {
TNmLocaleHook& Hook() {
  static TNmLocaleHook hook;
  return hook;
}
}  // namespace

void SetLocaleHook(TNmLocaleHook hook) {
  Hook() = std::move(hook);
}

TNmSeparators CurrentSeparators() {
  const TNmLocaleHook& hook = Hook();
  return hook ? hook() : TNmSeparators{};
}

std::string DecimalSeparator() {
  return CurrentSeparators().Decimal;
}
std::string ThousandSeparator() {
  return CurrentSeparators().Thousands;
}
std::string CurrencySymbol() {
  return CurrentSeparators().Currency;
}

}  // namespace numora
