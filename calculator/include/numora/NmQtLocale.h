#pragma once
// The number texts' separators from the system's regional settings, read at each use.

namespace numora {

void InstallQtLocaleHook();

}  // namespace numora
