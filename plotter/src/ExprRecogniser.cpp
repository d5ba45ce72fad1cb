#include "numora/plot/ExprRecogniser.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace numora {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The "C" locale, so that reading a number never depends on the process's own locale.
locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

// The row length of the tables by range; positions are kept in bytes, hence the limit.
size_t TableStride(std::string_view text) {
  if (text.size() > static_cast<size_t>(TExprRecogniser::MaxLength)) {
    throw std::invalid_argument("formula text longer than 255 characters");
  }
  return text.size() + 1;
}

}  // namespace

int ExprPriority(char c) {
  switch (c) {
    case '^':
      return 3;
    case '*':
    case '/':
      return 2;
    case '+':
    case '-':
      return 1;
    default:
      return 0;
  }
}

std::string ExprWithoutSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

bool ReadExprNumber(std::string_view text, std::string_view decimalSeparator, extended* value) {
  // The syntax first, without building anything: most ranges a formula is cut into fail
  // here at once.
  const size_t n = text.size();
  size_t i = 0;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const size_t integerStart = i;
  while (i < n && IsDigit(text[i])) ++i;
  const size_t integerEnd = i;
  size_t fractionStart = i, fractionEnd = i;
  const bool separator =
      !decimalSeparator.empty() && text.substr(i, decimalSeparator.size()) == decimalSeparator;
  if (separator) {
    i += decimalSeparator.size();
    fractionStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    fractionEnd = i;
  }
  if (integerEnd == integerStart && !separator) return false;
  size_t exponentStart = i, exponentEnd = i;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    exponentStart = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digitsStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    exponentEnd = i > digitsStart ? i : exponentStart;  // no digits: no exponent
  }
  if (i != n) return false;

  // The same number in the "C" syntax for strtold; a value beyond the range is no number.
  std::string canonical(text.substr(0, integerStart));
  canonical += integerEnd > integerStart ? text.substr(integerStart, integerEnd - integerStart)
                                         : std::string_view("0");
  canonical += '.';
  canonical += text.substr(fractionStart, fractionEnd - fractionStart);
  if (exponentEnd > exponentStart) {
    canonical += 'e';
    canonical += text.substr(exponentStart, exponentEnd - exponentStart);
  }
  const extended v = strtold_l(canonical.c_str(), nullptr, ClassicLocale());
  if (std::isinf(v)) return false;
  if (value) *value = v;
  return true;
}

TExprRecogniser::TExprRecogniser(std::string_view text, std::string_view variables,
                                 std::string_view parameters, std::string_view decimalSeparator)
    : text_(text),
      variables_(variables),
      parameters_(parameters),
      separator_(decimalSeparator),
      stride_(TableStride(text)),
      memo_(stride_ * stride_),
      balanced_(stride_ * stride_),
      nextRight_(stride_ * stride_),
      rightDone_(stride_, -1) {
  // The characters an expression can end with: its last is a closing parenthesis, the
  // last of a number ("2", "2.", "2e", "2e+") or of "pi", or a variable or parameter.
  for (char c : std::string_view("0123456789)eE+-i")) canEnd_[static_cast<unsigned char>(c)] = true;
  for (char c : variables_) canEnd_[static_cast<unsigned char>(c)] = true;
  for (char c : parameters_) canEnd_[static_cast<unsigned char>(c)] = true;
  if (!separator_.empty()) canEnd_[static_cast<unsigned char>(separator_.back())] = true;
  // A range is balanced when no prefix closes more parentheses than it opened and the
  // counts are equal at its end.
  const int n = static_cast<int>(text_.size());
  for (int s = 0; s < n; ++s) {
    int depth = 0;
    for (int e = s; e < n; ++e) {
      if (text_[e] == '(')
        ++depth;
      else if (text_[e] == ')' && --depth < 0)
        break;
      if (depth == 0) balanced_[static_cast<size_t>(e + 1) * stride_ + s] = 1;
    }
  }
}

bool TExprRecogniser::Balanced(int start, int length) const {
  return length > 0 && balanced_[static_cast<size_t>(start + length) * stride_ + start] != 0;
}

// Whether the part after the operator at P, up to END, may stand right of that operator
// depends on nothing but P and END. For each END the answers are kept as a chain: the
// entry at P is the first accepted position from P on (NoPosition when there is none),
// filled from the right down to the START a range asks for.
void TExprRecogniser::AcceptRightParts(int end, int start) {
  uint8_t* next = &nextRight_[static_cast<size_t>(end) * stride_];
  int& low = rightDone_[end];
  if (low < 0) {
    low = end - 1;
    next[low] = NoPosition;
  }
  while (low > start + 1) {
    const int p = low - 1;
    const int priority = ExprPriority(text_[p]);
    bool accepted = false;
    if (priority != 0 && canEnd_[static_cast<unsigned char>(text_[p - 1])]) {
      const TExprShape right = Recognise(p + 1, end - p - 1);
      accepted = IsOperand(right) ||
                 (right.Kind == TExprKind::ekBinary && ExprPriority(text_[right.Split]) > priority);
    }
    next[p] = accepted ? static_cast<uint8_t>(p) : next[p + 1];
    low = p;
  }
}

