#!/usr/bin/env python3
"""Every link of README.md and docs/*.md leads somewhere: a relative link
names a file of the tree, and a #fragment a heading of its page, by the
anchors GitHub makes of headings (lower case, punctuation dropped, spaces to
hyphens, -1, -2 ... after repeats).
Usage: links_test.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

source = Path(sys.argv[1])


def prose_lines(path):
    """The lines of a page outside its fenced code blocks."""
    inside = False
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if line.startswith("```"):
            inside = not inside
            continue
        if not inside:
            yield number, line


def anchors(path):
    made, seen = set(), {}
    for _, line in prose_lines(path):
        m = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not m:
            continue
        anchor = re.sub(r"[^\w\- ]", "", m.group(1).lower()).replace(" ", "-")
        count = seen.get(anchor, 0)
        seen[anchor] = count + 1
        made.add(anchor if count == 0 else f"{anchor}-{count}")
    return made


problems = []
pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
for page in pages:
    name = page.relative_to(source).as_posix()
    for number, line in prose_lines(page):
        for target in re.findall(r"\]\(([^)\s]+)\)", re.sub(r"`[^`]*`", "", line)):
            if re.match(r"[a-z]+:", target):
                continue  # http:, https:, mailto:
            file_part, _, fragment = target.partition("#")
            linked = (page.parent / file_part).resolve() if file_part else page
            if not linked.exists():
                problems.append(f"{name}:{number}: the link {target} names no file")
                continue
            if fragment and linked.suffix == ".md" and fragment not in anchors(linked):
                problems.append(f"{name}:{number}: the link {target} names no heading of {linked.name}")

for problem in problems:
    print(problem)
print(f"{len(problems)} broken link(s)" if problems else "every link leads somewhere")
sys.exit(1 if problems else 0)
