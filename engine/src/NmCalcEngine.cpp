// The engine's core: entry, two-operand operators with precedence, brackets, evaluation,
// the error state and the paper-trail buffer.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "NmCalcEngineImpl.h"
#include "numora/engine/NmLocale.h"

namespace numora {

namespace {

const char* const ErrorTrailLine = "- - - - ERROR - - - -";
const char* const SeparatorTrailLine = "- - - - - - - - - - -";
const char* const ErrorDisplay = "Error!";
const char* const FunctionCodes = "ACDGLNQRSTUWacdfgilnqrstuw";

bool IsFunctionCode(char C) {
  return C != '\0' && std::strchr(FunctionCodes, C) != nullptr;
}

bool OneOf(char C, const char* Set) {
  return C != '\0' && std::strchr(Set, C) != nullptr;
}

// After these last keys "+" and "-" sign a new entry instead of acting as operators.
bool InSignContext(char LastKey) {
  return OneOf(LastKey, "(*+-/@^E") || IsFunctionCode(LastKey);
}

// Whether New may go on top of the stacked Top without reducing Top first.
bool HasPrecedence(char New, char Top) {
  if (OneOf(New, "*/") && OneOf(Top, "+-")) return true;
  if (OneOf(New, "%@^") && OneOf(Top, "*+-/")) return true;
  if (Top == '(') return true;
  return IsFunctionCode(New);
}

bool IsBinaryCode(char C) {
  return OneOf(C, "+-*/^@%");
}

const char* const OutOfRangeMessage = "Number out of range";
const char* const TooLargeMessage = "Result too large";
const char* const UndefinedMessage = "Result undefined";

// Whole days since 30 December 1899, the seed of a new engine's generator.
uint64_t DayNumber() {
  using namespace std::chrono;
  const auto days = floor<std::chrono::days>(system_clock::now()).time_since_epoch().count();
  return static_cast<uint64_t>(days + 25569);
}

}  // namespace

TNmCalcEngine::TNmCalcEngine() {
  ValueStack.resize(10);
  OpStack.resize(10);
  OpBase.resize(10);
  SetDisplay("0");
  SeedRandomGenerator(DayNumber());
}

std::shared_ptr<INmCalcEngine> CreateCalcEngine() {
  return std::make_shared<TNmCalcEngine>();
}

// ---- shared helpers ----

void TNmCalcEngine::Fire(const TNmNotifyEvent& Event) {
  if (!Event) return;
  // A copy, so that a handler may replace itself.
  TNmNotifyEvent Handler = Event;
  Handler(*this);
}

std::string TNmCalcEngine::Format(extended X) const {
  return FormatValue(Options, X);
}

void TNmCalcEngine::SetDisplay(std::string S) {
  DisplayText = std::move(S);
  Fire(OnDisplayChange);
}

void TNmCalcEngine::ShowTopOrZero() {
  SetDisplay(ValueTop >= 0 ? Format(ValueStack[ValueTop]) : "0");
}

void TNmCalcEngine::PushValue(extended X) {
  if (static_cast<size_t>(ValueTop + 1) >= ValueStack.size())
    ValueStack.resize(ValueStack.size() + 4);
  ValueStack[++ValueTop] = X;
}

void TNmCalcEngine::PushOperator(char Code) {
  if (static_cast<size_t>(OpTop + 1) >= OpStack.size()) {
    OpStack.resize(OpStack.size() + 4);
    OpBase.resize(OpStack.size());
  }
  OpStack[++OpTop] = Code;
  OpBase[OpTop] = ValueTop;
}

void TNmCalcEngine::ResetFlags() {
  if (!Inverse && !Hyperbolic) return;
  Inverse = false;
  Hyperbolic = false;
  Fire(OnFlagsCleared);
}

void TNmCalcEngine::AddTrailLine(std::string S, bool Entry) {
  LastLineIsEntry = Entry;
  Trail.push_back(std::move(S));
  Fire(OnTrailAdd);
}

// The typed entry's value; a number beyond the extended range is refused, never read as 0.
extended TNmCalcEngine::ReadEntry() const {
  if (IsValueTextOutOfRange(EntryText)) throw std::runtime_error(OutOfRangeMessage);
  return ParseValue(EntryText);
}

void TNmCalcEngine::CommitEntry() {
  if (EntryText.empty()) return;
  const extended X = ReadEntry();
  PushValue(X);
  AddTrailEntry(X);
  EntryText.clear();
}

void TNmCalcEngine::Fail(const std::string& Message) {
  AllClear();
  SetDisplay(ErrorDisplay);
  ErrorMessage = Message;
  AddTrailLine(ErrorTrailLine);
  Fire(OnError);
}

extended TNmCalcEngine::GetCurrentValue() const {
  if (!EntryText.empty()) return ParseValue(EntryText);
  return ValueTop >= 0 ? ValueStack[ValueTop] : 0;
}

// ---- entry ----

void TNmCalcEngine::EnterChar(char Ch) {
  if ((Ch == '+' || Ch == '-') && LastKey != 'E') {
    // A sign meets the sign already in front, so repeated signs never pile up: "- -" and
    // "- +" cancel, "+ -" is "-", "+ +" is "+".
    if (!EntryText.empty() && (EntryText[0] == '+' || EntryText[0] == '-')) {
      const char Old = EntryText[0];
      EntryText.erase(0, 1);
      if (Ch == '+' && Old == '-')
        EntryText.insert(EntryText.begin(), '-');
      else if (Ch == '+' && Old == '+')
        EntryText.insert(EntryText.begin(), '+');
    } else {
      EntryText.insert(EntryText.begin(), Ch);
    }
  } else {
    EntryText.push_back(Ch);
  }
  SetDisplay(EntryText);
  ResetFlags();
  LastKey = Ch;
}

void TNmCalcEngine::EnterDigit(uint8_t Digit) {
  if (EntryText == "0") EntryText.clear();
  EnterChar(std::to_string(Digit)[0]);
  // Leading zeros are swallowed; the display keeps what was typed until the next change.
  // A number beyond the range also reads as 0; it stays as typed, to be refused whole.
  if (EntryText.find(DecimalSeparator()) == std::string::npos && GetCurrentValue() == 0 &&
      !IsValueTextOutOfRange(EntryText))
    EntryText = EntryText[0] == '-' ? "-0" : "0";
}

void TNmCalcEngine::EnterPoint() {
  LastKey = '.';
  const std::string Sep = DecimalSeparator();
  if (EntryText.find(Sep) == std::string::npos) {
    if (EntryText.empty()) EntryText = "0";
    EntryText += Sep;
  }
  ResetFlags();
  SetDisplay(EntryText);
}

void TNmCalcEngine::EnterThousandSeparator() {
  LastKey = ',';
  if (!EntryText.empty()) EntryText += ThousandSeparator();
  ResetFlags();
  SetDisplay(EntryText);
}

void TNmCalcEngine::EnterExponent() {
  if (EntryText.find('E') != std::string::npos) return;
  EntryText += 'E';
  SetDisplay(EntryText);
  ResetFlags();
  LastKey = 'E';
}

void TNmCalcEngine::Backspace() {
  if (!EntryText.empty()) {
    // A separator may be several bytes; it goes as one character, like any other.
    EntryText = LeftText(EntryText, TextLength(EntryText) - 1);
    SetDisplay(EntryText);
  }
  ResetFlags();
}

void TNmCalcEngine::ChangeSign() {
  const size_t P = EntryText.find('E');
  if (!EntryText.empty() && P != std::string::npos) {
    // Wide enough that the most negative exponent negates safely.
    const int64_t Exponent = -static_cast<int64_t>(ParseInteger(EntryText.substr(P + 1)));
    EntryText = EntryText.substr(0, P + 1) + (Exponent == 0 ? "-" : std::to_string(Exponent));
    SetDisplay(EntryText);
  } else if (!EntryText.empty()) {
    if (ParseValue(EntryText) == 0)
      EntryText = "-";
    else if (EntryText[0] == '-')
      EntryText.erase(0, 1);
    else
      EntryText.insert(EntryText.begin(), '-');
    SetDisplay(EntryText);
  } else {
    const extended X = ValueTop >= 0 ? -ValueStack[ValueTop] : 0;
    SetDisplay(Format(X));
    PushValue(X);
    AddTrailLine("+/-");
    LastKey = ' ';
  }
}

void TNmCalcEngine::EnterValue(extended X) {
  Guarded([&] {
    if (!std::isfinite(X)) throw std::runtime_error(OutOfRangeMessage);
    SetDisplay(Format(X));
    EntryText.clear();
    PushValue(X);
    LastKey = ' ';
    AddTrailLine(DisplayText);
  });
}

void TNmCalcEngine::EnterValueText(std::string_view S) {
  Guarded([&] {
    if (IsValueTextOutOfRange(S)) throw std::runtime_error(OutOfRangeMessage);
    const extended X = ParseValue(S);
    SetDisplay(Format(X));
    EntryText.clear();
    PushValue(X);
    LastKey = ' ';
  });
}

// ---- operators and evaluation ----

void TNmCalcEngine::ApplyBinary(char Code) {
  if (ValueTop < 1) return;
  const extended B = ValueStack[ValueTop];
  const extended A = ValueStack[ValueTop - 1];
  extended R = 0;
  switch (Code) {
    case '+':
      R = A + B;
      break;
    case '-':
      R = A - B;
      break;
    case '*':
      R = A * B;
      break;
    case '/':
      if (B == 0) throw std::runtime_error("Division by Zero");
      R = A / B;
      break;
    case '^':
      R = numora::Power(A, B);
      break;
    case '@':
      R = numora::Power(A, 1 / B);
      break;
    case '%':
      R = 0.01L * A * B;
      break;
    default:
      return;
  }
  // Overflow and invalid operations stop the calculation with their reason; an infinity or a
  // NaN never goes on as a number.
  if (std::isnan(R)) throw std::runtime_error(UndefinedMessage);
  if (std::isinf(R)) throw std::runtime_error(TooLargeMessage);
  ValueStack[ValueTop - 1] = R;
  --ValueTop;
}

namespace {

// The trail's name of a stacked operator.
std::string OperatorName(char Code) {
  if (Code == '@') return "x ^ 1/y";
  if (Code == '^') return "x ^ y";
  if (IsBinaryCode(Code)) return std::string(1, Code);
  return FunctionCodeName(Code);
}

}  // namespace

// An operator reduced with nothing typed after it. A percent works as on a desk calculator:
// after "+" or "-" it is that percent of the left operand (200 + 15 % is 200 + 30), otherwise
// the operand over 100 (200 * 15 % is 200 * 0.15, 50 % is 0.5); the value it stands for goes
// to the trail. Any other operator is dropped, and the trail says so.
void TNmCalcEngine::ReduceWithoutOperand(char Code, int32_t Base) {
  if (Code == '%' && Base >= 0 && ValueTop == Base) {
    const extended X = ValueStack[ValueTop];
    extended R = X / 100;
    // "a + b %" is b percent of a; a "+" that never had its left operand leaves b / 100.
    if (ValueTop >= 1 && OpTop >= 0 && OneOf(OpStack[OpTop], "+-") && OpBase[OpTop] == ValueTop - 1)
      R = ValueStack[ValueTop - 1] * X / 100;
    if (!std::isfinite(R)) throw std::runtime_error(TooLargeMessage);
    ValueStack[ValueTop] = R;
    AddTrailValue(R);
    return;
  }
  AddTrailLine(OperatorName(Code) + " dropped: no operand");
  ResetFlags();
}

void TNmCalcEngine::ReduceOnce() {
  if (OpTop < 0) return;
  const int32_t Base = OpBase[OpTop];
  const char Code = OpStack[OpTop--];
  if (Code == '(') return;
  Guarded([&] {
    // Nothing after the operator, or (for a two-operand one) nothing before it.
    if (ValueTop <= Base || (IsBinaryCode(Code) && Base < 0))
      ReduceWithoutOperand(Code, Base);
    else if (IsBinaryCode(Code))
      ApplyBinary(Code);
    else if (IsFunctionCode(Code))
      ApplyFunctionCode(Code);
  });
}

void TNmCalcEngine::BinaryOperator(char Op) {
  if ((Op == '+' || Op == '-') && ((EntryText.empty() && ValueTop < 0) || InSignContext(LastKey))) {
    EnterChar(Op);
    return;
  }
  Guarded([&] {
    CommitEntry();
    while (OpTop >= 0 && !HasPrecedence(Op, OpStack[OpTop])) ReduceOnce();
    PushOperator(Op);
    ShowTopOrZero();
  });
  AddTrailLine(Op == '@' ? "x ^ 1/y" : Op == '^' ? "x ^ y" : std::string(1, Op));
  ResetFlags();
  LastKey = Op;
}

void TNmCalcEngine::Power() {
  BinaryOperator(Inverse ? '@' : '^');
}

void TNmCalcEngine::Percent() {
  BinaryOperator('%');
  // A sign key right after "%" is an operator again.
  ResetFlags();
  LastKey = ' ';
}

void TNmCalcEngine::OpenBracket() {
  // A lone minus before "(" means -1 times the bracket.
  if (EntryText == "-") {
    EnterDigit(1);
    Multiply();
  }
  EntryText.clear();
  PushOperator('(');
  ShowTopOrZero();
  AddTrailLine("(");
  LastKey = '(';
}

void TNmCalcEngine::CloseBracket() {
  Guarded([&] {
    CommitEntry();
    while (OpTop >= 0 && OpStack[OpTop] != '(') ReduceOnce();
    if (OpTop >= 0) --OpTop;
  });
  ShowTopOrZero();
  AddTrailLine(")");
  LastKey = ')';
}

void TNmCalcEngine::Evaluate() {
  Guarded([&] {
    CommitEntry();
    while (OpTop >= 0) ReduceOnce();
    // Values left over by functions applied to a finished value go; the top one stays.
    if (ValueTop > 0) {
      ValueStack[0] = ValueStack[ValueTop];
      ValueTop = 0;
    }
    if (ValueTop >= 0)
      SetDisplay(Format(ValueStack[0]));
    else if (DisplayText.find(ErrorDisplay) == std::string::npos)
      SetDisplay("0");
    ResetFlags();
  });
}

void TNmCalcEngine::Equals() {
  Evaluate();
  AddTrailLine("=");
  AddTrailLine(DisplayText);
  LastKey = '=';
}

void TNmCalcEngine::SetDecimals(uint8_t Value) {
  if (Value == Options.Decimals) return;
  Options.Decimals = Value;
  SetDisplay(Format(GetCurrentValue()));
  Fire(OnDecimalsChange);
}

void TNmCalcEngine::Clear() {
  ResetFlags();
  LastKey = ' ';
  EntryText.clear();
  SetDisplay("0");
}

void TNmCalcEngine::AllClear() {
  ResetFlags();
  ValueTop = -1;
  OpTop = -1;
  EntryText.clear();
  SetDisplay("0");
  ErrorMessage.clear();
  LastKey = ' ';
  ClearTrail();
}

// ---- paper trail ----

void TNmCalcEngine::ClearTrail() {
  Trail.clear();
  LastLineIsEntry = false;
  TrailCursor = -1;
}

std::string TNmCalcEngine::NextTrailLine() {
  const int32_t Next = std::max(TrailCursor, -1) + 1;
  if (Next >= GetTrailCount()) return {};
  TrailCursor = Next;
  return Trail[Next];
}

std::string TNmCalcEngine::GetTrailLine(uint16_t Index) const {
  return Index < Trail.size() ? Trail[Index] : std::string();
}

std::string TNmCalcEngine::GetLastTrailLine() const {
  return Trail.empty() ? std::string() : Trail.back();
}

void TNmCalcEngine::AddTrailSeparator() {
  AddTrailLine(SeparatorTrailLine);
}

}  // namespace numora
