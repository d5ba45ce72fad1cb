#pragma once
// Encrypted workbook streams: XOR obfuscation, the RC4 encryption of Excel 97 and CryptoAPI
// RC4, with a password or Excel's built-in one (used when the user set none), decrypted in
// place before the records are read.

#include <optional>
#include <string>
#include <vector>

#include "numora/xls/XlsOle.h"

namespace numora::xls::detail {

// When STREAM's globals hold a FILEPASS record, decrypts STREAM with PASSWORD (or the
// built-in password when none is given) and answers true; the FILEPASS record is then
// turned into one the reader passes over. Throws XlsPasswordNeeded when the password is
// missing or wrong, XlsError for an encryption that cannot be read.
bool DecryptWorkbookStream(Bytes& stream, const std::optional<std::string>& password);

}  // namespace numora::xls::detail
