#!/usr/bin/env python3
"""Lists file-local names (anonymous namespaces, file-scope statics) that two .cpp files of one area share.

The build merges an area's .cpp files into a few units, so such names would collide there, or worse, one file's
helper would silently become an overload of another's. Run from the checkout root; exits 1 when it finds any.
"""
import os
import re
import sys
from collections import defaultdict

ROOTS = ["engine", "platform", "port", "src", "tests"]  # fuzz/ and bench/ build one program per file

def strip(text):
    # Comments, strings and character literals out; newlines kept.
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c); i += 1; continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c); i += 1
    return "".join(out)

DECL = re.compile(
    r"(?:^|[;{}])\s*(?:template\s*<[^;{}]*>\s*)?"
    r"(?:(?:static|inline|constexpr|const|constinit|thread_local|extern|volatile|unsigned|signed|struct|class|enum|union)\s+)*"
    r"(?:(struct|class|enum(?:\s+class)?|union)\s+([A-Za-z_]\w*)"          # type declarations
    r"|using\s+([A-Za-z_]\w*)\s*="                                          # aliases
    r"|(?!using\b|namespace\b)[A-Za-z_](?:[\w<>,\s\*&]|::)*?[\s\*&]([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;))",  # functions and variables
    re.S)

def top_level_names(body):
    # Declarations at the top level of a namespace body (nested braces blanked out).
    names = set()
    flat, depth = [], 0
    for ch in body:
        if ch == "{":
            depth += 1
            flat.append("{" if depth == 1 else " ")
        elif ch == "}":
            flat.append("}" if depth == 1 else " ")
            depth -= 1
        else:
            flat.append(ch if depth == 0 else (" " if ch != "\n" else "\n"))
    flat = "".join(flat)
    for d in DECL.finditer(";" + flat):
        name = d.group(2) or d.group(3) or d.group(4)
        if name and name not in ("operator", "return", "else", "namespace", "const"):
            names.add(name)
    return names

def local_names(path):
    """(names, used): the file's own file-local names, and the names of namespaces nested in its anonymous
    namespace that a using-directive inside a function brings beside them. A using-directive puts the nominated
    namespace's names into the nearest namespace enclosing both, which in a merged unit is where every other
    file's anonymous-namespace names live too: such a name clashes with another file's file-local name of the same
    spelling (two such names from two functions' directives never meet). A directive at namespace scope makes
    the names file-local names outright."""
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    text = re.sub(r"^\s*#.*$", "", text, flags=re.M)
    names, used = set(), set()
    # Walk braces, remembering which open braces belong to an anonymous namespace, which to a named one, and
    # where each using-directive stands.
    stack, segments, nested, directives = [], [], [], []
    for m in re.finditer(r"using\s+namespace\s+(?:[\w:]*::)?(\w+)\s*;|namespace\s+(?:[\w:]*::)?([A-Za-z_]\w*)\s*\{"
                         r"|namespace\s*\{|\{|\}", text):
        tok = m.group(0)
        if m.group(1):
            directives.append((m.group(1), all(k != "other" for k, _, _ in stack)))
        elif tok == "}":
            if stack:
                kind, start, name = stack.pop()
                if kind == "anon" and not any(k == "anon" for k, _, _ in stack):
                    segments.append((start, m.start()))
                elif kind == "named" and any(k == "anon" for k, _, _ in stack):
                    nested.append((name, start, m.start()))
        elif m.group(2):
            stack.append(("named", m.end(), m.group(2)))
        else:
            stack.append(("anon" if tok != "{" else "other", m.end(), None))
    for start, end in segments:
        names |= top_level_names(text[start:end])
    for name, start, end in nested:
        scopes = [at_namespace for d, at_namespace in directives if d == name]
        if any(scopes):
            names |= top_level_names(text[start:end])
        elif scopes:
            used |= top_level_names(text[start:end])
    # File-scope static functions and variables outside any class or function.
    depth_text, depth = [], 0
    for ch in text:
        if ch == "{": depth += 1
        if ch == "}": depth -= 1
        depth_text.append(ch if depth == 0 or ch in "{}" else (" " if ch != "\n" else "\n"))
    for m in re.finditer(r"(?:^|[;}])\s*static\s+[\w:<>,\s\*&]*?[\s\*&]([A-Za-z_]\w*)\s*[\(=\[;{]", "".join(depth_text)):
        names.add(m.group(1))
    return names, used - names

def area_of(path):
    parts = path.split(os.sep)
    return os.sep.join(parts[:-1])  # one folder = one library (or one test program)

def main():
    by_area = defaultdict(lambda: defaultdict(list))
    used_in = defaultdict(lambda: defaultdict(list))
    for root in ROOTS:
        for dirpath, _, files in os.walk(root):
            for f in files:
                if f.endswith(".cpp"):
                    p = os.path.join(dirpath, f)
                    names, used = local_names(p)
                    for name in names:
                        by_area[area_of(p)][name].append(p)
                    for name in used:
                        used_in[area_of(p)][name].append(p)
    bad = 0
    for area in sorted(set(by_area) | set(used_in)):
        for name in sorted(set(by_area[area]) | set(used_in[area])):
            paths, users = by_area[area].get(name, []), used_in[area].get(name, [])
            if len(paths) > 1 or (paths and users):
                bad += 1
                print(f"{area}: '{name}' in " + ", ".join(sorted(paths + users)))
    return 1 if bad else 0

if __name__ == "__main__":
    sys.exit(main())
