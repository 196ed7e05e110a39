#!/usr/bin/env python3
"""Every message the library and its programs write on standard error is in
the table of exit codes and messages (docs/model.md, "## Exit codes and
messages"): each fixed part of each format that src/ and demo/ hand to
fprintf(stderr, ...) must appear in that section, so a new or reworded
message fails here until the table says it.
Usage: messages_test.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

source = Path(sys.argv[1])
page = (source / "docs" / "model.md").read_text()
start = page.find("## Exit codes and messages")
if start < 0:
    print("docs/model.md has no section '## Exit codes and messages'")
    sys.exit(1)
end = page.find("\n## ", start + 1)
table = page[start:end if end > 0 else len(page)]

problems = []
count = 0
for folder in ("src", "demo", "examples"):
    for path in sorted((source / folder).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        text = path.read_text(errors="replace")
        for call in re.finditer(r'fprintf\(\s*stderr\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)', text):
            count += 1
            line = text.count("\n", 0, call.start()) + 1
            literal = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', call.group(1)))
            for part in re.split(r"%[-+ #0]*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|z|j|t)?[a-zA-Z]|\\n", literal):
                part = part.strip()
                if len(part.strip(":; ")) >= 3 and part not in table:
                    where = path.relative_to(source).as_posix()
                    problems.append(f"{where}:{line}: the message part '{part}' is not in the table of "
                                    f"docs/model.md#exit-codes-and-messages: add its row (message, exit code, when)")

for problem in problems:
    print(problem)
print(f"{count} messages read, {len(problems)} part(s) missing from the table")
sys.exit(1 if problems or count == 0 else 0)
