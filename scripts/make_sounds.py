#!/usr/bin/env python3
"""Synthesises the game's sound effects and its two music loops.

Everything is made from sine waves, noise and envelopes with the Python standard library;
no recorded material is used. Effects are written as 22050 Hz mono 16-bit WAV files,
the music loops are rendered the same way and then encoded to Ogg Vorbis with sox.

    python3 scripts/make_sounds.py          # writes assets/sounds/*.wav, *.ogg, manifest.txt

Each sound-bank clip gets the file named after it; a clip that is one entry of a list
field (`selecting`, `drop`, ...) is "field[i]" in the manifest and "field_i.wav" on disk.
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "sounds")
TAU = 2.0 * math.pi


# ----------------------------------------------------------------------------- building blocks

def buf(seconds):
    return [0.0] * int(seconds * RATE)


def note_freq(name):
    """'C5', 'F#4', 'Bb3' -> Hz (A4 = 440)."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    n = names[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        n += 1
        rest = rest[1:]
    elif rest[0] == "b":
        n -= 1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + n
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def add(dst, src, at=0.0, gain=1.0, wrap=False):
    """Mixes src into dst starting at `at` seconds; with wrap the tail continues at the start."""
    start = int(at * RATE)
    n = len(dst)
    for i, v in enumerate(src):
        j = start + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def tone(freq, seconds, partials=((1, 1.0),), attack=0.005, decay=None, release=0.03,
         sweep_to=None, vibrato=0.0, vib_rate=5.0, phase=0.0):
    """Additive tone. decay: time constant of an exponential fall (None = held);
    sweep_to: end frequency of an exponential glide over the whole tone."""
    n = int(seconds * RATE)
    out = [0.0] * n
    ph = [phase] * len(partials)
    for i in range(n):
        t = i / RATE
        f = freq
        if sweep_to is not None:
            f = freq * (sweep_to / freq) ** (t / seconds)
        if vibrato:
            f *= 1.0 + vibrato * math.sin(TAU * vib_rate * t)
        v = 0.0
        for k, (mult, amp) in enumerate(partials):
            ph[k] += TAU * f * mult / RATE
            v += amp * math.sin(ph[k])
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay is not None:
            env *= math.exp(-t / decay)
        left = seconds - t
        if left < release:
            env *= max(0.0, left / release)
        out[i] = v * env
    return out


def pluck(freq, seconds=0.5, bright=1.0):
    """Soft marimba-like note: fundamental plus a fast-dying fourth partial."""
    a = tone(freq, seconds, ((1, 1.0), (2, 0.18 * bright)), attack=0.003, decay=seconds * 0.32)
    b = tone(freq, min(seconds, 0.12), ((3.93, 0.35 * bright),), attack=0.001, decay=0.025)
    add(a, b)
    return a


def bell(freq, seconds=0.8, bright=1.0):
    """Glassy chime: slightly inharmonic partials with longer ring on the fundamental."""
    a = tone(freq, seconds, ((1, 1.0), (2.0, 0.3 * bright)), attack=0.002, decay=seconds * 0.35)
    b = tone(freq, seconds * 0.6, ((2.76, 0.25 * bright), (5.4, 0.12 * bright)), attack=0.001,
             decay=seconds * 0.12)
    add(a, b)
    return a


