#!/usr/bin/env python3
"""The code blocks of README.md and docs/*.md work as shown.

- Every ```cpp block is a whole program: each is built, one target each in
  one CMake project, against the package installed into a temporary prefix
  (find_package(raster)). A part of a program is fenced ```cpp excerpt.
- Every ```sh block is run: either by CI, word for word (each of its
  commands is a line of .ci/run, as the README's test command is), or here:
  a block that follows a program on its page is run in a fresh folder that
  holds that program as app.cpp, with pkg-config and CMake finding the
  installed package, headless, with two presses of the right arrow and Esc
  on standard input; it must end with 0 and leave the snapshot of what the
  program showed. A block that is neither is fenced ```sh excerpt.
Usage: docs_blocks_test.py CMAKE BUILD_DIR SOURCE_DIR CXX [CONFIG]
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

cmake, build, source, cxx = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3]), sys.argv[4]
config = sys.argv[5] if len(sys.argv) > 5 else ""
problems = []

# What the blocks run here type, and what the README's program must show
# after it: its disc moved two steps right, from x = 320 to 336.
KEYS = b"\x1b[C\x1b[C\x1b"
YELLOW = (255, 251, 0)  # FFC0h widened by bit replication
EXPECTED_PIXELS = {"README.md": [((336, 240), YELLOW), ((354, 240), YELLOW), ((310, 240), (0, 0, 0))]}


def blocks(page):
    """(info, first line number of the code, code) for each fenced block."""
    found, info, start, code = [], None, 0, []
    for number, line in enumerate(page.read_text().splitlines(), 1):
        if info is None and line.startswith("```"):
            info, start, code = line[3:].strip(), number + 1, []
        elif info is not None and line.startswith("```"):
            found.append((info, start, "\n".join(code) + "\n"))
            info = None
        elif info is not None:
            code.append(line)
    return found


def command_lines(code):
    lines = []
    for line in code.splitlines():
        line = re.sub(r"\s+#.*$", "", line).strip()
        if line and not line.startswith("#"):
            lines.append(line)
    return lines


def read_png_rgb(path):
    """The pixels of an 8-bit RGB, non-interlaced PNG, as the snapshot writes it."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 2, 0), f"{path}: not 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return lambda x, y: tuple(rows[y][3 * x:3 * x + 3])


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
ci_lines = set(line.strip() for line in (source / ".ci" / "run").read_text().splitlines())
programs, runs = [], []
for page in pages:
    name = page.relative_to(source).as_posix()
    last_program = None
    for info, line, code in blocks(page):
        language, _, kind = info.partition(" ")
        if language in ("cpp", "c++", "sh", "bash", "shell", "console") and kind not in ("", "excerpt"):
            problems.append(f"{name}:{line - 1}: ```{info}: a code block is ```{language} or ```{language} excerpt")
            continue
        if language in ("cpp", "c++") and kind == "":
            last_program = (name, line, code)
            programs.append(last_program)
        elif language in ("sh", "bash", "shell", "console") and kind == "":
            commands = command_lines(code)
            if commands and all(command in ci_lines for command in commands):
                continue  # CI runs it word for word
            if last_program is None:
                problems.append(f"{name}:{line - 1}: this shell block is run by no test: fence it ```sh excerpt, "
                                f"put it after the program it builds, or run its commands word for word in .ci/run")
                continue
            runs.append((name, line, code, last_program))

readme_lines = len((source / "README.md").read_text().splitlines())
if readme_lines > 200:
    problems.append(f"README.md has {readme_lines} lines, more than 200: move a section to a page of docs/")

with tempfile.TemporaryDirectory() as work:
    work = Path(work)
    prefix = work / "prefix"
    installed = run([cmake, "--install", str(build), "--prefix", str(prefix)] + (["--config", config] if config else []))
    if installed.returncode != 0:
        problems.append(f"cmake --install failed:\n{installed.stdout}")
    else:
        project = work / "blocks"
        project.mkdir()
        lists = ["cmake_minimum_required(VERSION 3.21)", "project(docs_blocks LANGUAGES CXX)",
                 "find_package(raster REQUIRED)"]
        for number, (name, line, code) in enumerate(programs):
            # Errors point at the page's own lines.
            (project / f"block{number}.cpp").write_text(f'#line {line} "{source / name}"\n{code}')
            lists.append(f"add_executable(block{number} block{number}.cpp)")
            lists.append(f"target_link_libraries(block{number} PRIVATE raster::graphics raster::timing raster::sound "
                         f"$<TARGET_NAME_IF_EXISTS:raster::window>)")
        (project / "CMakeLists.txt").write_text("\n".join(lists) + "\n")
        configured = run([cmake, "-S", str(project), "-B", str(project / "build"), f"-DCMAKE_PREFIX_PATH={prefix}",
                          f"-DCMAKE_CXX_COMPILER={cxx}"])
        if configured.returncode != 0:
            problems.append(f"configuring the blocks' project failed:\n{configured.stdout}")
        else:
            built = run([cmake, "--build", str(project / "build"), "-j4", "--", "-k"])
            if built.returncode != 0:
                problems.append("a C++ block does not build against the installed package (a part of a program "
                                "is fenced ```cpp excerpt):\n" +
                                "\n".join(l for l in built.stdout.splitlines() if "error" in l or "note:" not in l))
        pkgconfig = [str(p) for p in prefix.glob("*/pkgconfig")]
        for number, (name, line, code, (program_page, program_line, program)) in enumerate(runs):
            folder = work / f"run{number}"
            folder.mkdir()
            (folder / "app.cpp").write_text(program)
            env = dict(os.environ, PKG_CONFIG_PATH=":".join(pkgconfig), CMAKE_PREFIX_PATH=str(prefix),
                       RASTER_DISPLAY="headless", RASTER_SNAPSHOT="shot.png")
            done = subprocess.run(["bash", "-e", "-c", code], cwd=folder, env=env, input=KEYS,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
            where = f"{name}:{line - 1}: the shell block (with {program_page}:{program_line - 1} as app.cpp)"
            if done.returncode != 0:
                problems.append(f"{where} ended with {done.returncode}:\n{done.stdout.decode(errors='replace')}")
                continue
            if not (folder / "shot.png").exists():
                problems.append(f"{where} left no snapshot: the program never showed a frame")
                continue
            pixel = read_png_rgb(folder / "shot.png")
            for (x, y), colour in EXPECTED_PIXELS.get(program_page, []):
                if pixel(x, y) != colour:
                    problems.append(f"{where}: after two right arrows and Esc, pixel ({x}, {y}) is {pixel(x, y)}, "
                                    f"expected {colour}")
        print(f"{len(programs)} C++ programs built, {len(runs)} shell blocks run")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
