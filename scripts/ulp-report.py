#!/usr/bin/python3
"""Errors of the engine's functions in units in the last place, against mpmath.

Draws random extended arguments per function (seeded, so runs repeat), has the engine
compute them through tests/engine/probe (build target engine_math_probe), computes the
exact value with mpmath at 320 bits and prints, per function, the largest and the mean
error in ulps of the 64-bit significand, how often the engine raised where the function
is defined (or did not where it is not), and how often an exact zero came out non-zero.

    scripts/ulp-report.py build/tests/engine/engine_math_probe [count per function]
"""

import math
import random
import subprocess
import sys

import mpmath
from mpmath import mpf

mpmath.mp.prec = 320
MAX_EXT = mpf(2) ** 16384 * (1 - mpf(2) ** -64)
MIN_EXP = -16382  # exponent of the smallest normal extended value


def ext_from_magnitude(rng, t, keep=False):
    """An extended value near t > 0 with all 64 significand bits random (or t itself)."""
    if t == 0:
        return 0, 0
    e = math.floor(mpmath.log(t, 2)) - 63
    m = int(mpmath.floor(mpf(t) / mpf(2) ** e))
    if not keep:
        m = (m >> 11 << 11) | rng.getrandbits(11)
    return m, e


def hex_text(sign, m, e):
    return ("-" if sign else "") + "0x%xp%d" % (m, e)


def value(sign, m, e):
    v = mpf(m) * mpf(2) ** e
    return -v if sign else v


def parse_hex(text):
    text = text.strip()
    if text == "error":
        return "error"
    sign = text.startswith("-")
    if sign:
        text = text[1:]
    if text in ("inf", "nan"):
        return mpmath.inf * (-1 if sign else 1) if text == "inf" else mpmath.nan
    mant, exp = text[2:].split("p")
    whole, _, frac = mant.partition(".")
    digits = int(whole + frac, 16)
    v = mpf(digits) * mpf(2) ** (int(exp) - 4 * len(frac))
    return -v if sign else v


def ulp(r):
    if r == 0:
        return mpf(2) ** (MIN_EXP - 63)
    e = mpmath.frexp(r)[1] - 1  # 2^e <= |r| < 2^(e+1)
    return mpf(2) ** (max(e, MIN_EXP) - 63)


def uniform(lo, hi):
    return lambda rng: rng.uniform(lo, hi)


def log_uniform(lo_exp10, hi_exp10, signed=False):
    def draw(rng):
        t = mpf(10) ** rng.uniform(lo_exp10, hi_exp10)
        return -t if signed and rng.random() < 0.5 else t

    return draw


def mixed(*draws):
    return lambda rng: rng.choice(draws)(rng)


def integers(lo, hi):
    return lambda rng: ("int", rng.randint(lo, hi))


def near_one(rng):
    t = 1 - mpf(10) ** rng.uniform(-19, -1)
    return -t if rng.random() < 0.5 else t


def near_one_both(rng):
    return 1 + (mpf(10) ** rng.uniform(-18, -1)) * rng.choice((-1, 1))


def deg(f):
    # The remainder by a full turn is exact, so multiples of a right angle stay exact.
    return lambda x: f(mpmath.fmod(x, 360) / 180)


def grad(f):
    return lambda x: f(mpmath.fmod(x, 400) / 200)


def tan_pi(x):
    s, c = mpmath.sinpi(x), mpmath.cospi(x)
    return None if c == 0 else s / c


def lngamma(x):
    if x <= 0 and x == mpmath.floor(x):
        return None
    return mpmath.re(mpmath.loggamma(x))


def gamma(x):
    if x <= 0 and x == mpmath.floor(x):
        return None
    return mpmath.gamma(x)


def guarded(f, lo=None, hi=None, open_lo=False, open_hi=False):
    def g(x):
        if lo is not None and (x < lo or (open_lo and x == lo)):
            return None
        if hi is not None and (x > hi or (open_hi and x == hi)):
            return None
        return f(x)

    return g


SMALL_ANGLE = mixed(uniform(-7, 7), log_uniform(-10, 6, signed=True))
BIG_DEGREES = mixed(uniform(-720, 720), log_uniform(-5, 15, signed=True), integers(-10**6, 10**6))
BIG_GRADS = mixed(uniform(-800, 800), log_uniform(-5, 15, signed=True), integers(-10**6, 10**6))
LOGS = mixed(log_uniform(-4900, 4900), near_one_both)