def noise(seconds, rng, attack=0.002, decay=None, release=0.02):
    n = int(seconds * RATE)
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay is not None:
            env *= math.exp(-t / decay)
        left = seconds - t
        if left < release:
            env *= max(0.0, left / release)
        out[i] = rng.uniform(-1.0, 1.0) * env
    return out


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff may be a number or a function of time."""
    out = [0.0] * len(x)
    y = 0.0
    for i, v in enumerate(x):
        c = cutoff(i / RATE) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    lp = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, lp)]


def bandpass(x, centre, q=2.0):
    """State-variable band-pass; centre may be a function of time (for swooshes)."""
    out = [0.0] * len(x)
    low = band = 0.0
    damp = 1.0 / q
    for i, v in enumerate(x):
        c = centre(i / RATE) if callable(centre) else centre
        f = 2.0 * math.sin(math.pi * min(c, RATE / 6.0) / RATE)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out[i] = band
    return out


def scale(x, g):
    return [v * g for v in x]


def finish(x, peak=0.7, fade=0.004):
    """Normalises to `peak` and adds tiny fades so no clip starts or ends with a click."""
    m = max(1e-9, max(abs(v) for v in x))
    g = peak / m
    n = len(x)
    k = max(1, int(fade * RATE))
    out = [v * g for v in x]
    for i in range(min(k, n)):
        out[i] *= i / k
        out[n - 1 - i] *= i / k
    return out


def write_wav(path, x):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767)) for v in x))


# ----------------------------------------------------------------------------- effects

PENTA = ["C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6"]


def fx_click(rng):
    x = buf(0.06)
    add(x, tone(1900, 0.05, ((1, 1.0), (2.1, 0.3)), attack=0.001, decay=0.008))
    add(x, bandpass(noise(0.02, rng, decay=0.004), 3500, 3), gain=0.6)
    return x


def fx_selecting(i):
    x = buf(0.28)
    add(x, pluck(note_freq(PENTA[i]), 0.28))
    return x


def fx_pop(rng, f0):
    x = buf(0.11)
    add(x, tone(f0, 0.09, ((1, 1.0), (2, 0.15)), attack=0.002, decay=0.03, sweep_to=f0 * 2.6))
    add(x, bandpass(noise(0.015, rng, decay=0.004), 2500, 2), gain=0.25)
    return x


def fx_destroy(rng, f0):
    x = buf(0.16)
    add(x, tone(f0, 0.14, ((1, 1.0), (1.5, 0.25)), attack=0.002, decay=0.04, sweep_to=f0 * 0.55))
    add(x, bandpass(noise(0.05, rng, decay=0.012), 3000, 1.5), gain=0.35)
    return x


def fx_sparkle(rng, notes, step=0.05, length=0.55, gain=1.0):
    x = buf(length)
    for k, n in enumerate(notes):
        add(x, bell(note_freq(n), min(0.4, length - k * step), bright=0.8), at=k * step,
            gain=gain * (0.9 - 0.04 * k))
    add(x, scale(highpass(noise(length, rng, attack=0.05, decay=length * 0.3), 5000), 0.12))
    return x


def fx_appear_striped(rng):
    return fx_sparkle(rng, ["G6", "C7", "E7", "G7"], 0.045, 0.5)


def fx_complete(short):
    if short:
        seq = [("C5", 0.0), ("E5", 0.12), ("G5", 0.24), ("C6", 0.36)]
        x = buf(1.0)
    else:
        seq = [("G4", 0.0), ("C5", 0.14), ("E5", 0.28), ("G5", 0.42), ("C6", 0.62)]
        x = buf(1.6)
    for n, at in seq:
        add(x, pluck(note_freq(n), 0.5), at=at)
    last = seq[-1][1]
    for n in (["C5", "E5", "G5", "C6"] if short else ["C4", "E5", "G5", "C6", "E6"]):
        add(x, bell(note_freq(n), len(x) / RATE - last - 0.02, bright=0.6), at=last, gain=0.35)
    return x


def fx_shovel(rng):
    x = buf(0.4)
    scrape = bandpass(noise(0.22, rng, attack=0.02, decay=0.1), lambda t: 900 + 2500 * t, 1.5)
    add(x, scrape, gain=0.8)
    add(x, tone(140, 0.18, attack=0.002, decay=0.05, sweep_to=70), at=0.2, gain=0.9)
    add(x, lowpass(noise(0.12, rng, decay=0.03), 900), at=0.2, gain=0.6)
    return x


def fx_swish(rng, rising):
    d = 0.3
    f = (lambda t: 500 + 3000 * (t / d) ** 1.5) if rising else (lambda t: 3500 - 3000 * (t / d) ** 0.7)
    env = noise(d, rng, attack=0.1 if rising else 0.03, release=0.15 if rising else 0.2)
    x = buf(d)
    add(x, bandpass(env, f, 1.2))
    return x


def fx_drop(rng, f0):
    x = buf(0.13)
    add(x, tone(f0, 0.12, ((1, 1.0), (2, 0.2)), attack=0.002, decay=0.03, sweep_to=f0 * 0.6))
    add(x, lowpass(noise(0.03, rng, decay=0.008), 1500), gain=0.4)
    return x


def fx_alert():
    x = buf(0.55)
    for at, n in ((0.0, "E5"), (0.22, "C5")):
        add(x, tone(note_freq(n), 0.2, ((1, 1.0), (3, 0.12), (5, 0.04)), attack=0.01, release=0.06), at=at)
    return x


def fx_timeout(rng):
    x = buf(0.85)
    for k, at in enumerate((0.0, 0.2, 0.4, 0.6)):
        f = 1500 if k % 2 == 0 else 1100
        add(x, tone(f, 0.07, ((1, 1.0), (2.7, 0.3)), attack=0.001, decay=0.012), at=at)
        add(x, bandpass(noise(0.02, rng, decay=0.005), f * 1.5, 3), at=at, gain=0.4)
    return x


def fx_star(i):
    n = ["E5", "G5", "C6"][i]
    x = buf(0.7)
    add(x, bell(note_freq(n), 0.7))
    add(x, bell(note_freq(n) * 2, 0.4, 0.5), at=0.05, gain=0.3)
    return x


def fx_game_over(long):
    if long:
        seq = [("G4", 0.0, 0.3), ("F#4", 0.32, 0.3), ("F4", 0.64, 0.3), ("E4", 0.96, 0.7)]
        x = buf(1.7)
    else:
        seq = [("E5", 0.0, 0.22), ("C5", 0.22, 0.22), ("A4", 0.44, 0.5)]
        x = buf(1.0)
    for k, (n, at, d) in enumerate(seq):
        last = k == len(seq) - 1
        t = tone(note_freq(n), d, ((1, 1.0), (2, 0.35), (3, 0.15)), attack=0.03, release=0.12,
                 vibrato=0.012 if last else 0.0, vib_rate=5.5)
        add(x, lowpass(t, 1800), at=at)
    return x


def fx_cash(rng):
    x = buf(0.55)
    for at, n in ((0.0, "B6"), (0.08, "E7")):
        add(x, tone(note_freq(n), 0.45, ((1, 1.0), (2.4, 0.4), (4.1, 0.2)), attack=0.001, decay=0.1), at=at)
    add(x, scale(highpass(noise(0.2, rng, decay=0.05), 6000), 0.2))
    return x


def boom(rng, seconds, weight=1.0):
    x = buf(seconds)
    body = lowpass(noise(seconds, rng, attack=0.003, decay=seconds * 0.25), lambda t: 2500 * math.exp(-t * 6) + 150)
    add(x, body)
    add(x, tone(90, seconds * 0.7, attack=0.003, decay=seconds * 0.2, sweep_to=40), gain=0.9 * weight)
    return x


def fx_boost_bomb(rng):
    x = buf(0.85)
    add(x, fx_swish(rng, True), gain=0.5)
    add(x, boom(rng, 0.6), at=0.25)
    return x


def fx_color_replace(rng):
    x = buf(0.85)
    for k, n in enumerate(["C6", "E6", "G6", "B6", "D7", "G7"]):
        add(x, tone(note_freq(n), 0.35, ((1, 1.0), (2, 0.2)), attack=0.01, decay=0.12,
                    vibrato=0.01, vib_rate=9), at=k * 0.07, gain=0.6)
    add(x, scale(bandpass(noise(0.8, rng, attack=0.2, release=0.3), lambda t: 2000 + 4000 * t, 2), 0.3))
    return x


def fx_explosion(rng):
    return boom(rng, 0.65)


def fx_get_star_ingr(rng):
    x = buf(0.55)
    add(x, bell(note_freq("A5"), 0.5))
    add(x, bell(note_freq("E6"), 0.45), at=0.07, gain=0.7)
    add(x, scale(highpass(noise(0.3, rng, attack=0.02, decay=0.08), 6000), 0.15), at=0.05)
    return x


def fx_striped_explosion(rng):
    x = buf(0.42)
    add(x, tone(2200, 0.32, ((1, 1.0), (2, 0.3), (3, 0.15)), attack=0.002, decay=0.1, sweep_to=220), gain=0.7)
    add(x, bandpass(noise(0.4, rng, attack=0.005, decay=0.12), lambda t: 4000 - 8000 * t, 1.2), gain=0.8)
    return lowpass(x, 5000)


def fx_block_destroy(rng):
    x = buf(0.42)
    for k in range(5):
        at = k * 0.045 + rng.uniform(0, 0.02)
        add(x, bandpass(noise(0.05, rng, decay=0.012), rng.uniform(700, 1600), 2.5), at=at, gain=1.0 - k * 0.12)
    add(x, tone(120, 0.2, attack=0.002, decay=0.05, sweep_to=70), gain=0.7)
    return x


def fx_wrong_match():
    x = buf(0.32)
    for at, f in ((0.0, 220), (0.14, 185)):
        t = tone(f, 0.14, ((1, 1.0), (2, 0.4), (3, 0.2)), attack=0.005, release=0.05)
        add(x, lowpass(t, 1200), at=at)
    return x


def fx_no_match(rng):
    x = buf(0.8)
    for k, n in enumerate(["A5", "F5", "D5"]):
        add(x, pluck(note_freq(n), 0.35), at=k * 0.13, gain=0.8)
    add(x, fx_swish(rng, False), at=0.42, gain=0.5)
    return x


def fx_appear_package(rng):
    x = buf(0.45)
    add(x, fx_pop(rng, 500))
    add(x, fx_sparkle(rng, ["E6", "A6", "E7"], 0.05, 0.4, 0.6), at=0.05)
    return x


def fx_destroy_package(rng):
    x = buf(0.65)
    add(x, boom(rng, 0.5, 0.7))
    add(x, bell(note_freq("C6"), 0.4, 0.5), at=0.02, gain=0.3)
    return x


def fx_color_bomb(rng):
    x = buf(0.95)
    add(x, boom(rng, 0.75))
    add(x, fx_sparkle(rng, ["C6", "E6", "G6", "C7", "E7"], 0.06, 0.7, 0.5), at=0.12, gain=0.6)
    return x


def fx_crack(rng):
    x = buf(0.26)
    for at in (0.0, 0.03, 0.07):
        add(x, highpass(noise(0.03, rng, decay=0.006), 2500), at=at, gain=1.0 - at * 5)
    add(x, tone(1300, 0.15, ((1, 1.0), (2.3, 0.4)), attack=0.001, decay=0.03), gain=0.4)
    return x


def fx_praise(level, rng):
    seqs = {
        "good": ["G5", "C6"],
        "great": ["E5", "G5", "C6"],
        "excellent": ["C5", "E5", "G5", "C6", "E6"],
    }[level]
    step = 0.09
    length = 0.35 + step * len(seqs) + (0.2 if level == "excellent" else 0.0)
    x = buf(length)
    for k, n in enumerate(seqs):
        add(x, pluck(note_freq(n), 0.35, 1.2), at=k * step)
        add(x, bell(note_freq(n) * 2, 0.3, 0.4), at=k * step, gain=0.2)
    if level == "excellent":
        add(x, fx_sparkle(rng, ["C7", "E7", "G7"], 0.05, 0.45, 0.4), at=step * len(seqs))
    return x


def fx_type(rng, f):
    x = buf(0.04)
    add(x, tone(f, 0.03, ((1, 1.0),), attack=0.001, decay=0.006))
    add(x, bandpass(noise(0.01, rng, decay=0.003), 4000, 2), gain=0.4)
    return x


def fx_thunder(rng):
    x = buf(1.3)
    add(x, lowpass(noise(1.3, rng, attack=0.15, decay=0.45), 260))
    add(x, lowpass(noise(0.3, rng, attack=0.05, decay=0.1), 700), at=0.1, gain=0.5)
    return x


# ----------------------------------------------------------------------------- music

def pad(freqs, seconds, gain=1.0):
    """Warm held chord: detuned sine pairs with a slow swell."""
    x = buf(seconds)
    for f in freqs:
        for det in (0.997, 1.003):
            add(x, tone(f * det, seconds, ((1, 1.0), (2, 0.12)), attack=seconds * 0.3,
                        release=seconds * 0.35, phase=det), gain=gain / len(freqs))
    return x


def music_loop(bpm, bars, chords, melody, bass_pattern, arp_pattern, seed, shaker=False):
    """One seamless loop: every tail that runs past the end continues at the start."""
    rng = random.Random(seed)
    beat = 60.0 / bpm
    bar = beat * 4
    length = bar * bars
    x = [0.0] * int(round(length * RATE))
    for b in range(bars):
        chord = chords[b % len(chords)]
        t0 = b * bar
        fs = [note_freq(n) for n in chord]
        add(x, pad(fs, bar * 1.15, 0.55), at=t0, wrap=True)
        # bass
        for off, idx in bass_pattern:
            add(x, lowpass(pluck(fs[idx] / 2, beat * 1.6, 0.3), 600), at=t0 + off * beat, gain=0.55, wrap=True)
        # arpeggio
        for off, idx in arp_pattern:
            f = fs[idx % len(fs)] * (2 if idx >= len(fs) else 1)
            add(x, pluck(f, beat * 1.2, 0.7), at=t0 + off * beat, gain=0.22, wrap=True)
        if shaker:
            for k in range(8):
                accent = 1.0 if k % 2 == 0 else 0.6
                add(x, highpass(noise(0.05, rng, decay=0.012), 5000), at=t0 + k * beat / 2,
                    gain=0.06 * accent, wrap=True)
            for k in (0, 2):
                add(x, tone(110, 0.18, attack=0.002, decay=0.05, sweep_to=55), at=t0 + k * beat,
                    gain=0.22, wrap=True)
    for n, at, d in melody:
        if n is None:
            continue
        f = note_freq(n)
        add(x, lowpass(bell(f, beat * d + 0.25, 0.5), 3500), at=at * beat, gain=0.3, wrap=True)
    # normalise only: a fade would break the loop point
    g = 0.6 / max(1e-9, max(abs(v) for v in x))
    return [v * g for v in x]


def music_map():
    chords = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]]
    mel = []
    phrase = [("E5", 0, 1), ("G5", 1, 1), ("A5", 2, 1.5), ("G5", 3.5, 0.5),
              ("E5", 4, 1), ("C5", 5, 1), ("D5", 6, 2),
              ("C5", 8, 1), ("E5", 9, 1), ("A5", 10, 1), ("G5", 11, 1),
              ("F5", 12, 1), ("E5", 13, 1), ("D5", 14, 2)]
    phrase2 = [("E5", 0, 1), ("G5", 1, 1), ("C6", 2, 1.5), ("A5", 3.5, 0.5),
               ("G5", 4, 1), ("E5", 5, 1), ("A5", 6, 2),
               ("G5", 8, 1), ("E5", 9, 1), ("D5", 10, 1), ("E5", 11, 1),
               ("D5", 12, 1), ("B4", 13, 1), ("C5", 14, 2)]
    for n, at, d in phrase:
        mel.append((n, at, d))
    for n, at, d in phrase2:
        mel.append((n, at + 16, d))
    return music_loop(92, 8, chords, mel,
                      bass_pattern=[(0, 0), (2, 2)],
                      arp_pattern=[(0.5, 1), (1, 2), (1.5, 3), (2.5, 1), (3, 2), (3.5, 0)],
                      seed=21)


def music_level():
    chords = [["F3", "A3", "C4"], ["C4", "E4", "G4"], ["D4", "F4", "A4"], ["Bb3", "D4", "F4"],
              ["F3", "A3", "C4"], ["C4", "E4", "G4"], ["Bb3", "D4", "F4"], ["C4", "E4", "G4"]]
    mel = []
    riff = [("C5", 0, 0.5), ("F5", 0.5, 0.5), ("A5", 1, 1), ("G5", 2, 0.5), ("F5", 2.5, 0.5), ("G5", 3, 1),
            ("E5", 4, 0.5), ("G5", 4.5, 0.5), ("C6", 5, 1), ("A5", 6, 0.5), ("G5", 6.5, 0.5), ("E5", 7, 1),
            ("D5", 8, 0.5), ("F5", 8.5, 0.5), ("A5", 9, 1), ("C6", 10, 1), ("A5", 11, 1),
            ("Bb5", 12, 1), ("A5", 13, 0.5), ("G5", 13.5, 0.5), ("F5", 14, 2)]
    riff2 = [("C5", 0, 0.5), ("F5", 0.5, 0.5), ("A5", 1, 1), ("C6", 2, 1), ("A5", 3, 1),
             ("G5", 4, 0.5), ("E5", 4.5, 0.5), ("C5", 5, 1), ("E5", 6, 1), ("G5", 7, 1),
             ("F5", 8, 1), ("D5", 9, 1), ("Bb4", 10, 1), ("D5", 11, 1),
             ("E5", 12, 1), ("G5", 13, 1), ("C5", 14, 2)]
    for n, at, d in riff:
        mel.append((n, at, d))
    for n, at, d in riff2:
        mel.append((n, at + 16, d))
    return music_loop(116, 12, chords + chords[:4], mel + [(n, at + 32, d) for n, at, d in riff[:14]],
                      bass_pattern=[(0, 0), (1.5, 0), (2, 2), (3, 1)],
                      arp_pattern=[(0, 1), (0.5, 2), (1, 3), (1.5, 2), (2, 1), (2.5, 2), (3, 3), (3.5, 4)],
                      seed=33, shaker=True)


# ----------------------------------------------------------------------------- catalogue

def effects():
    """(clip name in the sound bank, file stem, maker)."""
    r = lambda s: random.Random(s)
    items = [("click", "click", lambda: fx_click(r(1)))]
    for i in range(10):
        items.append(("selecting[%d]" % i, "selecting_%d" % i, lambda i=i: fx_selecting(i)))
    for i, f in enumerate((420, 520, 620)):
        items.append(("pops[%d]" % i, "pops_%d" % i, lambda i=i, f=f: fx_pop(r(10 + i), f)))
    items.append(("appearStipedColorBomb", "appearStipedColorBomb", lambda: fx_appear_striped(r(20))))
    items.append(("complete[0]", "complete_0", lambda: fx_complete(True)))
    items.append(("complete[1]", "complete_1", lambda: fx_complete(False)))
    items.append(("shovel", "shovel", lambda: fx_shovel(r(30))))
    items.append(("swish[0]", "swish_0", lambda: fx_swish(r(40), True)))
    items.append(("swish[1]", "swish_1", lambda: fx_swish(r(41), False)))
    for i, f in enumerate((190, 160, 220)):
        items.append(("drop[%d]" % i, "drop_%d" % i, lambda i=i, f=f: fx_drop(r(50 + i), f)))
    items.append(("alert", "alert", fx_alert))
    items.append(("timeOut", "timeOut", lambda: fx_timeout(r(60))))
    for i in range(3):
        items.append(("star[%d]" % i, "star_%d" % i, lambda i=i: fx_star(i)))
    items.append(("gameOver[0]", "gameOver_0", lambda: fx_game_over(True)))
    items.append(("gameOver[1]", "gameOver_1", lambda: fx_game_over(False)))
    items.append(("cash", "cash", lambda: fx_cash(r(70))))
    for i, f in enumerate((1100, 1250, 980)):
        items.append(("destroy[%d]" % i, "destroy_%d" % i, lambda i=i, f=f: fx_destroy(r(80 + i), f)))
    items += [
        ("boostBomb", "boostBomb", lambda: fx_boost_bomb(r(90))),
        ("boostColorReplace", "boostColorReplace", lambda: fx_color_replace(r(91))),
        ("explosion", "explosion", lambda: fx_explosion(r(92))),
        ("getStarIngr", "getStarIngr", lambda: fx_get_star_ingr(r(93))),
        ("strippedExplosion", "strippedExplosion", lambda: fx_striped_explosion(r(94))),
        ("block_destroy", "block_destroy", lambda: fx_block_destroy(r(95))),
        ("wrongMatch", "wrongMatch", fx_wrong_match),
        ("noMatch", "noMatch", lambda: fx_no_match(r(96))),
        ("appearPackage", "appearPackage", lambda: fx_appear_package(r(97))),
        ("destroyPackage", "destroyPackage", lambda: fx_destroy_package(r(98))),
        ("colorBombExpl", "colorBombExpl", lambda: fx_color_bomb(r(99))),
        ("iceCrack", "iceCrack", lambda: fx_crack(r(100))),
        ("sfxExcellent", "sfxExcellent", lambda: fx_praise("excellent", r(101))),
        ("sfxGood", "sfxGood", lambda: fx_praise("good", r(102))),
        ("sfxGreat", "sfxGreat", lambda: fx_praise("great", r(103))),
    ]
    # Not in the sound bank: the typewriter's key clicks and the map's thunder decoration.
    for i, f in enumerate((2400, 2100, 2700)):
        items.append(("typeSoundEffects[%d]" % i, "typeSoundEffects_%d" % i, lambda i=i, f=f: fx_type(r(110 + i), f)))
    items.append(("thunder", "thunder", lambda: fx_thunder(r(120))))
    return items


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = []
    for clip, stem, make in effects():
        name = stem + ".wav"
        write_wav(os.path.join(OUT, name), finish(make()))
        lines.append((clip, name))
    sox = shutil.which("sox")
    if sox is None:
        sys.exit("sox not found: apt-get install sox libsox-fmt-all")
    with tempfile.TemporaryDirectory() as tmp:
        for clip, stem, make in (("music[0]", "music_map", music_map), ("music[1]", "music_level", music_level)):
            wav = os.path.join(tmp, stem + ".wav")
            write_wav(wav, make())
            subprocess.run([sox, wav, "-C", "4", os.path.join(OUT, stem + ".ogg")], check=True)
            lines.append((clip, stem + ".ogg"))
    with open(os.path.join(OUT, "manifest.txt"), "w") as f:
        f.write("# Sound clips of Bloomchain: clip name<TAB>file in assets/sounds.\n")
        f.write("# \"field[i]\" is entry i of a list field of the sound bank; music[0] is the map loop,\n")
        f.write("# music[1] the level loop. Made by scripts/make_sounds.py.\n")
        for clip, name in lines:
            f.write("%s\t%s\n" % (clip, name))
    print("wrote %d files into assets/sounds" % len(lines))


if __name__ == "__main__":
    main()
