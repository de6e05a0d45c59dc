"""System tests of the C key and of the window's close button in the real program."""
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)


class KeyTests(harness.ProgramTestCase):
    def started(self):
        """The program in its fourth frame or later, its window id and the window's geometry."""
        folder, prog = self.start()
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        self.assertTrue(prog.wait_for_output("Time from init to fourth frame"), prog.stdout() + prog.stderr())
        _, geo = prog.geometry(wid)
        return folder, prog, wid, geo

    def pointer(self, prog):
        out = prog.x("xdotool", "getmouselocation", "--shell").stdout
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    def ends_cleanly_on_escape(self, prog, wid):
        prog.key(wid, "Escape")
        self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
        self.assertEqual(prog.validation_lines(), [])

    def test_c_puts_the_cursor_in_the_middle_of_the_window(self):
        folder, prog, wid, geo = self.started()
        ox, oy = geo["Absolute upper-left X"], geo["Absolute upper-left Y"]
        w, h = geo["Width"], geo["Height"]
        prog.x("xdotool", "mousemove", str(ox + 20), str(oy + 30))
        self.assertEqual(self.pointer(prog), (ox + 20, oy + 30))
        time.sleep(0.5)
        self.assertEqual(self.pointer(prog), (ox + 20, oy + 30))  # nothing moves it by itself
        prog.key(wid, "c")
        middle = (ox + w // 2, oy + h // 2)
        end = time.time() + 20
        while self.pointer(prog) != middle and time.time() < end:
            time.sleep(0.2)
        self.assertEqual(self.pointer(prog), middle)
        self.ends_cleanly_on_escape(prog, wid)

    def test_close_button_is_ignored_and_the_run_goes_on(self):
        folder, prog, wid, geo = self.started()
        sent = prog.x(str(self.BUILD / "tests" / "close_request"), wid)
        self.assertEqual(sent.returncode, 0, sent.stderr)
        time.sleep(3.0)
        self.assertIsNone(prog.proc.poll(), "the program ended on the close request: " + prog.stdout() + prog.stderr())
        self.assertEqual(prog.window_id(timeout=5), wid)
        # Still running its frames: a key is still answered.
        prog.key(wid, "h")
        self.assertTrue(prog.wait_for_output("Hello cg_base!", timeout=30), prog.stdout() + prog.stderr())
        self.ends_cleanly_on_escape(prog, wid)


if __name__ == "__main__":
    unittest.main(verbosity=2)
