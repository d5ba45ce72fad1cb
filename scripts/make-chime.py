#!/usr/bin/env python3
"""Writes resources/chime.wav: the About box's short two-note chime, synthesized here."""
import math
import os
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "chime.wav")


def note(freq, start, length, samples):
    for i in range(int(length * RATE)):
        t = i / RATE
        env = math.exp(-4.5 * t) * min(1.0, t * 200)  # quick attack, bell-like decay
        v = env * (math.sin(2 * math.pi * freq * t) + 0.35 * math.sin(2 * math.pi * 2.76 * freq * t)
                   + 0.15 * math.sin(2 * math.pi * 5.4 * freq * t))
        samples[int(start * RATE) + i] += v


def main():
    total = 0.9
    samples = [0.0] * int(total * RATE + 1)
    note(880.0, 0.0, 0.7, samples)       # A5
    note(1318.5, 0.12, 0.75, samples)    # E6
    peak = max(abs(s) for s in samples) or 1.0
    with wave.open(OUT, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(0.7 * 32767 * s / peak)) for s in samples))


if __name__ == "__main__":
    main()
