#!/usr/bin/python3
"""A deterministic set for the similar-audio search: distinct sources of at
least 30 seconds and copies of each, with truth.tsv naming every file's
origin and kind of copy ("-" for a source).

Sources:
- speech: espeak-ng reading several texts in several voices;
- music: sox-synthesized, seeded sequences of chords and of plucked notes;
- sounds: the freedesktop sound theme's sounds (sound-theme-freedesktop),
  several joined where they are shorter than 15 s.

Copies of each source: MP3 at 320, 128 and 64 kbit/s, Ogg Vorbis at
qualities 6 and 1, FLAC, 6 dB quieter, 3 dB louder, 2 s of silence in front,
5 s cut at the end and 3 s cut at the start (the level and cut copies as
FLAC, so that they differ from their source in that alone).

Usage: make-audio-set.py SET_DIR
"""
import os
import random
import subprocess
import sys
import tempfile

TEXTS = [
    "The old lighthouse keeper climbed the winding stairs every evening, counting each of the two hundred "
    "and twelve steps, and lit the great lamp that warned the fishing boats away from the rocks below. "
    "On stormy nights he stayed awake until dawn, listening to the wind and the waves.",
    "To bake bread you need flour, water, salt and yeast. Mix them into a dough, knead it for ten minutes, "
    "and leave it somewhere warm until it has doubled in size. Then shape the loaf, let it rise again, and "
    "bake it in a hot oven for about forty minutes until the crust is golden brown.",
    "Trains leave the central station every quarter of an hour during the day. Passengers travelling to "
    "the airport should change at the second stop and take the express line, which runs without stopping "
    "and takes twenty minutes. Tickets can be bought from the machines on every platform.",
]
VOICES = ["en", "en-us+f3", "en+m7"]
COPIES = [
    ("mp3-320", "mp3", ["-c:a", "libmp3lame", "-b:a", "320k"]),
    ("mp3-128", "mp3", ["-c:a", "libmp3lame", "-b:a", "128k"]),
    ("mp3-64", "mp3", ["-c:a", "libmp3lame", "-b:a", "64k"]),
    ("ogg-q6", "ogg", ["-c:a", "libvorbis", "-q:a", "6"]),
    ("ogg-q1", "ogg", ["-c:a", "libvorbis", "-q:a", "1"]),
    ("flac", "flac", ["-c:a", "flac"]),
    ("minus6db", "flac", ["-af", "volume=-6dB", "-c:a", "flac"]),
    ("plus3db", "flac", ["-af", "volume=3dB", "-c:a", "flac"]),
    ("silence2s", "flac", ["-af", "adelay=2000:all=1", "-c:a", "flac"]),
    ("cut-end", "flac", ["-c:a", "flac", "-t", "END5"]),
    ("cut-start", "flac", ["-ss", "3", "-c:a", "flac"]),
]


def run(*args):
    subprocess.run(args, check=True, stdin=subprocess.DEVNULL)


def duration(path):
    out = subprocess.run(["soxi", "-D", path], check=True, capture_output=True, text=True).stdout
    return float(out)


def to_wav(src, dst, minimum=30.0):
    """Resampled to 44.1 kHz stereo, repeated up to `minimum` seconds."""
    parts = [src]
    while duration(src) * len(parts) < minimum:
        parts.append(src)
    run("sox", *parts, "-r", "44100", "-c", "2", "-b", "16", dst)


def speech(tmp, out):
    names = []
    for i, text in enumerate(TEXTS):
        voice = VOICES[i % len(VOICES)]
        raw = os.path.join(tmp, "speech%d.wav" % i)
        run("espeak-ng", "-v", voice, "-s", "150", "-w", raw, text)
        name = "speech%d.wav" % i
        to_wav(raw, os.path.join(out, name))
        names.append(name)
    return names


def music(tmp, out):
    names = []
    for kind in ("chords", "plucks"):
        for seed in (1, 2, 3):
            r = random.Random("%s%d" % (kind, seed))
            parts = []
            for n in range(48 if kind == "chords" else 120):
                root = r.randrange(0, 24) - 12
                part = os.path.join(tmp, "%s%d-%03d.wav" % (kind, seed, n))
                if kind == "chords":
                    tones = ["pluck", "%%%d" % root, "pluck", "%%%d" % (root + 4), "pluck", "%%%d" % (root + 7)]
                    run("sox", "-n", "-r", "44100", "-c", "1", part, "synth", "0.75", *tones, "gain", "-6")
                else:
                    run("sox", "-n", "-r", "44100", "-c", "1", part, "synth", "0.3", "pluck", "%%%d" % root,
                        "gain", "-3")
                parts.append(part)
            name = "%s%d.wav" % (kind, seed)
            run("sox", *parts, "-r", "44100", "-c", "2", os.path.join(out, name))
            names.append(name)
    return names


def sounds(tmp, out):
    folder = "/usr/share/sounds/freedesktop/stereo"
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".oga"))
    names = []
    # Distinct sounds joined in turn until each source holds 30 s.
    groups, current, length = [], [], 0.0
    for f in files:
        wav = os.path.join(tmp, os.path.basename(f) + ".wav")
        run("sox", f, "-r", "44100", "-c", "2", "-b", "16", wav)
        current.append(wav)
        length += duration(wav)
        if length >= 30.0:
            groups.append(current)
            current, length = [], 0.0
    for i, group in enumerate(groups[:3]):
        name = "sounds%d.wav" % i
        run("sox", *group, os.path.join(out, name))
        names.append(name)
    return names


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        sources = speech(tmp, out) + music(tmp, out) + sounds(tmp, out)
    for source in sources:
        rows.append((source, "-", "source"))
        base = os.path.splitext(source)[0]
        src = os.path.join(out, source)
        for kind, ext, args in COPIES:
            args = [("%.3f" % (duration(src) - 5.0)) if a == "END5" else a for a in args]
            name = "%s-%s.%s" % (base, kind, ext)
            run("ffmpeg", "-nostdin", "-v", "error", "-y", "-i", src, *args, os.path.join(out, name))
            rows.append((name, source, kind))
    with open(os.path.join(out, "truth.tsv"), "w") as f:
        f.write("name\torigin\tkind\n")
        for row in rows:
            f.write("\t".join(row) + "\n")
    print("%d sources, %d files" % (len(sources), len(rows)))


if __name__ == "__main__":
    main()
