"""Ionosonde soundings in Python: the suite's sounding reader, echo physics, scaler and
pictures, with every echo quantity as a numpy array.

    import soundings
    s = soundings.open("samples/95123000.SND")
    s.header["time"], len(s), s.freq_hz, s.range_km, s.colour
    df = s.to_pandas()          # one row per echo, the columns of `snddump --echoes`
    ds = s.to_xarray()          # dimension "echo", coordinates pset, frequency, range

Every function has a docstring: help(soundings.open).
"""

import json as _json

from ._core import QUALITY_NAMES, Mapping, PulseSet, Sounding, open, read_dir  # noqa: F401
from . import _core

__all__ = ["open", "read_dir", "scale", "render", "Sounding", "PulseSet", "Mapping"]


def render(sounding_or_path, kind="ionogram", mouse=False):
    """render(sounding_or_path, kind="ionogram"|"map", mouse=False) -> numpy.ndarray

    The sounding drawn as novareel draws it with its default settings (exactly sndexport's
    picture): a (480, 640, 3) uint8 RGB array. kind "map" gives the Spotgrid map; mouse=True
    the layout with the function-key legend column. Thread-safe: each call draws in a screen
    of its own with the GIL released, so threads may render at once. Raises
    FileNotFoundError for a missing file and ValueError (with the viewer's message) for a file
    novareel passes over.
    """
    return _core._render(sounding_or_path, kind, mouse)


def scale(sounding_or_path):
    """scale(sounding_or_path) -> dict

    Scales a sounding (a Sounding from open(), or a path) with the suite's automatic scaler,
    exactly as `sndscale --format json` does, and returns its record: "file", "time_utc",
    "station", "mode", "characteristics" (each URSI characteristic by its column name, e.g.
    "foF2", "hpF", "M3000F2", with its URSI code, name, units, "value" (None where the
    ionogram does not show it), "confidence", the URSI letters and a note), "traces" (per
    layer and polarization the frequency, range, amplitude, position and Doppler lists),
    "drift" (vx, vy, vz in m/s with the residual), "flags", "gyro_mhz" and "stepping".
    Raises FileNotFoundError for a missing file and ValueError when the file is not a
    sounding or not of a mode the scaler reads (I, B).
    """
    return _json.loads(_core._scale_json(sounding_or_path))["soundings"][0]

# The columns of `snddump --echoes`, in its order, with the Sounding attribute each comes from.
# "file" and "time_utc" are per sounding.
ECHO_COLUMNS = [
    ("pset", "pset"),
    ("freq_hz", "freq_hz"),
    ("tik", "tik"),
    ("mean_noise", "mean_noise"),
    ("range_bin", "range_bin"),
    ("range_km", "range_km"),
    ("colour_phase_rad", "colour_phase"),
    ("echo_colour", "colour"),
    ("east_phase_rad", "east_phase"),
    ("east_baseline_m", "east_baseline"),
    ("north_phase_rad", "north_phase"),
    ("north_baseline_m", "north_baseline"),
    ("k_phase_rad", "k_phase"),
    ("east_km", "east_km"),
    ("north_km", "north_km"),
    ("doppler_mps", "doppler_mps"),
]


def _quality(self):
    """The arrival-position quality of each echo as text: "ok", "off_vertical" or "impossible"
    (the quality column of snddump --echoes)."""
    import numpy as np
    return np.array(QUALITY_NAMES, dtype=object)[self.quality_code]


def _require(package, purpose):
    try:
        return __import__(package)
    except ImportError as e:
        raise ImportError(
            f"{purpose} needs the {package} package, which is not installed "
            f"(Debian: apt-get install python3-{package}; else pip install {package})"
        ) from e


def _to_pandas(self):
    """to_pandas() -> pandas.DataFrame

    One row per echo with the columns of `snddump --echoes` (file, time_utc, pset, freq_hz,
    tik, mean_noise, range_bin, range_km, colour_phase_rad, echo_colour, east_phase_rad,
    east_baseline_m, north_phase_rad, north_baseline_m, k_phase_rad, east_km, north_km,
    doppler_mps, quality), plus amplitude. Raises ImportError with a clear message when pandas is not
    installed. Concatenate the frames of several soundings with pandas.concat.
    """
    pd = _require("pandas", "Sounding.to_pandas()")
    n = len(self.pset)
    data = {"file": [self.path] * n,
            "time_utc": pd.Series([self.header["time"]] * n, dtype="datetime64[ns, UTC]")}
    for name, attr in ECHO_COLUMNS:
        data[name] = getattr(self, attr)
    data["quality"] = pd.Categorical.from_codes(self.quality_code, categories=list(QUALITY_NAMES))
    data["amplitude"] = self.amplitude
    return pd.DataFrame(data)


def _to_xarray(self):
    """to_xarray() -> xarray.Dataset

    The echo quantities as data variables over the dimension "echo", with the coordinates
    pset, frequency (Hz) and range (km), and the header's time, site and mode as attributes.
    Raises ImportError with a clear message when xarray is not installed.
    """
    xr = _require("xarray", "Sounding.to_xarray()")
    coords = {"pset": ("echo", self.pset), "frequency": ("echo", self.freq_hz),
              "range": ("echo", self.range_km)}
    data_vars = {}
    for name, attr in ECHO_COLUMNS:
        if attr in ("pset", "freq_hz", "range_km"):
            continue
        data_vars[name] = ("echo", getattr(self, attr))
    data_vars["amplitude"] = ("echo", self.amplitude)
    data_vars["quality"] = ("echo", self.quality.astype(str))
    h = self.header
    attrs = {"file": self.path, "time_utc": h["time"].isoformat(), "site": h["site"],
             "mode": h["mode"], "warnings": "; ".join(self.warnings)}
    ds = xr.Dataset(data_vars, coords=coords, attrs=attrs)
    ds["frequency"].attrs["units"] = "Hz"
    ds["range"].attrs["units"] = "km"
    return ds


Sounding.quality = property(_quality)
Sounding.to_pandas = _to_pandas
Sounding.to_xarray = _to_xarray
