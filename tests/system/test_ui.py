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

    def start_probe(self):
        """The probe in a run folder of its own under a private X server; its window id."""
        xvfb = harness.Xvfb()
        self.addCleanup(xvfb.close)
        folder = harness.RunFolder(BUILD)
        self.addCleanup(folder.cleanup)
        prog = harness.Program(BUILD, folder, xvfb.display, executable="tests/ui_probe")
        self.addCleanup(prog.wait, 10)
        wid = prog.window_id("UI probe")
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        return prog, wid

    def wait_for(self, prog, text, times=1):
        """Waits until the probe has reported `text` `times` times (or has ended, or 90 s passed)."""
        end = time.monotonic() + 90.0
        while prog.stdout().count(text) < times and prog.proc.poll() is None and time.monotonic() < end:
            time.sleep(0.1)
        self.assertGreaterEqual(prog.stdout().count(text), times, prog.stdout() + prog.stderr())

    def test_main_window_is_fixed_size_with_mailbox_presentation(self):
        prog, wid = self.start_probe()
        self.wait_for(prog, "window resizable ")
        self.assertIn("window resizable 0, present mode Mailbox\n", prog.stdout())
        # The windowing system is told so too: the smallest and the largest size are the window's.
        hints = prog.x("xprop", "-id", wid, "WM_NORMAL_HINTS").stdout
        self.assertIn("program specified minimum size: 640 by 480", hints)
        self.assertIn("program specified maximum size: 640 by 480", hints)
        prog.key(wid, "Escape")
        self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
        self.assertEqual(prog.validation_lines(), [])

    def test_input_reaches_the_ui_only_while_it_accepts_input_and_is_enabled(self):
        # Keys are held down while each gate is closed and the gate is opened again before they are
        # let go: a key that went through the closed gate is still down in the UI afterwards, and
        # its character is still queued. A key pressed after the gate is open again shows when the
        # UI has taken its input, so the test decides on what the UI reported, not on waiting.
        prog, wid = self.start_probe()
        self.wait_for(prog, "accept input on")
        prog.x("xdotool", "keydown", "--window", wid, "a")
        self.wait_for(prog, "ui key down A")
        self.wait_for(prog, "ui char a")
        prog.x("xdotool", "keyup", "--window", wid, "a")
        # Closed gates, in turn: the accept-input flag cleared (F1), the UI manager disabled (F2).
        for close, opened_again, closed, held, after in (
                ("F1", "accept input on", "accept input off", "b", "c"),
                ("F2", "ui enabled", "ui disabled", "d", "e")):
            with self.subTest(gate=close):
                prog.key(wid, close)
                self.wait_for(prog, closed)
                prog.x("xdotool", "keydown", "--window", wid, held)
                prog.key(wid, close)
                self.wait_for(prog, opened_again, 2 if close == "F1" else 1)
                prog.x("xdotool", "keydown", "--window", wid, after)
                self.wait_for(prog, f"ui key down {after.upper()}")
                self.wait_for(prog, f"ui char {after}")
                prog.x("xdotool", "keyup", "--window", wid, held, after)
                out = prog.stdout()
                self.assertNotIn(f"ui key down {held.upper()}", out)
                self.assertNotIn(f"ui char {held}", out)
        prog.key(wid, "Escape")
        self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
        self.assertEqual(prog.validation_lines(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
