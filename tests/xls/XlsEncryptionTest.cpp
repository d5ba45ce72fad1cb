// Encrypted workbooks: XOR obfuscation, Excel 97's RC4 and CryptoAPI RC4, with a password
// the user gives or Excel's built-in one. The files were made by other programs (POI's test
// data, and xlwt's output encrypted by a script whose files officecrypto-tool decrypts).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

bool Said(const std::vector<std::string>& warnings, const std::string& part) {
  for (const std::string& w : warnings)
    if (w.find(part) != std::string::npos) return true;
  return false;
}

// The text make-encrypted.py writes into D1: "0000 0001 ... 0399 ".
std::string LongText() {
  std::string s;
  char buf[8];
  for (int k = 0; k < 400; ++k) {
    std::snprintf(buf, sizeof buf, "%04d ", k);
    s += buf;
  }
  return s;
}

struct EncryptedCase {
  const char* file;
  const char* password;  // nullptr: Excel's built-in one, the file opens without asking
  const char* wrong;     // a password that must not open it
};

class XlsEncrypted : public ::testing::TestWithParam<EncryptedCase> {};

TEST_P(XlsEncrypted, OpensWithItsPasswordOnly) {
  const EncryptedCase& c = GetParam();
  const std::string path = test::Fixture(c.file);
  Workbook book;
  book.GetSheet(0).GetCell(0, 0).SetText("untouched");
  if (c.password) {
    try {
      LoadWorkbook(path, book);
      FAIL() << "opened without its password";
    } catch (const XlsPasswordNeeded& e) {
      EXPECT_FALSE(e.wrongPassword()) << e.what();
    }
  }
  try {
    LoadWorkbook(path, book, LoadOptions{std::string(c.wrong)});
    FAIL() << "opened with the wrong password " << c.wrong;
  } catch (const XlsPasswordNeeded& e) {
    EXPECT_TRUE(e.wrongPassword());
    EXPECT_STREQ(e.what(), "the password does not open this workbook");
  }
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 0).Value().Text, "untouched");

  std::optional<std::string> password;
  if (c.password) password = c.password;
  const auto warnings = LoadWorkbook(path, book, LoadOptions{password});
  EXPECT_TRUE(Said(warnings, c.password ? "encrypted with a password" : "built-in password"));
  EXPECT_TRUE(Said(warnings, "saved without encryption"));
  if (std::string(c.file) == "poi-xor-abc.xls") {
    ASSERT_EQ(book.SheetCount(), 1);
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(book.GetSheet(0).GetCell(0, r).Value().Number, r + 1) << "row " << r;
    return;
  }
  ASSERT_EQ(book.SheetCount(), 2);
  Sheet& figures = book.GetSheet(0);
  EXPECT_EQ(figures.Name(), "Figures");
  EXPECT_EQ(book.GetSheet(1).Name(), "Notes");
  EXPECT_EQ(figures.GetCell(1, 39).Value().Text, "row 40");
  EXPECT_EQ(figures.GetCell(3, 0).Value().Text, LongText());  // runs over several blocks
  book.Recalculate();
  EXPECT_EQ(figures.GetCell(0, 40).Value().Number, 820);
  EXPECT_EQ(book.GetSheet(1).GetCell(0, 0).Value().Text, "second sheet");
  EXPECT_EQ(book.GetSheet(1).GetCell(0, 1).Value().Number, 1640);
}

INSTANTIATE_TEST_SUITE_P(
    Files, XlsEncrypted,
    ::testing::Values(EncryptedCase{"poi-xor-abc.xls", "abc", "abd"},
                      EncryptedCase{"xlwt-xor-default.xls", nullptr, "velvetsweatshop"},
                      // Passwords in the code page Excel saved them in: Cyrillic Windows's,
                      // and the euro sign at 0x80 in Western Windows's (U+00AC has the low
                      // byte of U+20AC).
                      EncryptedCase{"xlwt-xor-cp1251.xls",
                                    "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",
                                    "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"},
                      EncryptedCase{"xlwt-xor-cp1252.xls",
                                    "Preis\xE2\x82\xAC"
                                    "5",
                                    "Preis\xC2\xAC"
                                    "5"},
                      EncryptedCase{"xlwt-cryptoapi.xls", "Z\xC3\xBCrich-7", "Zurich-7"},
                      EncryptedCase{"xlwt-cryptoapi-default.xls", nullptr, "password"}),
    [](const ::testing::TestParamInfo<EncryptedCase>& info) {
      std::string name;
      for (const char* p = info.param.file; *p && *p != '.'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
}  // namespace numora::xls
