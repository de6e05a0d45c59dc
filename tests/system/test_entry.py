"""System tests of the program's entry: settings, window, frames, Escape, errors."""
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)


class EntryTests(harness.ProgramTestCase):
    def assert_clean_end(self, prog, code):
        self.assertEqual(code, 0, prog.stdout() + prog.stderr())
        self.assertEqual(prog.validation_lines(), [])

    def test_default_run_opens_window_renders_and_ends_on_escape(self):
        folder, prog = self.start()
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        name, geo = prog.geometry(wid)
        self.assertEqual(name, "Glimmerhold")
        self.assertEqual((geo["Width"], geo["Height"]), (1600, 900))
        # A fixed-size window: the windowing system is told that its smallest and largest size are
        # its own.
        hints = prog.x("xprop", "-id", wid, "WM_NORMAL_HINTS").stdout
        self.assertIn("program specified minimum size: 1600 by 900", hints)
        self.assertIn("program specified maximum size: 1600 by 900", hints)
        # The root window is white; the program's frames clear its window. On a busy machine the
        # first frame can take a while: look again until it shows (or 30 s have passed).
        centre = (geo["Absolute upper-left X"] + 800, geo["Absolute upper-left Y"] + 450)
        deadline = time.monotonic() + 30.0
        while True:
            shot = prog.screenshot(folder.path / "shot.png")
            if harness.pixel(shot, *centre) != (255, 255, 255) or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        self.assertEqual(harness.pixel(shot, 1800, 1000), (255, 255, 255))
        self.assertNotEqual(harness.pixel(shot, *centre), (255, 255, 255))
        self.assertIsNone(prog.proc.poll(), "the program must keep running until Escape")
        prog.key(wid, "Escape")
        code = prog.wait()
        self.assert_clean_end(prog, code)
        self.assertIn("using screen size 1600x900\n", prog.stdout())
        self.assertNotIn("Could not load ini file", prog.stderr())

    def test_fullscreen_covers_the_primary_monitor(self):
        folder, prog = self.start(settings_text="[Screen]\nfullscreen=true\n")
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        time.sleep(1.0)
        _, geo = prog.geometry(wid)
        self.assertEqual((geo["Absolute upper-left X"], geo["Absolute upper-left Y"], geo["Width"], geo["Height"]),
                         (0, 0, 1920, 1080))
        prog.key(wid, "Escape")
        self.assert_clean_end(prog, prog.wait())

    def test_fullscreen_only_for_exact_true(self):
        folder, prog = self.start(settings_text="[Screen]\nfullscreen=True\nwidth=1280\n")
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        _, geo = prog.geometry(wid)
        self.assertEqual((geo["Width"], geo["Height"]), (1280, 900))
        prog.key(wid, "Escape")
        self.assert_clean_end(prog, prog.wait())

    def test_width_zero_prints_runtime_error_and_exits_zero(self):
        folder, prog = self.start(settings_text="[Screen]\nwidth=0\n")
        code = prog.wait()
        self.assert_clean_end(prog, code)
        self.assertIn("using screen size 0x900\n", prog.stdout())
        self.assertIn("!RUNTIME ERROR! Failed to create window with the title 'Glimmerhold'", prog.stdout())

    def test_impossible_shadow_map_size_falls_back_with_a_warning(self):
        folder, prog = self.start(settings_text="[Shadows]\nsize=0\n")
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        self.assertTrue(prog.wait_for_output("Time from init to fourth frame"), prog.stdout())
        prog.key(wid, "Escape")
        self.assert_clean_end(prog, prog.wait())
        self.assertRegex(prog.stdout(), r"WARN: The shadow-map size 0 is not between 1 and \d+; using 2048 instead\.")

    def test_missing_settings_file_uses_defaults(self):
        folder, prog = self.start(remove_settings=True)
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        _, geo = prog.geometry(wid)
        self.assertEqual((geo["Width"], geo["Height"]), (1600, 900))
        prog.key(wid, "Escape")
        self.assert_clean_end(prog, prog.wait())
        self.assertEqual(prog.stderr().splitlines()[0], "### Could not load ini file, using defaults! ###")
        self.assertIn("using screen size 1600x900\n", prog.stdout())


if __name__ == "__main__":
    unittest.main(verbosity=2)
