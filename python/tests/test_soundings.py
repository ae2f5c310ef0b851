"""The soundings module against the suite's own tools: its echo vectors equal snddump's
CSV, its header and warnings equal the files' damage, its sample arrays view the file in place,
its errors are Python's, and reading on threads gives what one thread gives."""
import csv
import io
import math
import subprocess
import sys

import numpy as np
import pytest

import soundings
from conftest import tool

GOOD = ["95123000", "95123001", "95123002", "95123003", "95123004", "95123005", "95123010",
        "95123011", "95123012", "95123013"]


def snddump_rows(path):
    out = subprocess.run([tool("snddump"), "--echoes", str(path)], check=True,
                         capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


# The module's attribute for each snddump column it carries, and how a cell reads.
COLUMNS = [("pset", "pset", int), ("freq_hz", "freq_hz", float), ("tik", "tik", int),
           ("mean_noise", "mean_noise", int), ("range_bin", "range_bin", int),
           ("range_km", "range_km", float), ("colour_phase_rad", "colour_phase", float),
           ("echo_colour", "colour", int), ("east_phase_rad", "east_phase", float),
           ("east_baseline_m", "east_baseline", float), ("north_phase_rad", "north_phase", float),
           ("north_baseline_m", "north_baseline", float), ("k_phase_rad", "k_phase", float),
           ("east_km", "east_km", float), ("north_km", "north_km", float),
           ("doppler_mps", "doppler_mps", int)]


@pytest.mark.parametrize("name", GOOD + ["95123015", "95123020", "95123021", "95123022"])
def test_echo_vectors_equal_snddump(samples, name):
    path = samples / f"{name}.SND"
    s = soundings.open(str(path))
    rows = snddump_rows(path)
    assert len(s.pset) == len(rows)
    for column, attr, read in COLUMNS:
        got = getattr(s, attr)
        want = np.array([read(r[column]) for r in rows], dtype=got.dtype if rows else None)
        if got.dtype.kind == "f":
            # snddump writes the shortest text that reads back to the same double: exact.
            np.testing.assert_array_equal(got, want, err_msg=column)
        else:
            assert (got == want).all(), column
    assert list(s.quality) == [r["quality"] for r in rows]
    df = s.to_pandas()
    assert list(df.columns[:2]) == ["file", "time_utc"]
    assert [c for c in df.columns if c != "amplitude"] == list(rows[0].keys()) if rows else True
    if rows:
        assert list(df["time_utc"].dt.strftime("%Y-%m-%dT%H:%M:%SZ")) == [r["time_utc"] for r in rows]
    assert [c for c, _, _ in COLUMNS] == [c for c in df.columns if c in dict((c, 1) for c, _, _ in COLUMNS)]
    assert len(df) == len(rows)


def test_header_and_pulse_sets(samples):
    s = soundings.open(str(samples / "95123000.SND"))
    h = s.header
    assert h["time"].tzinfo is not None and h["time"].utcoffset().total_seconds() == 0
    assert h["mode"] == "I" and h["site"] == "WK"
    assert h["time"].timestamp() == h["first_pulse"]
    assert len(s) == 400 and s.warnings == []
    assert [p.index for p in s][:3] == [0, 1, 2]
    assert s[-1].index == 399
    with pytest.raises(IndexError):
        s[400]
    assert sum(p.n_echoes for p in s) == len(s.freq_hz)
    assert s[0].freq_hz == 1e6


@pytest.mark.parametrize("name, warning, pulse_sets", [
    ("95123015", "Incorrect number of PCTs", None),
    ("95123022", "File Read Error (Data)", None),
    ("95123023", None, 0),
    ("95123021", None, None),
])
def test_damaged_files_give_warnings_not_errors(samples, name, warning, pulse_sets):
    s = soundings.open(str(samples / f"{name}.SND"))
    if warning is None:
        assert s.warnings == []
    else:
        assert any(warning in w for w in s.warnings), s.warnings
    if pulse_sets is not None:
        assert len(s) == pulse_sets


@pytest.mark.parametrize("name, error, text", [
    ("missing.SND", FileNotFoundError, "missing.SND"),
    ("OPERLOG.TXT", ValueError, "Unable to read SCT"),
    ("95123000.IRG", ValueError, "Unable to read SCT"),
    ("95123014.SND", ValueError, "Unexpected Length of SCT"),
    (".", IsADirectoryError, ""),
])
def test_errors(samples, name, error, text):
    with pytest.raises(error, match=text.replace("(", r"\(")):
        soundings.open(str(samples / name))


def test_samples_view_the_file_in_place(samples):
    path = samples / "95123000.SND"
    s = soundings.open(str(path))
    raw = np.frombuffer(path.read_bytes(), dtype="<i2")
    w = s.words_per_echo
    ps = s[10]
    a = ps.samples
    assert a.dtype == np.int16 and a.shape == (ps.n_echoes, (w - 1) // 2, 2)
    assert a.base is s.mapping and s.mapping.size == path.stat().st_size
    assert not a.flags.writeable or not a.flags.owndata
    # The records of pulse set 10 in the file: after the header and the records before it.
    offset = 666 + sum(22 + p.n_echoes * 2 * w for p in list(s)[:10]) + 22
    words = raw[offset // 2: offset // 2 + ps.n_echoes * w].reshape(ps.n_echoes, w)
    np.testing.assert_array_equal(a.reshape(ps.n_echoes, -1), words[:, 1:])
    np.testing.assert_array_equal(ps.range_bin, words[:, 0].astype(np.uint16))
    # The whole sounding's samples: every pulse set's records in order.
    np.testing.assert_array_equal(s.samples, np.concatenate([p.samples for p in s]))
    # The arrays outlive the Sounding object.
    del s, ps
    assert a.sum() == words[:, 1:].sum()


def test_read_dir_on_threads_equals_one_thread(samples):
    one = soundings.read_dir(str(samples), threads=1, skip_bad=True)
    eight = soundings.read_dir(str(samples), threads=8, skip_bad=True)
    assert [s.path for s in one] == [s.path for s in eight] == sorted(s.path for s in one)
    assert len(one) == len(list(samples.glob("*.SND"))) - 1  # the 665-byte-length header
    for a, b in zip(one, eight):
        np.testing.assert_array_equal(a.east_km, b.east_km)
    with pytest.raises(ValueError):
        soundings.read_dir(str(samples), threads=4)
    with pytest.raises(FileNotFoundError):
        soundings.read_dir(str(samples / "nowhere"))


def test_to_xarray(samples):
    s = soundings.open(str(samples / "95123002.SND"))
    ds = s.to_xarray()
    assert ds.sizes["echo"] == len(s.pset)
    np.testing.assert_array_equal(ds["frequency"].values, s.freq_hz)
    np.testing.assert_array_equal(ds["range"].values, s.range_km)
    assert ds.attrs["site"] == "TR"


def test_missing_pandas_gives_a_clear_import_error(samples, monkeypatch):
    s = soundings.open(str(samples / "95123000.SND"))
    monkeypatch.setitem(sys.modules, "pandas", None)
    monkeypatch.setitem(sys.modules, "xarray", None)
    with pytest.raises(ImportError, match="needs the pandas package"):
        s.to_pandas()
    with pytest.raises(ImportError, match="needs the xarray package"):
        s.to_xarray()


def test_fuzz_corpus_never_crashes(samples, tmp_path):
    import pathlib
    seeds = pathlib.Path(__file__).resolve().parents[2] / "tests" / "fuzz" / "seeds"
    inputs = sorted(seeds.iterdir()) + sorted(samples.iterdir())
    # Every truncation of a good file too: each must open or raise ValueError, never crash.
    good = (samples / "95123003.SND").read_bytes()
    for n in list(range(0, 700, 37)) + list(range(700, len(good), 997)):
        cut = tmp_path / f"cut{n}.SND"
        cut.write_bytes(good[:n])
        inputs.append(cut)
    assert len(inputs) > 20
    for path in inputs:
        try:
            soundings.scale(str(path))
        except ValueError:
            pass
        try:
            s = soundings.open(str(path))
        except ValueError:
            continue
        assert len(s.pset) == len(s.samples) == sum(p.n_echoes for p in s)
        assert np.all(np.isfinite(s.amplitude))
        assert all(math.isfinite(float(x)) or math.isnan(float(x)) for x in s.east_km[:5])


@pytest.mark.parametrize("name", ["95123000", "95123002", "95123005"])
def test_scale_equals_sndscale_json(samples, name):
    import json
    path = str(samples / f"{name}.SND")
    out = subprocess.run([tool("sndscale"), "--format", "json", path], check=True,
                         capture_output=True, text=True).stdout
    want = json.loads(out)["soundings"][0]
    assert soundings.scale(path) == want
    assert soundings.scale(soundings.open(path)) == want


def test_scale_errors(samples):
    with pytest.raises(FileNotFoundError):
        soundings.scale(str(samples / "missing.SND"))
    with pytest.raises(ValueError):
        soundings.scale(str(samples / "OPERLOG.TXT"))
    with pytest.raises(ValueError, match="mode"):
        soundings.scale(str(samples / "95123011.SND"))  # P mode


@pytest.mark.parametrize("name, kind, mouse", [("95123000", "ionogram", False),
                                               ("95123002", "map", False),
                                               ("95123011", "ionogram", True)])
def test_render_equals_sndexport(samples, tmp_path, name, kind, mouse):
    from PIL import Image  # python3-pil, installed by scripts/setup
    path = str(samples / f"{name}.SND")
    args = [tool("sndexport"), "-j", "1", "-o", str(tmp_path)]
    if kind == "map":
        args.append("--map")
    if mouse:
        args.append("--mouse")
    subprocess.run(args + [path], check=True, capture_output=True)
    png = tmp_path / (f"{name}.SND-map.png" if kind == "map" else f"{name}.SND.png")
    want = np.asarray(Image.open(png).convert("RGB"))
    got = soundings.render(path, kind=kind, mouse=mouse)
    assert got.shape == (480, 640, 3) and got.dtype == np.uint8
    np.testing.assert_array_equal(got, want)


def test_render_on_threads_and_errors(samples):
    from concurrent.futures import ThreadPoolExecutor
    names = ["95123000", "95123001", "95123002", "95123003", "95123004", "95123005"] * 2
    alone = {n: soundings.render(str(samples / f"{n}.SND")) for n in names}
    with ThreadPoolExecutor(8) as pool:
        together = list(pool.map(lambda n: soundings.render(str(samples / f"{n}.SND")), names))
    for n, picture in zip(names, together):
        np.testing.assert_array_equal(picture, alone[n])
    with pytest.raises(FileNotFoundError):
        soundings.render(str(samples / "missing.SND"))
    with pytest.raises(ValueError, match="Unexpected Length of SCT"):
        soundings.render(str(samples / "95123014.SND"))
    with pytest.raises(ValueError, match="kind"):
        soundings.render(str(samples / "95123000.SND"), kind="spiral")
