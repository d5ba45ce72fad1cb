#pragma once
// How a sheet's file sets its pages up for printing: orientation, paper, scaling or fitting
// to pages, margins, and the header and footer texts with their "&" codes.

#include <string>

namespace numora::sheet {

struct PageSettings {
  bool Landscape = false;
  int PaperSize = 1;  // the file's code: 1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5, ...
  int ScalePercent = 100;
  // Scaled to fit FitWide pages across and FitTall down (0: as many as it takes).
  bool FitToPages = false;
  int FitWide = 1;
  int FitTall = 1;
  // Inches from the paper's edges: the cells' margins, and where header and footer stand.
  double LeftMargin = 0.75, RightMargin = 0.75, TopMargin = 1.0, BottomMargin = 1.0;
  double HeaderMargin = 0.5, FooterMargin = 0.5;
  // Excel's texts: &L, &C and &R begin the three parts, &P the page, &N the pages, &D the
  // date, &T the time, &A the sheet, &F the file, && an ampersand.
  std::string Header, Footer;
  bool operator==(const PageSettings&) const = default;
};

}  // namespace numora::sheet
