"""System test: the real program with one damaged shader file in its run folder."""
import shutil
import struct
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)

# A damaged module can make the driver or the validation layer allocate without bound: the
# program runs with its address space capped.
MEMORY_CAP = 4 << 30


def truncated(data):
    """Cut on a 4-byte boundary in the middle of the module."""
    return data[:(len(data) // 8) * 4]


def garbage_after_header(data):
    words = []
    x = 0x9E3779B9
    for _ in range(64):
        x = (x * 1664525 + 1013904223) & 0xFFFFFFFF
        words.append(x)
    return data[:20] + struct.pack("<64I", *words)


class DamagedShaderTests(harness.ProgramTestCase):
    def run_with_damaged(self, name, damage):
        folder = harness.RunFolder(self.BUILD)
        self.folders.append(folder)
        shaders = folder.path / "shaders"
        shaders.unlink()
        shaders.mkdir()
        for spv in (self.BUILD / "shaders").glob("*.spv"):
            shutil.copyfile(spv, shaders / spv.name)
        target = shaders / (name + ".spv")
        target.write_bytes(damage(target.read_bytes()))
        prog = harness.Program(self.BUILD, folder, self.xvfb.display, memory_cap=MEMORY_CAP)
        return prog, prog.wait(timeout=120)

    def test_damaged_shader_ends_through_the_error_line_with_status_zero(self):
        for name, damage in (("transform_and_pass_pos_nrm_uv.vert", truncated),
                             ("composite.frag", garbage_after_header)):
            with self.subTest(shader=name, damage=damage.__name__):
                prog, code = self.run_with_damaged(name, damage)
                self.assertEqual(code, 0, prog.stdout() + prog.stderr())
                self.assertIn(f"!RUNTIME ERROR! Could not load the shader file 'shaders/{name}' "
                              f"(nor 'shaders/{name}.spv').", prog.stdout())
                self.assertEqual(prog.validation_lines(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
