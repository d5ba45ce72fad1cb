// Defined names of a workbook: a formula known by a name, in the whole workbook or on one
// sheet. Formulas read names when they are calculated; changing a name calculates the
// workbook again.
#include <algorithm>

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

}  // namespace

void Workbook::DefineName(std::string_view name, std::string_view text, int scope) {
  BookState& book = *state_;
  CheckName(name);
  if (scope >= SheetCount())
    throw SheetError("There is no sheet " + std::to_string(scope) + " for the name " +
                     std::string(name));
  std::string_view body = !text.empty() && text[0] == '=' ? text.substr(1) : text;
  auto tokens = book.Engine->Parse(std::max(scope, 0), 0, 0, body, false);
  scope = std::max(scope, -1);
  auto it = std::find_if(book.Names.begin(), book.Names.end(), [&](const DefinedName& n) {
    return n.Scope == scope && formula::CompareTextNoCase(n.Name, name) == 0;
  });
  if (it != book.Names.end()) {
    it->Tokens = tokens;
  } else {
    book.Names.push_back({std::string(name), scope, tokens});
  }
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

std::vector<NameDefinition> Workbook::Names() const {
  std::vector<NameDefinition> out;
  for (const DefinedName& n : state_->Names)
    out.push_back({n.Name, n.Scope,
                   state_->Engine->Print(std::max(n.Scope, 0), 0, 0, *n.Tokens, false, true)});
  return out;
}

}  // namespace numora::sheet
