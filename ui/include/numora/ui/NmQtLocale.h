#pragma once
// The number texts' separators and the currency symbol from the system's regional
// settings, read at each use.
// Installing the hook also puts the C library's number notation back to "C": QApplication
// adopts the system locale, and the libraries read and write numbers with the C library
// (strtod, printf) while taking the user's separators from the hook.

namespace numora {

void InstallQtLocaleHook();

}  // namespace numora
