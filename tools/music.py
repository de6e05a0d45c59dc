"""Background music: 120 beats per minute, a kick 250 ms into every 500 ms period, hi-hats,
an off-beat bass line, a pad and (in some sections) an arpeggio, over the chords
Am F C G. 14 sections of 8 s (112 s). Every section is rendered circularly (a note that
runs past its end continues at its start) and the voices that differ between sections
end inside them, so the track loops seamlessly."""
import array
import math
import os
import subprocess
import wave

RATE = 44100
SECTION = 8 * RATE
CHORDS = [(57, 60, 64), (53, 57, 60), (60, 64, 67), (55, 59, 62)]  # Am, F, C, G
ROOTS = [33, 29, 36, 31]
FORM = "IAABBABBAABBAA"  # I: intro (no bass), A: with bass, B: with bass and arpeggio


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


class Noise:
    """Deterministic white noise (linear congruential generator)."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / float(0x3FFFFFFF) - 1.0


def kick():
    n = int(0.24 * RATE)
    out = array.array("d", bytes(8 * n))
    phase = 0.0
    noise = Noise(7)
    for i in range(n):
        t = i / RATE
        f = 48.0 + 120.0 * math.exp(-t / 0.03)
        phase += 2.0 * math.pi * f / RATE
        env = math.exp(-t / 0.11) * min(1.0, (n - i) / (0.02 * RATE))
        click = noise.next() * math.exp(-t / 0.002) * 0.3
        out[i] = math.sin(phase) * env + click
    return out


def hat(length, decay, seed):
    n = int(length * RATE)
    out = array.array("d", bytes(8 * n))
    noise = Noise(seed)
    prev = 0.0
    for i in range(n):
        t = i / RATE
        x = noise.next()
        out[i] = (x - prev) * 0.5 * math.exp(-t / decay) * min(1.0, (n - i) / 64.0)
        prev = x
    return out


def bass_note(note):
    n = int(0.22 * RATE)
    f = midi_hz(note)
    out = array.array("d", bytes(8 * n))
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.005) * math.exp(-t / 0.12) * min(1.0, (n - i) / (0.02 * RATE))
        w = 2.0 * math.pi * f * t
        s = sum(math.sin(k * w) / k ** 1.6 for k in range(1, 7))
        out[i] = s * env
    return out


def pluck(note):
    n = int(0.22 * RATE)
    f = midi_hz(note)
    out = array.array("d", bytes(8 * n))
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / 0.003) * math.exp(-t / 0.07) * min(1.0, (n - i) / (0.02 * RATE))
        w = 2.0 * math.pi * f * t
        out[i] = (math.sin(w) + 0.25 * math.sin(3 * w) + 0.1 * math.sin(5 * w)) * env
    return out


def place(buf, sound, start, gain):
    """Adds `sound` into the circular buffer `buf` from sample `start` on."""
    n = len(buf)
    for i, v in enumerate(sound):
        buf[(start + i) % n] += v * gain


def pad_layer():
    """The pad, the same in every section: one chord per bar, bars starting on the kick."""
    buf = array.array("d", bytes(8 * SECTION))
    bar = 2 * RATE
    for b, chord in enumerate(CHORDS):
        start = int(0.25 * RATE) + b * bar
        for note in chord:
            f = midi_hz(note)
            for detune in (0.9985, 1.0015):
                w = 2.0 * math.pi * f * detune / RATE
                for i in range(bar):
                    t = i / RATE
                    env = min(1.0, t / 0.35) * min(1.0, (bar - i) / (0.35 * RATE))
                    x = w * i
                    buf[(start + i) % SECTION] += (math.sin(x) + 0.3 * math.sin(2 * x)) * env * 0.03
    return buf


def section(kind, sounds, pad):
    buf = array.array("d", pad)
    period = RATE // 2
    for k in range(16):  # 16 beats of 500 ms
        place(buf, sounds["kick"], int(0.25 * RATE) + k * period, 1.0)
        place(buf, sounds["open_hat"], k * period, 0.22)
        place(buf, sounds["closed_hat"], k * period + period // 4, 0.08)
        place(buf, sounds["closed_hat"], k * period + 3 * period // 4, 0.06)
        chord = (k // 4 - (1 if k % 4 == 0 else 0)) % 4  # the chord that sounds at this off-beat
        if kind in "AB":
            root = ROOTS[chord] + (12 if k % 4 == 2 else 0)
            place(buf, sounds["bass"][root], k * period, 0.32)
    if kind == "B":
        for k in range(32):  # eighth notes from the first kick on
            start = int(0.25 * RATE) + k * (RATE // 4)
            chord = CHORDS[(k // 8) % 4]
            note = chord[[0, 1, 2, 1][k % 4]] + 12
            place(buf, sounds["pluck"][note], start, 0.1)
    return buf


def render():
    sounds = {
        "kick": kick(),
        "open_hat": hat(0.07, 0.025, 3),
        "closed_hat": hat(0.03, 0.008, 5),
        "bass": {r + o: bass_note(r + o) for r in ROOTS for o in (0, 12)},
        "pluck": {n + 12: pluck(n + 12) for c in CHORDS for n in c},
    }
    pad = pad_layer()
    sections = {kind: section(kind, sounds, pad) for kind in set(FORM)}
    track = array.array("d")
    for kind in FORM:
        track.extend(sections[kind])
    peak = max(abs(v) for v in track)
    g = 0.89 / peak * 32767.0
    return array.array("h", (int(round(v * g)) for v in track))


def write_all(directory, workdir):
    pcm = render()
    wav_path = os.path.join(workdir, "bgmusic.wav")
    with wave.open(wav_path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    mp3_path = os.path.join(directory, "bgmusic.mp3")
    # The Info tag lame writes records its encoder delay and padding, from which gapless
    # decoders (libmpg123 by default) restore the exact original samples.
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", "112", "--noreplaygain", wav_path, mp3_path],
                   check=True)
    return len(pcm) / RATE
