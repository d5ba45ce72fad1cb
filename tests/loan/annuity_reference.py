#!/usr/bin/env python3
"""Independent reference for the loan tests: the level payment and schedule of an
annuity in exact rational arithmetic (Python's fractions), printed as C++ table rows.

Amounts are millionths of a currency unit. The payment is P*r / (1 - (1+r)^-n) rounded
half to even to a whole millionth; each period's interest is r times the previous
balance rounded half to even; the balance is previous balance + interest - payment.
Run: python3 tests/loan/annuity_reference.py
"""
from fractions import Fraction
import math


def round_half_even(x: Fraction) -> int:
    floor = math.floor(x)
    rest = x - floor
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and floor % 2 == 1):
        return floor + 1
    return floor


def ties(periods: int, rate: Fraction, principal: int) -> int:
    """How many interest amounts of the schedule fall exactly on a half millionth."""
    _, _, balance, _, _ = schedule(periods, rate, principal)
    return sum(1 for b in balance[:-1] if (rate * b).denominator == 2)


def schedule(periods: int, rate: Fraction, principal: int):
    payment = round_half_even(principal * rate / (1 - (1 + rate) ** -periods))
    interest, balance = [0], [principal]
    for _ in range(periods):
        interest.append(round_half_even(rate * balance[-1]))
        balance.append(balance[-1] + interest[-1] - payment)
    return payment, interest, balance, sum(interest), periods * payment


CASES = [
    # (periods, rate as an exact fraction, its C++ text, principal in millionths)
    (360, Fraction(5, 1000), "0.005L", 100000 * 10**6),
    (1, Fraction(1, 100), "0.01L", 1000 * 10**6),
    (12, Fraction(125, 10000), "0.0125L", 5000 * 10**6),
    (6, Fraction(2, 100), "0.02L", -1500 * 10**6),
    (360, Fraction(55, 12000), "0.055L / 12", 250000750000),
    (240, Fraction(3, 12 * 100), "0.03L / 12", 123456789),
    (120, Fraction(75, 10000), "0.0075L", 987654321098765),
    (5, Fraction(1, 2), "0.5L", 1000001),
]

if __name__ == "__main__":
    for periods, rate, text, principal in CASES:
        payment, interest, balance, total_interest, total_paid = schedule(periods, rate, principal)
        picks = sorted(i for i in {1, 2, periods // 2, periods - 1, periods} if 1 <= i <= periods)
        print(f"    // {ties(periods, rate, principal)} interest amounts fall on a half millionth")
        print(f"    {{{periods}, {text}, {principal}, {payment}, {total_interest}, {total_paid},")
        print("     {" + ", ".join(f"{{{i}, {interest[i]}, {balance[i]}}}" for i in picks) + "}},")
    periods, rate, _, principal = CASES[2]
    _, interest, balance, _, _ = schedule(periods, rate, principal)
    print("    // full schedule of the 12-period case: interest, balance")
    print("    " + ", ".join(f"{{{i}, {b}}}" for i, b in zip(interest, balance)))
