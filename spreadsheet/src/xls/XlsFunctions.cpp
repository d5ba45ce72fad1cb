// The codec's view of the one function table: Excel's built-in functions by number, with
// their argument counts and operand classes.
#include <algorithm>
#include <vector>

#include "XlsFormula.h"
#include "formula/FunctionTable.h"

namespace numora::xls {

namespace {

const std::vector<XlsFunction>& BuiltIns() {
  static const std::vector<XlsFunction> table = [] {
    std::vector<XlsFunction> out;
    for (const auto& f : sheet::formula::AllFunctions()) {
      if (f.Number >= 0) out.push_back({f.Number, f.Name, f.MinArgs, f.MaxArgs, f.Classes});
    }
    std::sort(out.begin(), out.end(),
              [](const XlsFunction& a, const XlsFunction& b) { return a.number < b.number; });
    return out;
  }();
  return table;
}

}  // namespace

const XlsFunction* FindFunction(int number) {
  const auto& t = BuiltIns();
  auto it = std::lower_bound(t.begin(), t.end(), number,
                             [](const XlsFunction& f, int n) { return f.number < n; });
  return it != t.end() && it->number == number ? &*it : nullptr;
}

const XlsFunction* FindFunction(std::string_view name) {
  const sheet::formula::FunctionInfo* f = sheet::formula::FindFunction(name);
  return f && f->Number >= 0 ? FindFunction(f->Number) : nullptr;
}

}  // namespace numora::xls
