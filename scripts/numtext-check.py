#!/usr/bin/python3
"""FixedText against exact decimal rounding, on random extended values.

Each value is drawn with all 64 significand bits random over magnitudes from 1e-20 to 1e20,
plus values one ulp either side of decimal ties (x.xx5); the engine's FixedText (through
tests/engine/probe, build target engine_math_probe) must equal the text Python's fractions
give for the exact binary value: rounded once, half away from zero, at D decimals or at the
18th significant digit where that comes first, scientific from 1e18 on.

    scripts/numtext-check.py build/tests/engine/engine_math_probe [count]
"""

import random
import subprocess
import sys
from fractions import Fraction as F


def digits_exponent(x):  # 10^e <= x < 10^(e+1), x > 0
    e = len(str(x.numerator)) - len(str(x.denominator))
    while F(10) ** e > x:
        e -= 1
    while F(10) ** (e + 1) <= x:
        e += 1
    return e


def round_half_away(x, quantum):
    n = x / quantum
    whole = n.numerator // n.denominator
    return (whole + 1 if n - whole >= F(1, 2) else whole) * quantum


def fixed(x, d):
    d = min(d, 18)
    neg = x < 0
    x = abs(x)
    zero = "0" + ("." + "0" * d if d else "")
    if x == 0:
        return zero
    e = digits_exponent(x)
    s18 = round_half_away(x, F(10) ** (e - 17))
    if s18 >= F(10) ** 18:
        e2 = digits_exponent(s18)
        mant = str(int(s18 / F(10) ** (e2 - 17))).rstrip("0") or "0"
        text = ("-" if neg else "") + mant[0] + ("." + mant[1:] if len(mant) > 1 else "")
        exp = str(abs(e2))
        if d <= 4:
            exp = exp.rjust(d, "0")
        return text + "E" + ("-" if e2 < 0 else "") + exp
    kept = min(d, 18 - (e + 1))
    r = round_half_away(x, F(10) ** -kept)
    if r == 0:
        return zero
    n = int(r * 10 ** d)
    s = str(n).rjust(d + 1, "0")
    return ("-" if neg else "") + s[: len(s) - d] + ("." + s[len(s) - d:] if d else "")


def draw(rng):
    if rng.random() < 0.5:
        t = F(10) ** rng.randint(-20, 19) * F(rng.randint(10**17, 10**18 - 1), 10**17)
    else:  # next to a tie: k + 1/2 at some decimal place
        place = rng.randint(0, 18)
        t = F(rng.randint(0, 10**6) * 2 + 1, 2 * 10**place)
    e = t.numerator.bit_length() - t.denominator.bit_length()
    while F(2) ** e > t:
        e -= 1
    while F(2) ** (e + 1) <= t:
        e += 1
    m = int(t / F(2) ** (e - 63))
    if rng.random() < 0.5:
        m += rng.choice((-1, 0, 1))
    else:
        m = (m >> 11 << 11) | rng.getrandbits(11)
    m = min(max(m, 2**63), 2**64 - 1)
    sign = rng.random() < 0.3
    return ("-" if sign else "") + "0x%xp%d" % (m, e - 63), (-1 if sign else 1) * F(m) * F(2) ** (e - 63)


def main():
    probe = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    rng = random.Random(1221)
    cases = [(draw(rng), rng.randint(0, 20)) for _ in range(count)]
    lines = ["fixed %d %s" % (d, text) for (text, _), d in cases]
    out = subprocess.run([probe], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True).stdout.splitlines()
    wrong = [(t, d, got, fixed(x, d)) for ((t, x), d), got in zip(cases, out) if got != fixed(x, d)]
    print("FixedText: %d of %d texts equal the exact rounding" % (count - len(wrong), count))
    for w in wrong[:10]:
        print("  %s with %d decimals: engine %s, exact %s" % w)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
