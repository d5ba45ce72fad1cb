// Logic (IF, IFS, SWITCH, AND, OR, XOR, NOT, IFERROR, IFNA) and information about values and cells
// (IS*, TYPE, ERROR.TYPE, N, NA, CELL, INFO).
#include <cmath>

#include "SheetInternal.h"
#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

namespace {

enum class Logic { And, Or, Xor };

// AND, OR and XOR: booleans and numbers count; texts and blanks in references are skipped, a
// text argument is TRUE or FALSE or else #VALUE!; nothing to count is #VALUE!.
Val Logical(Evaluator& ev, const Args& a, Logic op) {
  bool isAnd = op == Logic::And;
  bool acc = isAnd, any = false;
  auto fold = [&](bool b) {
    acc = op == Logic::And ? acc && b : op == Logic::Or ? acc || b : acc != b;
  };
  // The first error met ends the walk's work and is the answer.
  Expected<void> ok;
  Expected<void> walked = ev.EachValue(a, [&](const Val& v, bool fromRef) {
    if (!ok) return;
    if (v.T == Val::Err) {
      ok = Fail(v.E);
    } else if (v.T == Val::Num || v.T == Val::Bool) {
      fold(v.N != 0);
      any = true;
    } else if (!fromRef && v.T == Val::Str) {
      // A text argument: TRUE or FALSE, or a number ("1"), else #VALUE!.
      std::string u = UnicodeUpper(v.S);
      if (u == "TRUE" || u == "FALSE") {
        fold(u == "TRUE");
      } else if (Expected<double> n = ev.Num(v)) {
        fold(*n != 0);
      } else {
        ok = Fail(n.error());
      }
      any = true;
    } else if (!fromRef && v.T == Val::Omitted) {
      fold(false);  // a left-out argument is FALSE
      any = true;
    }
  });
  NM_CHECK(ok);
  NM_CHECK(walked);
  if (!any) return Fail(ErrorCode::Value);
  return Val::Boolean(acc);
}

Val Blank0(const Val& v) {
  return v.IsBlank() ? Val::Number(0) : v;
}

}  // namespace

Val FnIf(Evaluator& ev, const Args& a) {
  NM_TRY(bool b, ev.Bool(a[0]));
  if (b) return Blank0(a[1]);
  if (a.size() == 3) return Blank0(a[2]);
  return Val::Boolean(false);
}
Val FnIferror(Evaluator& ev, const Args& a) {
  Val v = ev.Scalar(a[0]);
  if (v.T == Val::Err) return Blank0(a[1]);
  return a[0].T == Val::Ref ? a[0] : Blank0(v);
}
Val FnAnd(Evaluator& ev, const Args& a) {
  return Logical(ev, a, Logic::And);
}
Val FnOr(Evaluator& ev, const Args& a) {
  return Logical(ev, a, Logic::Or);
}
Val FnXor(Evaluator& ev, const Args& a) {
  return Logical(ev, a, Logic::Xor);
}
Val FnIfna(Evaluator& ev, const Args& a) {
  Val v = ev.Scalar(a[0]);
  if (v.T == Val::Err && v.E == ErrorCode::NA) return Blank0(a[1]);
  return a[0].T == Val::Ref ? a[0] : Blank0(v);
}
// IFS(test1, value1, test2, value2, ...): the value of the first true test; #N/A when none.
Val FnIfs(Evaluator& ev, const Args& a) {
  if (a.size() % 2 != 0) return Fail(ErrorCode::NA);
  for (size_t i = 0; i + 1 < a.size(); i += 2) {
    NM_TRY(bool test, ev.Bool(a[i]));
    if (test) return Blank0(a[i + 1]);
  }
  return Val::Error(ErrorCode::NA);
}
// SWITCH(value, match1, result1, ..., [default]): the result of the first match, equal as
// the = operator finds it and of the same kind.
Val FnSwitch(Evaluator& ev, const Args& a) {
  Val v = ev.Scalar(a[0]);
  if (v.T == Val::Err) return v;
  size_t i = 1;
  for (; i + 1 < a.size(); i += 2) {
    Val m = ev.Scalar(a[i]);
    if (m.T == Val::Err) return m;
    bool sameKind =
        (v.T == Val::Str) == (m.T == Val::Str) && (v.T == Val::Bool) == (m.T == Val::Bool);
    if (sameKind &&
        Evaluator::Compare(v.IsBlank() ? Val::Number(0) : v, m.IsBlank() ? Val::Number(0) : m) == 0)
      return Blank0(a[i + 1]);
  }
  if (i < a.size()) return Blank0(a[i]);
  return Val::Error(ErrorCode::NA);
}
Val FnNot(Evaluator& ev, const Args& a) {
  NM_TRY(bool b, ev.Bool(a[0]));
  return Val::Boolean(!b);
}
Val FnTrue(Evaluator&, const Args&) {
  return Val::Boolean(true);
}
Val FnFalse(Evaluator&, const Args&) {
  return Val::Boolean(false);
}
Val FnNa(Evaluator&, const Args&) {
  return Val::Error(ErrorCode::NA);
}
Val FnIsblank(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].IsBlank());
}
Val FnIsnumber(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T == Val::Num);
}
Val FnIstext(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T == Val::Str);
}
Val FnIsnontext(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T != Val::Str);
}
Val FnIslogical(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T == Val::Bool);
}
Val FnIserror(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T == Val::Err);
}
Val FnIserr(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T == Val::Err && a[0].E != ErrorCode::NA);
}
Val FnIsna(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T == Val::Err && a[0].E == ErrorCode::NA);
}
Val FnIsref(Evaluator&, const Args& a) {
  return Val::Boolean(a[0].T == Val::Ref);
}
Val FnN(Evaluator& ev, const Args& a) {
  Val v = ev.Scalar(a[0]);
  switch (v.T) {
    case Val::Num:
    case Val::Bool:
      return Val::Number(v.N);
    case Val::Err:
      return v;
    default:
      return Val::Number(0);
  }
}
Val FnType(Evaluator& ev, const Args& a) {
  const Val& in = a[0];
  if (in.T == Val::Array ||
      (in.T == Val::Ref && (in.AreaCount() > 1 || Rows(in.R) > 1 || Cols(in.R) > 1)))
    return Val::Number(64);
  Val v = ev.Scalar(in);
  switch (v.T) {
    case Val::Str:
      return Val::Number(2);
    case Val::Bool:
      return Val::Number(4);
    case Val::Err:
      return Val::Number(16);
    default:
      return Val::Number(1);
  }
}
Val FnErrorType(Evaluator&, const Args& a) {
  if (a[0].T != Val::Err) return Val::Error(ErrorCode::NA);
  switch (a[0].E) {
    case ErrorCode::Null:
      return Val::Number(1);
    case ErrorCode::Div0:
      return Val::Number(2);
    case ErrorCode::Value:
      return Val::Number(3);
    case ErrorCode::Ref:
      return Val::Number(4);
    case ErrorCode::Name:
      return Val::Number(5);
    case ErrorCode::Num:
      return Val::Number(6);
    case ErrorCode::NA:
      return Val::Number(7);
  }
  return Val::Error(ErrorCode::NA);
}

