"""System test: the real program with one damaged shader file in its run folder, or with one shader
file replaced by a valid module that does not fit the place it is loaded for."""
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
    def run_with_replaced(self, name, data, settings_text=None):
        """Runs the program with shaders/NAME.spv holding `data`, under the memory cap."""
        folder = harness.RunFolder(self.BUILD, settings_text=settings_text)
        self.folders.append(folder)
        shaders = folder.path / "shaders"
        shaders.unlink()
        shaders.mkdir()
        for spv in (self.BUILD / "shaders").glob("*.spv"):
            shutil.copyfile(spv, shaders / spv.name)
        (shaders / (name + ".spv")).write_bytes(data)
        prog = harness.Program(self.BUILD, folder, self.xvfb.display, memory_cap=MEMORY_CAP)
        return prog, prog.wait(timeout=120)

    def run_with_damaged(self, name, damage):
        return self.run_with_replaced(name, damage((self.BUILD / "shaders" / (name + ".spv")).read_bytes()))

    def assert_ends_through_the_error_line(self, name, prog, code):
        self.assertEqual(code, 0, prog.stdout() + prog.stderr())
        self.assertIn(f"!RUNTIME ERROR! Could not load the shader file 'shaders/{name}' "
                      f"(nor 'shaders/{name}.spv').", prog.stdout())
        self.assertEqual(prog.validation_lines(), [])

    def test_damaged_shader_ends_through_the_error_line_with_status_zero(self):
        for name, damage in (("transform_and_pass_pos_nrm_uv.vert", truncated),
                             ("composite.frag", garbage_after_header)):
            with self.subTest(shader=name, damage=damage.__name__):
                prog, code = self.run_with_damaged(name, damage)
                self.assert_ends_through_the_error_line(name, prog, code)

    # A valid module in the place of another shader: the shader file replaced, the module put there
    # (another program shader, or a fixture compiled by the build), the shader the error line names,
    # what the line before it says of the misfit and the msaa setting when it is not 1. A stage's
    # inputs are checked against the stage before, so a vertex module that does not write what the
    # fragment stage reads makes the fragment shader the one that does not load, with both named.
    WRONG_MODULES = (
        ("gbuffer.frag", ("shaders", "composite.frag"), "gbuffer.frag",
         "set 0, binding 1 as a combined image sampler, but the pipeline's layout has a uniform buffer there"),
        ("composite.frag", ("shaders", "composite.vert"), "composite.frag",
         'it has no entry point "main" for the fragment stage'),
        ("transform_and_pass_pos_nrm_uv.vert", ("shaders", "shadow.vert"), "gbuffer.frag",
         "is not written, with its type, by 'shaders/transform_and_pass_pos_nrm_uv.vert.spv'"),
        ("light_stencil.vert", ("tests/shader_fixtures", "second_attribute.vert"), "light_stencil.vert",
         "its input at location 1 is not in the pipeline's vertex input"),
        ("light_stencil.vert", ("shaders", "irrlicht.vert"), "light_stencil.vert",
         "its push-constant block (bytes 0 to 80) is outside the pipeline's push-constant ranges for the vertex stage"),
        ("screen.frag", ("tests/shader_fixtures", "large_push_block.frag"), "screen.frag",
         "its push-constant block (bytes 0 to 32) is outside the pipeline's push-constant ranges for the fragment stage"),
        ("light.frag", ("shaders", "lightMS.frag"), "light.frag",
         # (which attachment the message names depends on the order of the shader's first reads)
         "as multisampled, but the subpass's attachment has 1"),
        ("lightMS.frag", ("shaders", "light.frag"), "lightMS.frag",
         "it reads input attachment 0 as single-sampled, but the subpass's attachment has 4", 4),
        ("light_stencil.frag", ("tests/shader_fixtures", "two_outputs.frag"), "light_stencil.frag",
         "its colour output at location 1 has no attachment in the subpass, which has 1 colour attachment"),
        ("light_stencil.frag", ("tests/shader_fixtures", "storage_at_camera.frag"), "light_stencil.frag",
         "set 0, binding 1 as a storage buffer, but the pipeline's layout has a uniform buffer there"),
        ("gbuffer.frag", ("tests/shader_fixtures", "many_textures.frag"), "gbuffer.frag",
         "reads 64 descriptors at set 0, binding 0, where the pipeline's layout has"),
    )

    def test_a_module_of_the_wrong_shader_ends_through_the_error_line_with_status_zero(self):
        for name, (folder, source), named, misfit, *msaa in self.WRONG_MODULES:
            with self.subTest(shader=name, module=source):
                data = (self.BUILD / folder / (source + ".spv")).read_bytes()
                settings = f"[Shading]\nmsaa={msaa[0] if msaa else 1}\n"
                prog, code = self.run_with_replaced(name, data, settings_text=settings)
                self.assert_ends_through_the_error_line(named, prog, code)
                self.assertIn(f"The shader file 'shaders/{named}.spv' does not fit its pipeline: ", prog.stdout())
                self.assertIn(misfit, prog.stdout())


if __name__ == "__main__":
    unittest.main(verbosity=2)
