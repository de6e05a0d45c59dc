"""System tests of how runs end when something fails: window sizes that can not be had."""
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)

DEVICE_LIMIT = r"is larger than the device's largest image, \d+x\d+\."


class RobustnessTests(harness.ProgramTestCase):
    def assert_clean_end(self, prog, code):
        out = prog.stdout() + prog.stderr()
        self.assertEqual(code, 0, out)
        self.assertEqual(prog.validation_lines(), [])
        self.assertNotIn("terminate called", out)

    def test_window_sizes_that_can_not_be_had_end_through_the_window_error(self):
        # Up to X11's largest window size the window opens and the device's largest image decides;
        # above it the window is refused when it opens. Either way no swap chain is made.
        cases = [
            ("width=20000", r"Failed to create window with the title 'Glimmerhold': its size 20000x900 " + DEVICE_LIMIT),
            ("height=20000", r"Failed to create window with the title 'Glimmerhold': its size 1600x20000 " + DEVICE_LIMIT),
            ("width=65535", r"Failed to create window with the title 'Glimmerhold': its size 65535x900 " + DEVICE_LIMIT),
            ("width=65536", re.escape("Failed to create window with the title 'Glimmerhold' (size 65536x900)")),
            ("width=70000", re.escape("Failed to create window with the title 'Glimmerhold' (size 70000x900)")),
            ("width=99999", re.escape("Failed to create window with the title 'Glimmerhold' (size 99999x900)")),
            ("width=2147483647", re.escape("Failed to create window with the title 'Glimmerhold' (size 2147483647x900)")),
        ]
        for line, message in cases:
            with self.subTest(line):
                folder, prog = self.start(settings_text=f"[Screen]\n{line}\n")
                code = prog.wait(timeout=60)
                self.assert_clean_end(prog, code)
                self.assertRegex(prog.stdout(), r"ERR:  !RUNTIME ERROR! " + message)
                self.assertNotIn("Swapchain size", prog.stdout())


if __name__ == "__main__":
    unittest.main(verbosity=2)