// CELL(info, ref): the facts about a cell a workbook model knows; the file name is empty
// because a model does not know where it is saved.
Val FnCell(Evaluator& ev, const Args& a) {
  NM_TRY(std::string name, ev.Str(a[0]));
  std::string info = UnicodeLower(name);
  abs_address_t at = ev.Pos();
  if (Evaluator::Given(a, 1)) {
    if (a[1].T != Val::Ref) return Fail(ErrorCode::Value);
    at = a[1].R.first;
  }
  const BookState& book = ev.Book();
  if (info == "address") {
    return Val::Text("$" + ColumnName(at.column) + "$" + std::to_string(at.row + 1));
  }
  if (info == "col") return Val::Number(at.column + 1);
  if (info == "row") return Val::Number(at.row + 1);
  if (info == "contents") {
    Val v = ev.CellAt(at.sheet, at.column, at.row);
    return v.IsBlank() ? Val::Number(0) : v;
  }
  if (info == "type") {
    Val v = ev.CellAt(at.sheet, at.column, at.row);
    return Val::Text(v.IsBlank() ? "b" : v.T == Val::Str ? "l" : "v");
  }
  if (info == "filename") return Val::Text("");
  if (info == "width") {
    int px = book.Sheets[static_cast<size_t>(at.sheet)]->ColumnWidth(at.column);
    return Val::Number(std::round(px / 7.0));
  }
  if (info == "protect") return Val::Number(1);
  if (info == "prefix") {
    Val v = ev.CellAt(at.sheet, at.column, at.row);
    return Val::Text(v.T == Val::Str ? "'" : "");
  }
  if (info == "format" || info == "color" || info == "parentheses") {
    const SheetData& d = book.Data(at.sheet);
    const CellRec* rec = d.Find(at.column, at.row);
    uint16_t style = rec ? rec->Style : d.BaseStyle(at.column, at.row);
    const std::string& code = book.Formats.Code(book.Styles[style].Format);
    if (info == "color") return Val::Number(code.find("[Red]") != std::string::npos ? 1 : 0);
    if (info == "parentheses") return Val::Number(code.find('(') != std::string::npos ? 1 : 0);
    if (code == "General") return Val::Text("G");
    if (code == "0") return Val::Text("F0");
    if (code == "0.00") return Val::Text("F2");
    if (code == "#,##0") return Val::Text(",0");
    if (code == "#,##0.00") return Val::Text(",2");
    if (code == "0%") return Val::Text("P0");
    if (code == "0.00%") return Val::Text("P2");
    if (code == "0.00E+00") return Val::Text("S2");
    if (IsDateTimeFormat(code)) return Val::Text("D1");
    return Val::Text("G");
  }
  return Fail(ErrorCode::Value);
}

// INFO(type): what a workbook model can tell about its surroundings.
Val FnInfo(Evaluator& ev, const Args& a) {
  NM_TRY(std::string name, ev.Str(a[0]));
  std::string type = UnicodeLower(name);
  if (type == "numfile") return Val::Number(static_cast<double>(ev.Book().Sheets.size()));
  if (type == "recalc") return Val::Text(ev.Book().AutoRecalc ? "Automatic" : "Manual");
  if (type == "release") return Val::Text("8.0");
  if (type == "system") return Val::Text("pcdos");
  if (type == "osversion") return Val::Text("Linux");
  if (type == "directory") return Val::Text("");
  if (type == "origin") return Val::Text("$A:$A$1");
  return Fail(ErrorCode::Value);
}

}  // namespace numora::sheet::formula
