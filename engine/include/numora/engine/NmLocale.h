#pragma once
// The decimal and thousands separators and the currency symbol, asked for at each conversion so
// that a change of regional settings takes effect at once. Libraries know no locale of their own:
// the window installs a hook that reads the system's, numora-cli and tests use the default.

#include <functional>
#include <string>

namespace numora {

struct TNmSeparators {
  std::string Decimal = ".";    // one character, possibly several UTF-8 bytes
  std::string Thousands = ",";  // one character, possibly several UTF-8 bytes
  std::string Currency = "";    // the currency symbol ("€", "£", "$"), empty for none
};

using TNmLocaleHook = std::function<TNmSeparators()>;

// Installs the hook (an empty one restores the default "." and ",").
void SetLocaleHook(TNmLocaleHook hook);

// The separators and symbol in force now.
TNmSeparators CurrentSeparators();
std::string DecimalSeparator();
std::string ThousandSeparator();
std::string CurrencySymbol();

}  // namespace numora
