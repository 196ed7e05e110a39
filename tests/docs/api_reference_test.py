#!/usr/bin/env python3
"""docs/api.md against the public headers and the settings the sources read.

api.md has a section for each top-level public header, titled with its
include form ("## <raster/core.h> ..."), and a section "## Settings". Each
entry is a table row whose first cell names one or more declarations in
backticks (`DrawLine(x1, y1, x2, y2)`, `scan::kUp`, `graphics::Buf`), and
whose second cell says what they are. The check fails, naming what to write,
when
- a declaration of a header has no entry in that header's section,
- an entry names something its header does not declare, or a setting no
  source reads,
- a name has two entries (described twice, the same or differently),
- a struct's or an enum's entry leaves one of its members unmentioned.
Usage: api_reference_test.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from public_headers import public_declarations  # noqa: E402

TOP_NAMESPACES = ("graphics::", "services::", "timing::")


def entries(api_text):
    """(section, key, description, line) for each table row with a backticked first cell."""
    section = None
    for number, line in enumerate(api_text.splitlines(), 1):
        if line.startswith("## "):
            m = re.search(r"<raster/([a-z_]+\.h)>", line)
            # Other sections (CMake, pkg-config) are read by people only.
            section = m.group(1) if m else ("Settings" if line.strip() == "## Settings" else None)
            continue
        if not line.startswith("|") or section is None:
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or "`" not in cells[0]:
            continue
        description = " ".join(cells[1:])
        for code in re.findall(r"`([^`]+)`", cells[0]):
            m = re.match(r"\s*((?:[A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*)", code)
            if not m:
                continue
            name = m.group(1)
            for prefix in TOP_NAMESPACES:
                if name.startswith(prefix):
                    name = name[len(prefix):]
            yield section, name, description, line, number


def settings_read(source):
    names = set()
    for folder in ("src", "demo", "examples"):
        for path in (source / folder).rglob("*"):
            if path.suffix in (".cpp", ".h"):
                names.update(re.findall(r'"(RASTER_[A-Z0-9_]+)"', path.read_text(errors="replace")))
    return names


def check(source):
    source = Path(source)
    api_path = source / "docs" / "api.md"
    declarations, problems = public_declarations(source / "include" / "raster")
    if not api_path.exists():
        return ["docs/api.md is missing"]
    api_text = api_path.read_text()
    declared = {}
    for d in declarations:
        declared.setdefault((d.header, d.name), d)
    settings = settings_read(source)

    seen = {}  # (section, name) -> (description, line number)
    for section, name, description, line, number in entries(api_text):
        key = (section, name)
        if key in seen:
            earlier_description, earlier = seen[key]
            how = "the same way" if earlier_description == description else "differently"
            problems.append(f"docs/api.md:{number}: {name} is described twice ({how}), at lines {earlier} and "
                            f"{number}: keep one entry")
            continue
        seen[key] = (description, number)
        if section == "Settings":
            if name not in settings:
                problems.append(f"docs/api.md:{number}: the setting {name} is read by no source in src/, demo/ "
                                f"or examples/: remove it or fix its name")
            continue
        if section.endswith(".h"):
            d = declared.get(key)
            if d is None:
                problems.append(f"docs/api.md:{number}: {name} is not declared in <raster/{section}>: remove the "
                                f"entry, or move it to the section of the header that declares it")
                continue
            words = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", line))
            for member in d.members:
                if member not in words:
                    problems.append(f"docs/api.md:{number}: the entry of {d.namespace}::{name} does not mention its "
                                    f"member {member}: say what it is in that row")

    for (header, name), d in declared.items():
        if (header, name) not in seen:
            problems.append(f"docs/api.md: {d.namespace}::{name} ({d.kind}, include/raster/{header}:{d.line}) is "
                            f"missing: add a row under '## <raster/{header}>': | `{name}` | what it is |")
    for name in sorted(settings):
        if ("Settings", name) not in seen:
            problems.append(f"docs/api.md: the setting {name} is missing: add a row under '## Settings': "
                            f"| `{name}` | what it does |")
    return problems


if __name__ == "__main__":
    found = check(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2])
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} problem(s) in docs/api.md")
        sys.exit(1)
    print("docs/api.md lists every public declaration and setting once")
