// libFuzzer target over key sequences: each input byte presses one of the engine's keys,
// some with an argument from the following bytes (a typed text, a stored value, a number of
// decimals or places). Whatever the sequence, the engine must not fault, and its display
// and memory texts stay within the display length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmNumText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  auto Engine = CreateCalcEngine();
  INmCalcEngine& E = *Engine;
  size_t I = 0;
  auto Byte = [&]() -> uint8_t { return I < Size ? Data[I++] : 0; };
  auto Value = [&]() {
    extended X = 0;
    if (Size - I >= 10) {
      std::memcpy(&X, Data + I, 10);
      I += 10;
    }
    return X;
  };
  while (I < Size) {
    const uint8_t Key = Byte() % 64;
    if (Key < 10) E.EnterDigit(Key);
    switch (Key) {
      case 10:
        E.EnterPoint();
        break;
      case 11:
        E.EnterThousandSeparator();
        break;
      case 12: {
        const size_t Length = std::min<size_t>(Byte(), Size - I);
        E.EnterValueText(std::string_view(reinterpret_cast<const char*>(Data + I), Length));
        I += Length;
        break;
      }
      case 13:
        E.EnterValue(Value());
        break;
      case 14:
        E.Backspace();
        break;
      case 15:
        E.EnterPi();
        break;
      case 16:
        E.EnterE();
        break;
      case 17:
        E.OpenBracket();
        break;
      case 18:
        E.CloseBracket();
        break;
      case 19:
        E.Equals();
        break;
      case 20:
        E.Add();
        break;
      case 21:
        E.Subtract();
        break;
      case 22:
        E.Multiply();
        break;
      case 23:
        E.Divide();
        break;
      case 24:
        E.Square();
        break;
      case 25:
        E.Reciprocal();
        break;
      case 26:
        E.SquareRoot();
        break;
      case 27:
        E.Power();
        break;
      case 28:
        E.ChangeSign();
        break;
      case 29:
        E.Log();
        break;
      case 30:
        E.Ln();
        break;
      case 31:
        E.Sin();
        break;
      case 32:
        E.Cos();
        break;
      case 33:
        E.Tan();
        break;
      case 34:
        E.ToggleInverse();
        break;
      case 35:
        E.Percent();
        break;
      case 36:
        E.ToggleHyperbolic();
        break;
      case 37:
        E.Log2();
        break;
      case 38:
        E.EnterExponent();
        break;
      case 39:
        E.AbsValue();
        break;
      case 40:
        E.Floor();
        break;
      case 41:
        E.Ceiling();
        break;
      case 42:
        E.Sign();
        break;
      case 43:
        E.Round(static_cast<int8_t>(Byte()));
        break;
      case 44:
        E.Gamma();
        break;
      case 45:
        E.LnGamma();
        break;
      case 46:
        E.AllClear();
        break;
      case 47:
        E.Clear();
        break;
      case 48:
        E.MemoryClear();
        break;
      case 49:
        E.MemoryAdd();
        break;
      case 50:
        E.MemorySubtract();
        break;
      case 51:
        E.MemoryRecall();
        break;
      case 52:
        E.SetMemory(Value());
        break;
      case 53:
        E.ToggleAngleMode();
        break;
      case 54:
        E.SetAngleMode(Byte() % 3);
        break;
      case 55:
        E.SetDecimals(Byte());
        break;
      case 56:
        E.SetUseLakhFormatting(Byte() & 1);
        break;
      case 57:
        E.SetUseThousandsSep(Byte() & 1);
        break;
      case 58:
        E.SetStripTrailingZeros(Byte() & 1);
        break;
      case 59:
        E.SetUsePrefix(Byte() & 1);
        break;
      case 60:
        E.SetScientificDisplay(Byte() & 1);
        break;
      case 61:
        E.SetAutoScientific(Byte() & 1);
        break;
      case 62:
        E.SetUseGradians(Byte() & 1);
        break;
      default:
        E.EnterEulerGamma();
        break;
    }
    if (TextLength(E.GetDisplay()) > E.GetMaxDisplayLength()) std::abort();
    if (TextLength(E.GetMemoryText()) > E.GetMaxDisplayLength()) std::abort();
  }
  for (int32_t N = 0; N < E.GetTrailCount(); ++N) (void)E.GetTrailLine(static_cast<uint16_t>(N));
  return 0;
}
