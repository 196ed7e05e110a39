"""The public declarations of include/raster/: what a program can name.

The headers keep one style, which this reader relies on: declarations at
namespace scope end with ';' or open a body with '{'; a struct's or an enum's
members are listed in its braces. The reader strips comments, string
literals and preprocessor lines, then walks the braces.

The headers in the folders under include/raster/ (graphics/, platform/,
display/, time/) are the old paths: one-line forwards to a top-level header
that say "is replaced by", declaring nothing of their own. They are left out,
and a header there that is not such a forward is an error, so nothing new can
hide in them.
"""
import re
from dataclasses import dataclass, field
from pathlib import Path

IDENT = r"[A-Za-z_][A-Za-z0-9_]*"


@dataclass
class Declaration:
    header: str          # "core.h"
    name: str            # qualified below the header's top namespace: "DrawLine", "scan::kUp"
    namespace: str       # top namespace: "graphics", "services", "timing"
    kind: str            # function, type, constant, variable
    members: list = field(default_factory=list)  # a struct's fields and methods, an enum's values
    line: int = 0


def _strip(text):
    """Comments, strings and preprocessor lines blanked, line breaks kept."""
    out = []
    i = 0
    n = len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:end]))
            i = end
            continue
        # A quote after a digit is a digit separator (48'000), not a literal.
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
        i += 1
    return "".join(out)


def _split_top(text, sep=","):
    """text split at sep outside (), <>, [] and {}."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth -= 1
        elif c == sep and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def _drop_attributes(head):
    head = re.sub(r"\[\[[^\]]*\]\]", " ", head)
    head = re.sub(r"\balignas\s*\([^)]*\)", " ", head)
    return head.strip()


def _function_name(head):
    head = _drop_attributes(head)
    m = re.search(r"(" + IDENT + r")\s*\(", head)
    return m.group(1) if m else None


def _variable_names(head):
    names = []
    for declarator in _split_top(_drop_attributes(head)):
        declarator = declarator.split("=")[0]
        declarator = declarator.split("[")[0]
        words = re.findall(IDENT, declarator)
        if words:
            names.append(words[-1])
    return names


def _members(body, is_enum):
    """The names declared inside a struct's or enum's braces (body: stripped text)."""
    if is_enum:
        return [m.group(1) for part in _split_top(body) if (m := re.match(r"\s*(" + IDENT + ")", part))]
    names = []
    depth = 0
    statement = ""
    for c in body:
        if c == "{":
            if depth == 0 and "(" in statement and "=" not in statement.split("(")[0]:
                name = _function_name(statement)
                if name and not statement.strip().startswith("friend"):
                    names.append(name)
                statement = ""
                depth += 1
                continue
            depth += 1
        elif c == "}":
            depth -= 1
            continue
        if depth > 0:
            continue
        if c == ";":
            s = statement.strip()
            statement = ""
            if not s or s.startswith(("friend", "using", "static_assert")):
                continue
            if "(" in s.split("=")[0] and not s.split("=")[0].rstrip().endswith("]"):
                name = _function_name(s)
                if name:
                    names.append(name)
            else:
                names.extend(_variable_names(s))
            continue
        statement += c
    return names


def read_header(path, header_name):
    text = _strip(Path(path).read_text())
    declarations = []
    stack = []  # entries: ("namespace", name) | ("skip",) | ("init",)
    head = ""
    head_line = 1
    line = 1
    i = 0

    def namespaces():
        return [entry[1] for entry in stack if entry[0] == "namespace"]

    def add(name, kind, members=None):
        spaces = namespaces()
        if not spaces:
            return
        qualified = "::".join(spaces[1:] + [name])
        declarations.append(Declaration(header_name, qualified, spaces[0], kind, members or [], head_line))

    def skip_braces(start):
        """Index just past the brace that closes the one at start."""
        depth = 0
        for j in range(start, len(text)):
            if text[j] == "{":
                depth += 1
            elif text[j] == "}":
                depth -= 1
                if depth == 0:
                    return j + 1
        raise ValueError(f"{header_name}: unbalanced braces")

    while i < len(text):
        c = text[i]
        if c == "\n":
            line += 1
        if not head.strip():
            head_line = line
        if c == "{":
            h = " ".join(head.split())
            if "=" in h:
                end = skip_braces(i)  # a braced initializer: the statement goes on
                line += text.count("\n", i, end)
                head += " {} "
                i = end
                continue
            if m := re.match(r"namespace\s+(" + IDENT + r")$", h):
                stack.append(("namespace", m.group(1)))
                head = ""
                i += 1
                continue
            if m := re.match(r"(struct|class|union|enum(?:\s+class)?)\s+(" + IDENT + r")\b", h):
                end = skip_braces(i)
                body = text[i + 1:end - 1]
                add(m.group(2), "type", _members(body, m.group(1).startswith("enum")))
                line += text.count("\n", i, end)
                i = end
                # "struct X { ... };": the ';' ends the statement.
                head = " struct-done "
                continue
            if "(" in h:
                name = _function_name(h)
                if name:
                    add(name, "function")
                end = skip_braces(i)
                line += text.count("\n", i, end)
                i = end
                head = ""
                continue
            end = skip_braces(i)  # Name{...}: a braced initializer
            line += text.count("\n", i, end)
            head += " {} "
            i = end
            continue
        if c == "}":
            if stack:
                stack.pop()
            head = ""
            i += 1
            continue
        if c == ";":
            h = " ".join(head.split())
            head = ""
            i += 1
            if not h or h == "struct-done" or h.startswith(("static_assert", "using namespace")):
                continue
            if m := re.match(r"using\s+(" + IDENT + r")\s*=", h):
                add(m.group(1), "type")
            elif "(" in h.split("=")[0] and not re.match(r".*\bextern\b", h):
                name = _function_name(h)
                if name:
                    add(name, "function")
            else:
                kind = "variable" if re.search(r"\bextern\b", h) else "constant"
                for name in _variable_names(h):
                    add(name, kind)
            continue
        head += c
        i += 1
    return declarations


def public_declarations(include_dir):
    """Every declaration of the top-level public headers, and the errors found
    on the way (a header in a subfolder that is no forward)."""
    include_dir = Path(include_dir)
    declarations, errors = [], []
    for path in sorted(include_dir.rglob("*.h")):
        relative = path.relative_to(include_dir).as_posix()
        if "/" in relative:
            source = path.read_text()
            if "is replaced by" not in source or re.search(r"^\s*(inline|constexpr|extern|void|struct|enum)\b", source, re.M):
                errors.append(f"include/raster/{relative} is in a folder of old paths but is not a forward "
                              f"that says 'is replaced by': put new declarations in a top-level header")
            continue
        declarations.extend(read_header(path, relative))
    return declarations, errors


if __name__ == "__main__":
    import sys
    found, problems = public_declarations(sys.argv[1])
    for d in found:
        print(f"{d.header}:{d.line}: {d.namespace}::{d.name} [{d.kind}] {' '.join(d.members)}")
    for p in problems:
        print("ERROR", p)
