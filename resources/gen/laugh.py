#!/usr/bin/env python3
"""The clock's laugh: three bursts of breathy "ha"s with falling pitch and a
gasp between them, made by a small formant synthesiser (a glottal pulse
train and aspiration noise through vocal-tract resonators), then packed into
the sound resource's exact RIFF layout.

usage: laugh.py synth OUT.wav         16-bit mono at 22,050 Hz, 4.055 s
       laugh.py pack IN.wav OUT.wav   8-bit WAVE as embedded: odd data chunk,
                                      pad byte, LIST/INFO chunk last
"""
import math
import struct
import sys

RATE = 22050
SAMPLES = 44705          # at 11,025 Hz once sox has halved the rate
LENGTH = SAMPLES * 2


class Noise:
    """Repeatable white noise: the file must come out the same on every run."""

    def __init__(self, seed):
        self.s = seed

    def __call__(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s / 0x3FFFFFFF - 1.0


class Resonator:
    """Two-pole resonance of the vocal tract (one formant)."""

    def __init__(self):
        self.y1 = self.y2 = 0.0
        self.set(500, 100)

    def set(self, f, bw):
        t = 1.0 / RATE
        self.c = -math.exp(-2 * math.pi * bw * t)
        self.b = 2 * math.exp(-math.pi * bw * t) * math.cos(2 * math.pi * f * t)
        self.a = 1.0 - self.b - self.c

    def __call__(self, x):
        y = self.a * x + self.b * self.y1 + self.c * self.y2
        self.y2, self.y1 = self.y1, y
        return y


# vowel targets: formant frequencies and bandwidths (Hz)
VOWEL_A = ((820, 90), (1250, 110), (2600, 160), (3500, 250))
VOWEL_AE = ((720, 90), (1500, 110), (2500, 160), (3500, 250))
BREATH = ((600, 300), (1500, 350), (2600, 400), (3800, 500))


def syllable(f0, length, loud=1.0, vowel=VOWEL_A, aspirate=0.07):
    """One "ha": aspiration, then the voiced vowel falling in pitch."""
    return [(aspirate, f0, f0, 0.0, 0.5 * loud, vowel),
            (length, f0, f0 * 0.82, loud, 0.18 * loud, vowel)]


def score():
    """The whole laugh as segments (duration, f0 from, f0 to, voicing, noise, formants)."""
    segs = []

    def gap(d):
        segs.append((d, 100, 100, 0.0, 0.0, VOWEL_A))

    def burst(start_f0, end_f0, count, length, spacing, loud):
        for i in range(count):
            t = i / max(1, count - 1)
            f0 = start_f0 + (end_f0 - start_f0) * t
            vowel = VOWEL_AE if i % 3 == 1 else VOWEL_A
            segs.extend(syllable(f0, length * (1 + 0.25 * t), loud * (1 - 0.3 * t), vowel))
            gap(spacing * (1 + 0.3 * t))

    def gasp(d, loud):
        segs.append((d, 100, 100, 0.0, loud, BREATH))

    gap(0.02)
    burst(330, 235, 6, 0.075, 0.04, 1.0)
    gasp(0.21, 0.30)
    gap(0.04)
    burst(300, 210, 5, 0.08, 0.04, 0.9)
    gasp(0.19, 0.26)
    gap(0.04)
    burst(265, 185, 4, 0.085, 0.05, 0.75)
    segs.extend(syllable(175, 0.2, 0.55))      # a last, long "haaa"
    return segs


def synth():
    noise = Noise(20240601)
    jitter = Noise(77)
    formants = [Resonator() for _ in range(4)]
    out = []
    phase = 0.0
    f_cur = [f for f, _ in VOWEL_A]
    b_cur = [b for _, b in VOWEL_A]
    voice_amp = noise_amp = 0.0
    prev = 0.0
    for dur, f0a, f0b, voice, asp, vowel in score():
        n = int(dur * RATE)
        for i in range(n):
            t = i / max(1, n - 1)
            # glide towards the segment's targets so nothing clicks
            voice_amp += (voice - voice_amp) * 0.004
            noise_amp += (asp - noise_amp) * 0.004
            if i % 32 == 0:
                for k, (f, b) in enumerate(vowel):
                    f_cur[k] += (f - f_cur[k]) * 0.25
                    b_cur[k] += (b - b_cur[k]) * 0.25
                    formants[k].set(f_cur[k], b_cur[k])
            f0 = (f0a + (f0b - f0a) * t) * (1 + 0.012 * jitter())
            phase += f0 / RATE
            if phase >= 1.0:
                phase -= 1.0
            # Rosenberg glottal pulse: opening, closing, closed
            if phase < 0.4:
                g = 0.5 * (1 - math.cos(math.pi * phase / 0.4))
            elif phase < 0.6:
                g = math.cos(math.pi * (phase - 0.4) / 0.4)
            else:
                g = 0.0
            # breath rides on the open phase of each cycle
            src = voice_amp * g + noise_amp * noise() * (0.6 + 0.4 * g)
            y = src
            for r in formants:
                y = r(y)
            out.append(y - prev)                 # radiation at the lips
            prev = y
    out = out[:LENGTH] + [0.0] * max(0, LENGTH - len(out))
    peak = max(abs(v) for v in out) or 1.0
    return [int(round(v / peak * 29000)) for v in out]


def write_wav16(path, samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_chunks(blob):
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        sys.exit("laugh.py: not a WAVE file")
    pos, chunks = 12, {}
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack_from("<I", blob, pos + 4)[0]
        chunks[cid] = blob[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return chunks


def pack(src, dst):
    chunks = read_chunks(open(src, "rb").read())
    fmt = chunks.get(b"fmt ")
    tag, channels, rate, _, align, bits = struct.unpack_from("<HHIIHH", fmt)
    if (tag, channels, rate, align, bits) != (1, 1, 11025, 1, 8):
        sys.exit("laugh.py: expected 8-bit mono PCM at 11025 Hz")
    data = chunks[b"data"]
    if len(data) != SAMPLES:
        sys.exit("laugh.py: %d samples, expected %d" % (len(data), SAMPLES))
    name = b"Laugh\0"
    info = b"INFO" + b"INAM" + struct.pack("<I", len(name)) + name
    body = (b"WAVE"
            + b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 11025, 11025, 1, 8)
            + b"data" + struct.pack("<I", len(data)) + data + b"\0"   # RIFF pads odd chunks to even
            + b"LIST" + struct.pack("<I", len(info)) + info)
    with open(dst, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "synth":
        write_wav16(sys.argv[2], synth())
    elif len(sys.argv) == 4 and sys.argv[1] == "pack":
        pack(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
