// Writing a workbook as an Excel 97 file: the writer puts the globals, then each sheet.

#include "XlsWriterImpl.h"
#include "formula/FunctionTable.h"

namespace numora::xls::writing {

Bytes Writer::write() {
  if (book_.sheets.empty()) throw XlsError("a workbook needs at least one sheet");
  std::vector<std::string> names = sheetNames();
  for (const XlsChartSheet& c : book_.chartSheets) {
    bool clash = false;
    for (const std::string& n : names) clash |= SameName(n, c.name);
    if (clash)
      warn("the chart sheet '" + c.name + "' is left out: a worksheet has its name now");
    else
      charts_.push_back(&c);
  }
  setUpLinks(names);
  // Names kept as the file's records belong to the sheet they were read with, wherever it
  // is now; a sheet's own name goes with its sheet.
  for (const XlsName& n : book_.names) {
    XlsName copy = n;
    if (!n.record.empty() && n.sheet >= 0) {
      copy.sheet = -1;
      for (std::size_t k = 0; k < book_.sheets.size(); ++k)
        if (book_.sheets[k].readIndex == n.sheet) copy.sheet = int(k);
      if (copy.sheet < 0) continue;
    }
    names_.push_back(std::move(copy));
  }
  FormulaEncodeContext ctx;
  ctx.strings = book_.strings.get();
  ctx.sheetRef = [this](int first, int last) {
    const int count = int(book_.sheets.size());
    if (first < 0 || last >= count || first > last) return -1;
    return entry(selfBook_, first, last);
  };
  // A name seen from a sheet is that sheet's own name when it has one, else the
  // workbook's: several names may share a text, one per sheet and one for the workbook.
  ctx.nameRef = [this](const std::string& name) {
    int global = -1;
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (names_[i].name.empty() || !SameName(names_[i].name, name)) continue;
      if (encodingSheet_ >= 0 && names_[i].sheet == encodingSheet_) return int(i + 1);
      if (names_[i].sheet < 0 && global < 0) global = int(i + 1);
    }
    return global;
  };
  ctx.addInRef = [this](const std::string& function, int& ixti, int& index) {
    // Functions newer than the file format carry the _xlfn. prefix later Excel gives them.
    const sheet::formula::FunctionInfo* f = sheet::formula::FindFunction(function);
    std::string stored = f && (f->Flags & sheet::formula::ffLater) ? "_xlfn." + function : function;
    auto it = std::find(addIns_.begin(), addIns_.end(), stored);
    if (it == addIns_.end()) it = addIns_.insert(addIns_.end(), stored);
    index = int(it - addIns_.begin()) + 1;
    if (addInBook_ < 0) {
      addInBook_ = int(supBooks_.size());
      supBooks_.push_back({false, true, {}, {}});
    }
    ixti = entry(addInBook_, 0xFFFE, 0xFFFE);
    return true;
  };
  xfCount_ = book_.xfs.empty() ? 16 : book_.xfs.size();
  std::vector<Bytes> sheets;
  for (std::size_t i = 0; i < book_.sheets.size(); ++i) {
    encodingSheet_ = int(i);
    sheets.push_back(writeSheet(book_.sheets[i], names[i], ctx, int(i) == active()));
  }

  // Names' formulas, before the globals, so that their reference entries are known.
  for (const XlsName& n : names_) {
    encodingSheet_ = n.sheet;
    if (!n.record.empty()) {  // written back as it came
      nameTokens_.emplace_back();
      continue;
    }
    try {
      if (!n.formula) throw XlsError("it has no formula");
      nameTokens_.push_back(
          EncodeFormula(*n.formula, std::max(n.sheet, 0), 0, 0, ctx, false, true));
    } catch (const XlsError& e) {
      warn("the defined name " + n.name + ": " + e.what() + "; it is stored as #REF!");
      EncodedFormula ref;
      ref.tokens = {0x1C, kErrRef};
      nameTokens_.push_back(ref);
    }
  }

  Bytes out;
  std::vector<std::size_t> boundSheetAt;
  writeGlobals(out, names, boundSheetAt);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    std::uint32_t at = std::uint32_t(out.size());
    for (int k = 0; k < 4; ++k) out[boundSheetAt[i] + std::size_t(k)] = std::uint8_t(at >> (8 * k));
    out.insert(out.end(), sheets[i].begin(), sheets[i].end());
  }
  for (std::size_t i = 0; i < charts_.size(); ++i) {
    std::uint32_t at = std::uint32_t(out.size());
    for (int k = 0; k < 4; ++k)
      out[boundSheetAt[sheets.size() + i] + std::size_t(k)] = std::uint8_t(at >> (8 * k));
    out.insert(out.end(), charts_[i]->records.begin(), charts_[i]->records.end());
  }
  // Excel wants the stream in the compound file's big sectors, not its short-stream
  // container: at least 4096 bytes, padded with zeros after the last record.
  if (out.size() < 4096) out.resize(4096, 0);
  return out;
}

}  // namespace numora::xls::writing

namespace numora::xls {

Bytes WriteBook(const XlsBook& book, std::vector<std::string>* warnings) {
  return writing::Writer(book, warnings).write();
}

void WriteBookFile(const std::string& path, const XlsBook& book,
                   std::vector<std::string>* warnings) {
  WriteFileAtomically(path, MakeCompoundFile(WriteBook(book, warnings)));
}

}  // namespace numora::xls