# name, unit, argument draw, reference (None: not defined there)
GROUPS = {
    "trigonometry, radians": [
        ("sin", "rad", SMALL_ANGLE, mpmath.sin),
        ("cos", "rad", SMALL_ANGLE, mpmath.cos),
        ("tan", "rad", SMALL_ANGLE, mpmath.tan),
    ],
    "trigonometry, degrees": [
        ("sin", "deg", BIG_DEGREES, deg(mpmath.sinpi)),
        ("cos", "deg", BIG_DEGREES, deg(mpmath.cospi)),
        ("tan", "deg", BIG_DEGREES, deg(tan_pi)),
    ],
    "trigonometry, grads": [
        ("sin", "grad", BIG_GRADS, grad(mpmath.sinpi)),
        ("cos", "grad", BIG_GRADS, grad(mpmath.cospi)),
        ("tan", "grad", BIG_GRADS, grad(tan_pi)),
    ],
    "inverse trigonometry": [
        ("asin", "rad", mixed(uniform(-1, 1), near_one), mpmath.asin),
        ("acos", "rad", mixed(uniform(-1, 1), near_one), mpmath.acos),
        ("atan", "rad", log_uniform(-10, 10, signed=True), mpmath.atan),
    ],
    "logarithms": [
        ("ln", "rad", LOGS, mpmath.ln),
        # Below the zero tolerance (5.0E-324) these two refuse their argument as not positive.
        ("log10", "rad", LOGS, guarded(mpmath.log10, lo=mpf("5e-324"))),
        ("log2", "rad", LOGS, guarded(lambda x: mpmath.log(x, 2), lo=mpf("5e-324"))),
    ],
    "exponentials": [
        ("exp", "rad", mixed(uniform(-11350, 11350), uniform(-50, 50)), mpmath.exp),
        ("exp2", "rad", mixed(uniform(-16380, 16380), uniform(-50, 50)), lambda x: mpf(2) ** x),
        ("exp10", "rad", mixed(uniform(-4930, 4930), uniform(-50, 50)), lambda x: mpf(10) ** x),
    ],
    "hyperbolic": [
        ("sinh", "rad", mixed(uniform(-60, 60), log_uniform(-20, 0, signed=True)), mpmath.sinh),
        ("cosh", "rad", mixed(uniform(-60, 60), log_uniform(-20, 0, signed=True)), mpmath.cosh),
        ("tanh", "rad", mixed(uniform(-30, 30), log_uniform(-20, 0, signed=True)), mpmath.tanh),
        ("asinh", "rad", log_uniform(-20, 20, signed=True), mpmath.asinh),
        ("acosh", "rad", mixed(log_uniform(0, 20), near_one_both), guarded(mpmath.acosh, lo=1)),
        ("atanh", "rad", mixed(uniform(-1, 1), near_one), mpmath.atanh),
    ],
    "gamma": [
        ("gamma", "rad", mixed(uniform(0, 170), uniform(-170, 0), integers(1, 1754)), gamma),
        ("lngamma", "rad", mixed(log_uniform(-5, 6), uniform(-100, 0)), lngamma),
    ],
}

POWER_ARGS = [
    # x, y draws
    (log_uniform(-10, 10), uniform(-100, 100)),
    (near_one_both, integers(-2**31, 2**31 - 1)),
    (log_uniform(-3, 3), integers(-1000, 1000)),
    (lambda rng: mpf(10), uniform(-4900, 4900)),
]


def draw_ext(rng, draw):
    t = draw(rng)
    if isinstance(t, tuple):  # an exact integer
        n = t[1]
        if n == 0:
            return "0x0p+0", mpf(0)
        m, e = ext_from_magnitude(rng, abs(n), keep=True)
        return hex_text(n < 0, m, e), value(n < 0, m, e)
    t = mpf(t)
    sign = t < 0
    m, e = ext_from_magnitude(rng, abs(t), keep=(t == mpf(10)))
    return hex_text(sign, m, e), value(sign, m, e)


def run(probe, lines):
    out = subprocess.run([probe], input="\n".join(lines) + "\n", capture_output=True, text=True,
                         check=True).stdout.splitlines()
    return [parse_hex(s) for s in out]


class Tally:
    def __init__(self):
        self.n = 0
        self.max = mpf(0)
        self.worst = ""
        self.total = mpf(0)
        self.bad_errors = 0
        self.missed_zeros = 0

    def add(self, arg, res, ref):
        self.n += 1
        if ref is None or (ref != 0 and abs(ref) > MAX_EXT):
            # Undefined (a pole or outside the domain) or beyond the range.
            if ref is None and res != "error" and not mpmath.isnan(res):
                self.bad_errors += 1
            return
        if res == "error" or mpmath.isnan(res) or mpmath.isinf(res):
            self.bad_errors += 1
            return
        if ref == 0:  # an exact zero (sin 180 degrees) has no ulp to measure in
            self.missed_zeros += res != 0
            return
        err = abs(res - ref) / ulp(ref)
        self.total += err
        if err > self.max:
            self.max, self.worst = err, arg

    def line(self, name):
        mean = self.total / max(1, self.n)
        return ("%-8s %-5s n=%-6d max %-10s mean %-9s wrong errors %d  zeros missed %d  "
                "worst at %s" % (name[0], name[1], self.n, mpmath.nstr(self.max, 4),
                                 mpmath.nstr(mean, 3), self.bad_errors, self.missed_zeros,
                                 self.worst))


def main():
    probe = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    rng = random.Random(20260121)
    for group, functions in GROUPS.items():
        print("==", group)
        for name, unit, draw, ref in functions:
            args = [draw_ext(rng, draw) for _ in range(count)]
            results = run(probe, ["%s %s %s" % (name, unit, a[0]) for a in args])
            tally = Tally()
            for (text, x), res in zip(args, results):
                try:
                    r = ref(x)
                except (ValueError, ZeroDivisionError):
                    r = None
                if r is not None and mpmath.im(r) != 0:
                    r = None
                tally.add(text, res, r)
            print(tally.line((name, unit)), flush=True)
    print("== powers")
    args = []
    for _ in range(count):
        xd, yd = rng.choice(POWER_ARGS)
        args.append((draw_ext(rng, xd), draw_ext(rng, yd)))
    results = run(probe, ["pow rad %s %s" % (a[0], b[0]) for a, b in args])
    tally = Tally()
    for (a, b), res in zip(args, results):
        r = mpmath.power(a[1], b[1]) if a[1] > 0 else None
        tally.add("%s^%s" % (a[0], b[0]), res, r)
    print(tally.line(("pow", "rad")), flush=True)


if __name__ == "__main__":
    main()
