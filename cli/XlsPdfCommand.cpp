// numora-cli xls pdf: a sheet of a workbook printed to a PDF file through the spreadsheet
// window's page painter, without a window, so that paper can be checked from a terminal.

#include "XlsPdfCommand.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QSaveFile>
#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "CliCommand.h"
#include "SheetPages.h"
#include "SheetPainter.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::cli {
namespace {

int Pdf(const std::string& BookPath, const std::string& PdfPath,
        const std::optional<std::string>& SheetText) {
  int SheetIndex = 0;
  if (SheetText) {
    const std::string& N = *SheetText;
    auto R = std::from_chars(N.data(), N.data() + N.size(), SheetIndex);
    if (R.ec != std::errc() || R.ptr != N.data() + N.size())
      return Fail("numora-cli xls: --sheet needs a number, not '" + N + "'");
  }
  // Fonts and painting need a GUI application, but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int Argc = 1;
  static char Name[] = "numora-cli";
  static char* Argv[] = {Name, nullptr};
  std::unique_ptr<QGuiApplication> App;
  if (!QGuiApplication::instance()) App = std::make_unique<QGuiApplication>(Argc, Argv);
  // Widths as the window shows them: the default font's digits as drawn.
  SheetPainter::MeasureFileWidthsWithScreenFonts();

  sheet::Workbook Book;
  try {
    for (const std::string& W : xls::LoadWorkbook(BookPath, Book))
      std::fprintf(stderr, "numora-cli xls: warning: %s\n", W.c_str());
  } catch (const std::exception& E) {
    return Fail(std::string("numora-cli xls: ") + E.what());
  }
  if (SheetIndex < 0 || SheetIndex >= Book.SheetCount())
    return Fail("numora-cli xls: the workbook has no sheet " + std::to_string(SheetIndex) +
                " (it has " + std::to_string(Book.SheetCount()) + ", counted from 0)");
  sheet::Sheet& S = Book.GetSheet(SheetIndex);

  // The PDF replaces the file only when it is whole.
  QSaveFile File(QString::fromStdString(PdfPath));
  if (!File.open(QIODevice::WriteOnly))
    return Fail("numora-cli xls: cannot write '" + PdfPath +
                "': " + File.errorString().toStdString());
  int Pages = 0;
  {
    QPdfWriter Writer(&File);
    Writer.setTitle(QString::fromStdString(S.Name()));
    Writer.setCreator(QStringLiteral("Numora Pro"));
    const TPrintStyle& Style = PrintStyleNamed(QStringLiteral("Landscape"));
    SetUpPage(Writer, Style, S.PageSetup() ? &*S.PageSetup() : nullptr);
    if (!PrintSheetPages(Writer, S, PrintedArea(S), Style, &Pages,
                         QFileInfo(QString::fromStdString(BookPath)).fileName()))
      return Fail("numora-cli xls: the PDF could not be drawn");
  }
  if (!File.commit())
    return Fail("numora-cli xls: cannot write '" + PdfPath +
                "': " + File.errorString().toStdString());
  std::printf("%d page%s\n", Pages, Pages == 1 ? "" : "s");
  return 0;
}

[[maybe_unused]] const bool Registered = (XlsPdfVerb = &Pdf, true);

}  // namespace
}  // namespace numora::cli
