#!/usr/bin/env python3
"""The committed content in assets/ is what tools/make_assets.py generates: runs the
generator into a scratch folder and compares every file byte for byte, and reports files
in assets/ that the generator no longer makes. Usage: content_generator_test.py SOURCE_DIR"""
import filecmp
import os
import subprocess
import sys
import tempfile

NOT_GENERATED = {"settings.ini"}


def listing(root):
    out = set()
    for d, _, files in os.walk(root):
        for f in files:
            out.add(os.path.relpath(os.path.join(d, f), root))
    return out


def main(source):
    assets = os.path.join(source, "assets")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, os.path.join(source, "tools", "make_assets.py"), tmp], check=True,
                       stdout=subprocess.DEVNULL)
        made = listing(tmp)
        committed = listing(assets) - NOT_GENERATED
        errors = ["missing from assets/: " + f for f in sorted(made - committed)]
        errors += ["not made by the generator: assets/" + f for f in sorted(committed - made)]
        errors += ["differs from the generator's output: assets/" + f for f in sorted(made & committed)
                   if not filecmp.cmp(os.path.join(tmp, f), os.path.join(assets, f), shallow=False)]
    for e in errors:
        print("FAIL:", e)
    if not errors:
        print("%d files in assets/ match the generator" % len(made))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
