#!/usr/bin/env python3
"""The reference check catches each kind of drift: run on a copy of the
headers and docs/api.md with one change each, it must fail with the message
that names the change, and pass on the copy unchanged.
Usage: api_reference_cases.py SOURCE_DIR
"""
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from api_reference_test import check  # noqa: E402

source = Path(sys.argv[1])


def edit(path, old, new):
    text = path.read_text()
    assert old in text, f"{path.name} no longer holds {old!r}: update this case"
    path.write_text(text.replace(old, new, 1))


# (what the change is, the change on the copy, a text the report must hold)
CASES = [
    ("a new function in a header",
     lambda root: edit(root / "include/raster/core.h", "void ClearDevice() noexcept;",
                       "void ClearDevice() noexcept;\nvoid ClearRow(int32_t y) noexcept;"),
     "graphics::ClearRow (function, include/raster/core.h:"),
    ("a new constant among several on one line",
     lambda root: edit(root / "include/raster/keys.h", "kF11 = 0x57, kF12 = 0x58;",
                       "kF11 = 0x57, kF12 = 0x58, kPause = 0x45;"),
     "services::scan::kPause"),
    ("a new struct member",
     lambda root: edit(root / "include/raster/input.h", "  int16_t value = 0;", "  int16_t value = 0;\n  int16_t dz = 0;"),
     "does not mention its member dz"),
    ("a new enumerator",
     lambda root: edit(root / "include/raster/sound.h", "kSine, kNoise", "kSine, kNoise, kPulse"),
     "does not mention its member kPulse"),
    ("an entry for nothing",
     lambda root: edit(root / "docs/api.md", "| `ClearDevice()` |", "| `ClearDevices()` |"),
     "ClearDevices is not declared in <raster/core.h>"),
    ("an entry in the wrong header's section",
     lambda root: edit(root / "docs/api.md", "| `Setting(name)` |", "| `Setting(name)` | x |\n| `ReadLine()` |"),
     "ReadLine is not declared in <raster/settings.h>"),
    ("a name described twice differently",
     lambda root: edit(root / "docs/api.md", "| `Sync()` |", "| `Sync()` | waits |\n| `Sync()` |"),
     "Sync is described twice (differently)"),
    ("a setting no source reads",
     lambda root: edit(root / "docs/api.md", "| `RASTER_AUDIO` |", "| `RASTER_AUDIOS` |"),
     "the setting RASTER_AUDIOS is read by no source"),
    ("a setting read but not listed",
     lambda root: edit(root / "src/display/display_settings.cpp", 'Setting("RASTER_SNAPSHOT")',
                       'Setting("RASTER_SNAPSHOT_DIR")'),
     "the setting RASTER_SNAPSHOT_DIR is missing"),
    ("a declaration hidden in an old path's folder",
     lambda root: (root / "include/raster/platform/extra.h").write_text("#pragma once\nvoid Extra();\n"),
     "include/raster/platform/extra.h is in a folder of old paths but is not a forward"),
]

failures = 0
with tempfile.TemporaryDirectory() as work:
    for number, (what, change, expected) in enumerate([("nothing", lambda root: None, None)] + CASES):
        root = Path(work) / str(number)
        for folder in ("include", "docs", "src", "demo", "examples"):
            shutil.copytree(source / folder, root / folder)
        change(root)
        problems = check(root)
        if expected is None:
            ok = not problems
        else:
            ok = any(expected in problem for problem in problems)
        if not ok:
            failures += 1
            print(f"FAIL: {what}: expected {expected!r}, the check said: {problems}")
        else:
            print(f"ok: {what}")
sys.exit(1 if failures else 0)
