"""Shared fixtures: the tools of the build and the sample soundings sndsynth writes."""
import os
import pathlib
import subprocess

import pytest

BIN = pathlib.Path(os.environ.get("SND_BIN_DIR", "build/bin"))


def tool(name):
    path = BIN / name
    if not path.exists():
        pytest.fail(f"{path} is not built (SND_BIN_DIR={BIN})")
    return str(path)


@pytest.fixture(scope="session")
def samples(tmp_path_factory):
    """The folder of sndsynth's sample soundings (with the damaged ones and two non-soundings)."""
    folder = tmp_path_factory.mktemp("samples")
    subprocess.run([tool("sndsynth"), str(folder)], check=True, stdout=subprocess.DEVNULL)
    return folder
