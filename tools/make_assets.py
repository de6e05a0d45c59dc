#!/usr/bin/env python3
"""Writes the scene's content into assets/: the glTF models with their .bin buffers, their
PNG textures (assets/textures/) and the background music. Deterministic: running it again
gives the same files. Usage: tools/make_assets.py [--no-music] [ASSETS_DIR]"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import music  # noqa: E402
import scene  # noqa: E402
import textures  # noqa: E402


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    assets = os.path.abspath(args[0]) if args else os.path.join(root, "assets")
    os.makedirs(assets, exist_ok=True)
    textures.write_all(os.path.join(assets, "textures"))
    counts = scene.write_all(assets)
    for name, n in counts.items():
        print("%-16s %5d triangles" % (name, n))
    print("total            %5d triangles" % sum(counts.values()))
    if "--no-music" not in argv:
        with tempfile.TemporaryDirectory() as tmp:
            seconds = music.write_all(assets, tmp)
        print("bgmusic.mp3      %.1f s" % seconds)


if __name__ == "__main__":
    main(sys.argv[1:])
