#!/usr/bin/env python3
"""Speed of the soundings module: open plus every echo vector of a typical sounding, against
a pure-Python reader of the same file (struct and numpy.frombuffer per record, numpy for the
phases); read_dir of many typical soundings on 8 threads against one.

    PYTHONPATH=build/python python3 bench/python_soundings.py [build/bin]
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np

import soundings

C_PRIME = 47713451.59  # speed of light / 2 pi, m/s
KM_PER_BIN = 0.15


def wrap(x):
    return (x + math.pi) % (2 * math.pi) - math.pi


def pure_python_read(path):
    """The general-site echo quantities of every echo, read record by record."""
    data = open(path, "rb").read()
    pulses, = struct.unpack_from("<H", data, 310)
    adcs1, = struct.unpack_from("<H", data, 160 + 24 + 12)
    tx_rate, = struct.unpack_from("<H", data, 160 + 24 + 6)
    w = (pulses * adcs1 + 1) & 0xFFFF
    cols = {k: [] for k in ("pset", "freq_hz", "range_km", "colour_phase", "colour", "east_km",
                            "north_km", "doppler_mps", "mean_noise", "amplitude")}
    pos, index = 666, 0
    while pos + 22 <= len(data):
        length, _, base_freq, _, _, _, _, noise, n = struct.unpack_from("<HHiiHHHHH", data, pos)
        if length == 0 or length >= 32768:
            break
        freq = base_freq * 100.0
        for e in range(n):
            rec = np.frombuffer(data, dtype="<i2", count=w, offset=pos + 22 + 2 * w * e)
            iq = rec[1:17].astype(np.float64).reshape(8, 2)
            ph = np.arctan2(iq[:, 1], iq[:, 0])
            rng = int(rec[0]) & 0xFFFF
            r_km = rng * KM_PER_BIN
            cp = wrap(ph[1] - ph[0])
            east = wrap(ph[4] - ph[5])
            north = wrap(ph[7] - ph[6])
            k = wrap(ph[4] - ph[0] - ph[7] + ph[1])
            cols["pset"].append(index)
            cols["freq_hz"].append(freq)
            cols["range_km"].append(r_km)
            cols["colour_phase"].append(cp)
            cols["colour"].append(10 if cp < 0 else 12 if cp > 0 else 14)
            cols["east_km"].append(C_PRIME / (freq * -30.05) * r_km * east if freq else 0.0)
            cols["north_km"].append(C_PRIME / (freq * 30.1) * r_km * north if freq else 0.0)
            cols["doppler_mps"].append(int(-k * (tx_rate / (2 * freq)) * C_PRIME) if freq else 0)
            cols["mean_noise"].append(noise)
            cols["amplitude"].append(math.sqrt(float((iq ** 2).sum()) / 8))
        pos += length
        index += 1
    return {k: np.array(v) for k, v in cols.items()}


def per_call(fn, seconds=1.0):
    n, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        fn()
        n += 1
    return (time.perf_counter() - start) / n


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
    work = tempfile.mkdtemp()
    try:
        subprocess.run([os.path.join(bin_dir, "sndsynth"), work], check=True,
                       stdout=subprocess.DEVNULL)
        typical = os.path.join(work, "95123000.SND")

        def module_read():
            s = soundings.open(typical)
            return [s.pset, s.freq_hz, s.range_bin, s.range_km, s.mean_noise, s.colour_phase,
                    s.colour, s.east_km, s.north_km, s.doppler_mps, s.amplitude, s.samples]

        t_module = per_call(module_read)
        t_pure = per_call(lambda: pure_python_read(typical), 2.0)
        ours = soundings.open(typical)
        pure = pure_python_read(typical)
        assert np.array_equal(pure["colour"], ours.colour), "the pure-Python reader differs"
        print(f"open + all echo vectors, typical sounding ({len(ours.pset)} echoes): "
              f"{t_module * 1e3:.3f} ms")
        print(f"pure-Python reader (struct, numpy.frombuffer per record): {t_pure * 1e3:.1f} ms "
              f"= {t_pure / t_module:.0f}x slower")

        folder = os.path.join(work, "many")
        os.mkdir(folder)
        for i in range(200):
            shutil.copy(typical, os.path.join(folder, f"{i:04d}.SND"))
        soundings.read_dir(folder, threads=8)  # page cache warm
        t1 = per_call(lambda: soundings.read_dir(folder, threads=1), 2.0)
        t8 = per_call(lambda: soundings.read_dir(folder, threads=8), 2.0)
        print(f"read_dir of 200 typical soundings: 1 thread {t1 * 1e3:.1f} ms, "
              f"8 threads {t8 * 1e3:.1f} ms = {t1 / t8:.1f}x ({os.cpu_count()} cores)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
