#include "numora/loan/NmFinancials.h"

#include <cmath>
#include <cstdint>

namespace numora {

namespace {

// 2^63 is exact in extended; every rounded value below it fits int64.
constexpr extended Int64Limit = 9223372036854775808.0L;

// Rounds half to even (the default rounding mode) and refuses what int64 cannot hold,
// NaN included.
TNmLongCurrency RoundToLongCurr(extended X) {
  const extended R = std::nearbyint(X);
  if (!(R >= -Int64Limit && R < Int64Limit)) throw ECurrencyError(InvalidValueMessage);
  return static_cast<TNmLongCurrency>(R);
}

// The exact result of A + B - C, refused when it does not fit.
TNmLongCurrency CheckedSum(TNmLongCurrency A, TNmLongCurrency B, TNmLongCurrency C = 0) {
  const __int128 Sum = static_cast<__int128>(A) + B - C;
  if (Sum < INT64_MIN || Sum > INT64_MAX) throw ECurrencyError(InvalidValueMessage);
  return static_cast<TNmLongCurrency>(Sum);
}

}  // namespace

TNmLongCurrency FloatToLongCurr(extended X) {
  return RoundToLongCurr(X * LongCurrScale);
}

extended LongCurrToFloat(TNmLongCurrency C) {
  return static_cast<extended>(C) / LongCurrScale;
}

TNmLongCurrency MultiplyLongCurr(extended Factor, TNmLongCurrency C) {
  return RoundToLongCurr(Factor * static_cast<extended>(C));
}

TNmLongCurrency LoanPayment(uint32_t Periods, extended Rate, TNmLongCurrency Principal) {
  if (IsZero(Rate) || Rate < 0) throw EMathError(RateMessage);
  // No periods would divide by 1 - (1 + r)^0 = 0.
  if (Periods == 0) throw EMathError(PeriodsMessage);
  const extended C = Power(1 + Rate, -static_cast<extended>(Periods));
  return RoundToLongCurr(Rate * (static_cast<extended>(Principal) / (1 - C)));
}

TNmAmortization LoanAmortization(uint32_t Periods, extended Rate, TNmLongCurrency Principal) {
  TNmAmortization A;
  A.Payment = LoanPayment(Periods, Rate, Principal);
  if (Periods > MaxSchedulePeriods) throw EMathError(TooManyPeriodsMessage);
  A.Interest.assign(size_t{Periods} + 1, 0);
  A.Balance.assign(size_t{Periods} + 1, 0);
  A.Balance[0] = Principal;
  for (size_t I = 1; I <= Periods; ++I) {
    A.Interest[I] = MultiplyLongCurr(Rate, A.Balance[I - 1]);
    A.Balance[I] = CheckedSum(A.Balance[I - 1], A.Interest[I], A.Payment);
    A.TotalInterest = CheckedSum(A.TotalInterest, A.Interest[I]);
  }
  if (__builtin_mul_overflow(TNmLongCurrency{Periods}, A.Payment, &A.TotalPaid))
    throw ECurrencyError(InvalidValueMessage);
  return A;
}

}  // namespace numora
