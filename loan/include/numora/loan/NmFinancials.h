#pragma once
// Exact fixed-point money and the level payment and schedule of an amortised loan.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "numora/engine/NmMath.h"

namespace numora {

// A signed count of millionths of a currency unit: 1.5 units is 1500000.
using TNmLongCurrency = int64_t;
using TNmLongCurrVector = std::vector<TNmLongCurrency>;

inline constexpr TNmLongCurrency LongCurrScale = 1000000;

// Raised when an amount does not fit TNmLongCurrency.
class ECurrencyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* InvalidValueMessage = "Invalid Value";
inline constexpr const char* RateMessage = "Rate cannot be <= 0";
inline constexpr const char* PeriodsMessage = "Periods must be at least 1";
inline constexpr const char* TooManyPeriodsMessage = "Periods must be at most 1000000";
// The schedule holds two entries per period; beyond this it would exhaust memory.
inline constexpr uint32_t MaxSchedulePeriods = 1000000;

// X x 1000000 rounded half to even; ECurrencyError "Invalid Value" when it does not fit.
TNmLongCurrency FloatToLongCurr(extended X);
extended LongCurrToFloat(TNmLongCurrency C);
// Factor x C rounded half to even; ECurrencyError "Invalid Value" when it does not fit.
TNmLongCurrency MultiplyLongCurr(extended Factor, TNmLongCurrency C);

// The level payment per period of the annuity P x r / (1 - (1 + r)^-n), carried out on
// the millionths. EMathError for a rate <= 0 or no periods; ECurrencyError when the
// payment does not fit.
TNmLongCurrency LoanPayment(uint32_t Periods, extended Rate, TNmLongCurrency Principal);

struct TNmAmortization {
  TNmLongCurrency Payment = 0;
  TNmLongCurrVector Interest;  // Periods + 1 entries; entry 0 is 0
  TNmLongCurrVector Balance;   // Periods + 1 entries; entry 0 is the principal
  // The sum of the rounded interest of each period, not TotalPaid - Principal.
  TNmLongCurrency TotalInterest = 0;
  TNmLongCurrency TotalPaid = 0;  // Periods x Payment
};

// The schedule, period by period; the last balance is the rounding residue. Raises what
// LoanPayment raises, EMathError beyond MaxSchedulePeriods, and ECurrencyError when a
// balance or a total does not fit.
TNmAmortization LoanAmortization(uint32_t Periods, extended Rate, TNmLongCurrency Principal);

}  // namespace numora
