"""System test: the real program with models that use more distinct textures than the device can
sample in the G-buffer shader. The bulb model of the run folder is replaced by one with a number of
triangles, each in a material with a texture of its own."""
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
sys.path.insert(0, str(Path(__file__).parent.parent / "fixtures" / "models"))
import harness  # noqa: E402
import make_fixtures  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)

# A layout past the device's limits can make the driver write past its arrays: the program runs with
# its address space capped.
MEMORY_CAP = 4 << 30
REFUSAL = re.compile(r"!RUNTIME ERROR! The models use (\d+) distinct textures, more than the (\d+) that the device "
                     r"can sample in one shader \((\w+)\)\.")


def write_bulb_with_textures(assets, count):
    """assets/emissive_sphere.gltf as `count` triangles, each with a 2x2 texture of its own colour."""
    textures = assets / "many_textures"
    textures.mkdir()
    g = make_fixtures.Gltf()
    for i in range(count):
        colour = (i & 0xFF, (i * 37) & 0xFF, (i * 91) & 0xFF, 255)
        (textures / f"t{i}.png").write_bytes(make_fixtures.png_bytes(2, 2, [[colour] * 2] * 2))
        material = g.material(f"m{i}", base_tex=f"many_textures/t{i}.png")
        g.mesh(f"tri{i}", make_fixtures.TRI, [0, 1, 2], material, make_fixtures.TRI_N, make_fixtures.TRI_UV,
               translation=(0.01 * i, 0, 0))
    here = make_fixtures.HERE
    make_fixtures.HERE = str(assets)
    try:
        g.write("emissive_sphere.gltf")
    finally:
        make_fixtures.HERE = here


class TextureLimitTests(harness.ProgramTestCase):
    def run_with_bulb_textures(self, count, until_frames):
        folder, prog = self.start(remove_assets=("emissive_sphere.gltf",), memory_cap=MEMORY_CAP,
                                  prepare=lambda f: write_bulb_with_textures(f.path / "assets", count))
        if until_frames and prog.wait_for_output("Time from init to fourth frame"):
            wid = prog.window_id()
            if wid:
                prog.key(wid, "Escape")
        code = prog.wait(timeout=120)
        out = prog.stdout() + prog.stderr()
        self.assertEqual(code, 0, out)
        self.assertEqual(prog.validation_lines(), [])
        return prog

    def test_more_textures_than_the_device_can_sample_are_refused_at_start_up(self):
        # The refusal of a count far past the limit gives the limit and the scene's own share; then
        # one texture less than the limit's worth runs, and one more is refused with the count named.
        probe = self.run_with_bulb_textures(200, until_frames=False)
        refused = REFUSAL.search(probe.stdout())
        self.assertIsNotNone(refused, probe.stdout() + probe.stderr())
        count, limit = int(refused.group(1)), int(refused.group(2))
        scene_share = count - 200
        self.assertGreater(scene_share, 0)
        self.assertNotIn("Swapchain size", probe.stdout())
        for total in (limit, limit + 1):
            with self.subTest(textures=total):
                prog = self.run_with_bulb_textures(total - scene_share, until_frames=total == limit)
                refused = REFUSAL.search(prog.stdout())
                if total == limit:
                    self.assertIsNone(refused, prog.stdout())
                    self.assertIn("Time from init to fourth frame", prog.stdout())
                else:
                    self.assertIsNotNone(refused, prog.stdout() + prog.stderr())
                    self.assertEqual((int(refused.group(1)), int(refused.group(2))), (total, limit))


if __name__ == "__main__":
    unittest.main(verbosity=2)
