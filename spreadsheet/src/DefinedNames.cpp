// Defined names of a workbook: a formula known by a name, in the whole workbook or on one
// sheet. Formulas read names when they are calculated; changing a name calculates the
// workbook again.
#include <algorithm>
#include <memory>

#include "SheetInternal.h"
#include "formula/References.h"
#include "formula/UnicodeText.h"

namespace numora::sheet {

namespace {

// A name starts with a letter, "_" or "\", goes on with letters, digits, "_" and ".", and
// reads as no cell reference, R1C1 reference or boolean.
void CheckName(std::string_view name) {
  auto bad = [&] {
    throw SheetError(
        "\"" + std::string(name) +
        "\" cannot be a name: names start with a letter and hold letters, digits, _ and .");
  };
  if (name.empty() || name.size() > 255) bad();
  auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  if (!letter(name[0]) && name[0] != '_' && name[0] != '\\') bad();
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '.' && c != '\\') bad();
  }
  std::string upper = formula::UnicodeUpper(name);
  if (upper == "TRUE" || upper == "FALSE") bad();
  for (bool r1c1 : {false, true}) {
    formula::range_t r;
    if (formula::ReadReference(name, r1c1, formula::abs_address_t(0, 0, 0), r) !=
        formula::RefKind::None)
      throw SheetError("\"" + std::string(name) +
                       "\" cannot be a name: it reads as a cell reference");
  }
}

// A name may stand for a list of areas written without brackets, as Excel shows it
// (=Sheet1!$A$1:$A$3,Sheet1!$C$1): read in brackets, the list is the union of its areas.
formula::FormulaPtr ParseDefinition(BookState& book, int sheet, std::string_view body) {
  try {
    return book.Engine->Parse(sheet, 0, 0, body, false);
  } catch (const SheetError&) {
    if (body.find(',') != std::string_view::npos) {
      try {
        auto listed = std::make_shared<formula::Formula>(
            *book.Engine->Parse(sheet, 0, 0, "(" + std::string(body) + ")", false));
        auto& t = listed->Tokens;
        // Areas (and names of areas) joined by the reference operators only: 1,2 is no list.
        auto reference = [](const formula::Token& k) {
          return k.IsReference() || k.Kind == formula::Op::Name || k.Kind == formula::Op::Union ||
                 k.Kind == formula::Op::Range || k.Kind == formula::Op::Intersect;
        };
        if (t.size() >= 2 && t.back().Kind == formula::Op::Paren &&
            t[t.size() - 2].Kind == formula::Op::Union &&
            std::all_of(t.begin(), t.end() - 1, reference)) {
          t.pop_back();
          return listed;
        }
      } catch (const SheetError&) {
        // not a list of areas either: the first reading's message says why
      }
    }
    throw;
  }
}

}  // namespace

void BookState::PutName(std::string_view name, int scope, formula::FormulaPtr tokens) {
  CheckName(name);
  scope = std::max(scope, -1);
  auto it = std::find_if(Names.begin(), Names.end(), [&](const DefinedName& n) {
    return n.Scope == scope && formula::CompareTextNoCase(n.Name, name) == 0;
  });
  if (it != Names.end()) {
    it->Tokens = std::move(tokens);
  } else {
    Names.push_back({std::string(name), scope, std::move(tokens)});
  }
}

void Workbook::DefineName(std::string_view name, std::string_view text, int scope) {
  BookState& book = *state_;
  CheckName(name);
  if (scope >= SheetCount())
    throw SheetError("There is no sheet " + std::to_string(scope) + " for the name " +
                     std::string(name));
  std::string_view body = !text.empty() && text[0] == '=' ? text.substr(1) : text;
  book.PutName(name, scope, ParseDefinition(book, std::max(scope, 0), body));
  book.Engine->Rebuild();
  book.Notify(chCells, -1, Rect{0, 0, -1, -1});
  book.AfterEdit();
}

void Workbook::DeleteName(std::string_view name, int scope) {
  BookState& book = *state_;
  auto it = std::remove_if(book.Names.begin(), book.Names.end(), [&](const DefinedName& n) {
    return n.Scope == std::max(scope, -1) && formula::CompareTextNoCase(n.Name, name) == 0;
  });
  if (it == book.Names.end()) return;
  book.Names.erase(it, book.Names.end());
  book.Engine->Rebuild();
  book.Notify(chCells, -1, Rect{0, 0, -1, -1});
  book.AfterEdit();
}

void Workbook::SetLinkedName(std::string_view name, const CellValue& value) {
  BookState& book = *state_;
  CheckName(name);
  auto it = std::find_if(
      book.LinkedNames.begin(), book.LinkedNames.end(),
      [&](const LinkedName& n) { return formula::CompareTextNoCase(n.Name, name) == 0; });
  if (it != book.LinkedNames.end()) {
    it->Value = value;
  } else {
    book.LinkedNames.push_back({std::string(name), value});
  }
  book.Engine->Rebuild();
  book.Notify(chCells, -1, Rect{0, 0, -1, -1});
}

void BookState::NamesWithoutSheet(int index) {
  std::erase_if(Names, [&](const DefinedName& n) { return n.Scope == index; });
  for (DefinedName& n : Names) {
    if (n.Scope > index) --n.Scope;
    auto moved = std::make_shared<formula::Formula>(*n.Tokens);
    bool changed = false;
    for (formula::Token& t : moved->Tokens) {
      // Only references that name their sheet: a name's plain A1 is on the formula's sheet.
      if (!t.IsReference() || !(t.Flags & formula::Token::kAbsSheet)) continue;
      if (t.Sheet1 == index && t.Sheet2 == index) {
        t = formula::Token::Indexed(formula::Op::Error, static_cast<uint32_t>(ErrorCode::Ref));
      } else if (t.Sheet2 >= index) {
        // A span of sheets loses the one that went (Sheet1:Sheet3 without Sheet3 ends at
        // Sheet2).
        if (t.Sheet1 > index) --t.Sheet1;
        --t.Sheet2;
      } else {
        continue;
      }
      changed = true;
    }
    if (changed) n.Tokens = std::move(moved);
  }
}

std::vector<NameDefinition> Workbook::Names() const {
  std::vector<NameDefinition> out;
  for (const DefinedName& n : state_->Names)
    out.push_back({n.Name, n.Scope,
                   state_->Engine->Print(std::max(n.Scope, 0), 0, 0, *n.Tokens, false, true)});
  return out;
}

}  // namespace numora::sheet
