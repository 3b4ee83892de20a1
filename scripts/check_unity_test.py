#!/usr/bin/env python3
"""Checks check_unity.py against the compiler: for pairs of files of one folder, the checker must list a shared
name exactly when the two files merged into one unit, in one order or the other, fail to compile (which file
comes first shifts whenever a file is added).

usage: check_unity_test.py [C++ compiler]   (g++ by default)
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COMPILER = sys.argv[1] if len(sys.argv) > 1 else "g++"

# (case, first file, second file, whether the merged unit fails to compile)
CASES = [
    ("two anonymous-namespace helpers",
     "namespace { int step() { return 1; } }\nint a() { return step(); }\n",
     "namespace { int step() { return 2; } }\nint b() { return step(); }\n",
     True),
    ("a nested namespace brought in inside a function meets another file's helper",
     "namespace { namespace a_detail { int step() { return 1; } } }\n"
     "int a() { using namespace a_detail; return step(); }\n",
     "namespace { int step() { return 2; } }\nint b() { return step(); }\n",
     True),
    ("a nested namespace brought in at namespace scope meets another file's nested one",
     "namespace { namespace a_detail { int step() { return 1; } } }\nusing namespace a_detail;\n"
     "int a() { return step(); }\n",
     "namespace { namespace b_detail { int step() { return 2; } } }\n"
     "int b() { using namespace b_detail; return step(); }\n",
     True),
    ("two nested namespaces, each brought in inside its own function",
     "namespace { namespace a_detail { int step() { return 1; } } }\n"
     "int a() { using namespace a_detail; return step(); }\n",
     "namespace { namespace b_detail { int step() { return 2; } } }\n"
     "int b() { using namespace b_detail; return step(); }\n",
     False),
    ("a nested namespace used by its qualified names only",
     "namespace { namespace a_detail { int step() { return 1; } } }\nint a() { return a_detail::step(); }\n",
     "namespace { int step() { return 2; } }\nint b() { return step(); }\n",
     False),
    ("a helper that is a member of a file-local class",
     "namespace { struct A { static int step() { return 1; } }; }\nint a() { return A::step(); }\n",
     "namespace { int step() { return 2; } }\nint b() { return step(); }\n",
     False),
]


def compiles_merged(first, second):
    with tempfile.TemporaryDirectory() as tmp:
        unit = os.path.join(tmp, "unit.cpp")
        for text in (first + second, second + first):
            with open(unit, "w") as f:
                f.write(text)
            if subprocess.run([COMPILER, "-std=c++20", "-fsyntax-only", unit],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
                return False
        return True


def checker_reports(first, second):
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "src", "area")
        os.makedirs(folder)
        for name, text in (("a.cpp", first), ("b.cpp", second)):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        run = subprocess.run([sys.executable, os.path.join(HERE, "check_unity.py")], cwd=tmp,
                             capture_output=True, text=True)
        return run.returncode != 0 and "'step'" in run.stdout


def main():
    failures = 0
    for case, first, second, clash in CASES:
        compiler_clash = not compiles_merged(first, second)
        if compiler_clash != clash:
            print(f"FAIL {case}: the merged unit {'fails' if compiler_clash else 'compiles'} (expected otherwise)")
            failures += 1
        if checker_reports(first, second) != clash:
            print(f"FAIL {case}: check_unity.py {'misses the clash' if clash else 'reports a clash that is not there'}")
            failures += 1
    print(f"{len(CASES) - failures}/{len(CASES)} cases agree" if not failures else f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
