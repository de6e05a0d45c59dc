"""System test of the UI manager: its pass is drawn over the application's frame while enabled."""
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

BUILD = harness.build_folder_from_argv(sys.argv)
BLUE = (0, 0, 255)


class UiTests(unittest.TestCase):
    def test_ui_pass_is_drawn_only_while_enabled(self):
        xvfb = harness.Xvfb()
        folder = harness.RunFolder(BUILD)
        try:
            prog = harness.Program(BUILD, folder, xvfb.display, executable="tests/ui_probe")
            wid = prog.window_id("UI probe")
            self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
            time.sleep(1.5)
            _, geo = prog.geometry(wid)
            ox, oy = geo["Absolute upper-left X"], geo["Absolute upper-left Y"]
            shot = prog.screenshot(folder.path / "with_ui.png")
            self.assertNotEqual(harness.pixel(shot, ox + 150, oy + 100), BLUE)  # inside the UI window
            self.assertEqual(harness.pixel(shot, ox + 500, oy + 400), BLUE)     # the application's clear
            prog.key(wid, "F2")
            time.sleep(1.0)
            shot = prog.screenshot(folder.path / "without_ui.png")
            self.assertEqual(harness.pixel(shot, ox + 150, oy + 100), BLUE)
            prog.key(wid, "Escape")
            self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
            self.assertEqual(prog.validation_lines(), [])
        finally:
            xvfb.close()
            folder.cleanup()


if __name__ == "__main__":
    unittest.main(verbosity=2)