TExprShape TExprRecogniser::Recognise(int start, int length) {
  if (length <= 0 || start < 0 || start + length > static_cast<int>(text_.size())) {
    return {TExprKind::ekInvalid, 0, 0};
  }
  TExprShape& memo = Memo(start, start + length);
  if (memo.Kind == TExprKind::ekUnknown) memo = Attempt(start, start + length);
  return memo;
}

bool TExprRecogniser::IsNumber(int start, int end) const {
  std::string_view range(text_.data() + start, static_cast<size_t>(end - start));
  if (range == "pi" || range == "Pi") return true;
  // Cheap rejection first: a number starts with a sign, a digit or the separator.
  const char c = range[0];
  if (!(IsDigit(c) || c == '+' || c == '-' || c == separator_[0])) return false;
  return ReadExprNumber(range, separator_, nullptr);
}

// The operand kinds that may stand on either side of a binary operator and after a
// unary minus: everything but the two operations, which are judged by their priority.
bool TExprRecogniser::IsOperand(TExprShape shape) const {
  switch (shape.Kind) {
    case TExprKind::ekParenthesised:
    case TExprKind::ekNumber:
    case TExprKind::ekPi:
    case TExprKind::ekVariable:
    case TExprKind::ekParameter:
    case TExprKind::ekFunction1:
    case TExprKind::ekFunction2:
      return true;
    default:
      return false;
  }
}

TExprShape TExprRecogniser::Attempt(int start, int end) {
  const int length = end - start;
  const TExprShape invalid{TExprKind::ekInvalid, 0, 0};
  if (!Balanced(start, length)) return invalid;

  if (length >= 2 && text_[start] == '(' && text_[end - 1] == ')' &&
      Recognise(start + 1, length - 2).Kind != TExprKind::ekInvalid) {
    return {TExprKind::ekParenthesised, 0, 0};
  }

  if (IsNumber(start, end)) {
    const std::string_view range(text_.data() + start, static_cast<size_t>(length));
    return {range == "pi" || range == "Pi" ? TExprKind::ekPi : TExprKind::ekNumber, 0, 0};
  }

  if (length == 1) {
    const size_t v = variables_.find(text_[start]);
    if (v != std::string::npos) return {TExprKind::ekVariable, 0, static_cast<uint8_t>(v)};
    const size_t p = parameters_.find(text_[start]);
    if (p != std::string::npos) return {TExprKind::ekParameter, 0, static_cast<uint8_t>(p)};
  }

  // Binary operation: the first operator position whose two parts are accepted. Only the
  // positions whose right part is accepted are visited; in a balanced range their left
  // part is balanced too.
  if (length >= 3) {
    AcceptRightParts(end, start);
    const uint8_t* next = &nextRight_[static_cast<size_t>(end) * stride_];
    for (int p = next[start + 1]; p < end - 1; p = next[p + 1]) {
      const int priority = ExprPriority(text_[p]);
      const TExprShape left = Recognise(start, p - start);
      const bool leftOk =
          IsOperand(left) || (left.Kind == TExprKind::ekUnaryMinus && priority < 3) ||
          (left.Kind == TExprKind::ekBinary && ExprPriority(text_[left.Split]) >= priority);
      if (leftOk) return {TExprKind::ekBinary, static_cast<uint8_t>(p), 0};
    }
  }

  if (text_[start] == '-' && length >= 2) {
    const TExprShape operand = Recognise(start + 1, length - 1);
    if (IsOperand(operand) ||
        (operand.Kind == TExprKind::ekBinary && ExprPriority(text_[operand.Split]) >= 2)) {
      return {TExprKind::ekUnaryMinus, 0, 0};
    }
  }

  const std::string_view range(text_.data() + start, static_cast<size_t>(length));
  if (range.back() != ')') return invalid;

  for (size_t f = 0; f < ExprFunctions1.size(); ++f) {
    const int n = static_cast<int>(ExprFunctions1[f].size());
    if (length < n + 2 || !range.starts_with(ExprFunctions1[f]) || range[n] != '(') continue;
    if (Recognise(start + n + 1, length - n - 2).Kind != TExprKind::ekInvalid) {
      return {TExprKind::ekFunction1, 0, static_cast<uint8_t>(f)};
    }
  }

  for (size_t f = 0; f < ExprFunctions2.size(); ++f) {
    const int n = static_cast<int>(ExprFunctions2[f].size());
    if (length < n + 2 || !range.starts_with(ExprFunctions2[f]) || range[n] != '(') continue;
    const int inner = start + n + 1;
    for (int q = inner; q < end - 1; ++q) {
      if (text_[q] != ',') continue;
      if (Recognise(inner, q - inner).Kind != TExprKind::ekInvalid &&
          Recognise(q + 1, end - 1 - q - 1).Kind != TExprKind::ekInvalid) {
        return {TExprKind::ekFunction2, static_cast<uint8_t>(q), static_cast<uint8_t>(f)};
      }
    }
  }
  return invalid;
}

}  // namespace numora
