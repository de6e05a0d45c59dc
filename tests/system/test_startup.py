"""System tests of the start-up sequence and the per-frame keys in the real program."""
import random
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)


class StartupTests(harness.ProgramTestCase):
    def test_no_sound_output_ends_with_the_message_and_status_minus_one(self):
        # The wave writer without a file to write opens no device, silently.
        folder, prog = self.start(extra_env={"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": "{run}/empty.conf"})
        code = prog.wait(timeout=120)
        self.assertEqual(code, 255, prog.stdout() + prog.stderr())
        self.assertEqual(prog.stderr(), "Could not initilize sound engine!")
        self.assertEqual(prog.validation_lines(), [])

    def test_missing_damaged_or_garbage_music_starts_silently_and_runs(self):
        # Damaged: 112 bytes zeroed where the decoder, finding its way back into the stream, meets
        # a false header of another layer. Garbage: a file of the music's size with no frame in it.
        music = (self.BUILD / "assets" / "bgmusic.mp3").read_bytes()
        damaged = music[:431177] + bytes(112) + music[431177 + 112:]
        garbage = random.Random(16).randbytes(len(music))
        for name, folder_args in (("missing", {"remove_assets": ("bgmusic.mp3",)}),
                                  ("damaged", {"asset_files": {"bgmusic.mp3": damaged}}),
                                  ("garbage", {"asset_files": {"bgmusic.mp3": garbage}})):
            with self.subTest(music=name):
                folder, prog = self.start(**folder_args)
                wid = prog.window_id()
                self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
                time.sleep(2.0)
                prog.key(wid, "Escape")
                self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
                self.assertEqual(prog.stderr(), "")
                self.assertEqual(prog.validation_lines(), [])

    def test_timing_line_once_and_the_h_key_logs_through_the_framework(self):
        folder, prog = self.start()
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        self.assertTrue(prog.wait_for_output("Time from init to fourth frame"), prog.stdout())
        prog.key(wid, "h")
        time.sleep(1.0)
        prog.key(wid, "Escape")
        self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
        out = prog.stdout()
        timing = [l for l in out.splitlines() if l.startswith("Time from init to fourth frame: ")]
        self.assertEqual(len(timing), 1, out)
        self.assertRegex(timing[0], r"^Time from init to fourth frame: \d+ min, \d+ sec \d+\.\d{6} ms$")
        hello = [l for l in out.splitlines() if "Hello cg_base!" in l]
        self.assertEqual(len(hello), 1, out)
        self.assertRegex(hello[0], r"^INFO: Hello cg_base! \| file\[glimmerhold_app\.cpp\] line\[\d+\]$")
        self.assertEqual(prog.validation_lines(), [])

    def test_missing_model_file_ends_through_the_error_line_with_status_zero(self):
        folder, prog = self.start(remove_assets=("door.gltf",))
        code = prog.wait(timeout=120)
        self.assertEqual(code, 0, prog.stdout() + prog.stderr())
        self.assertIn("!RUNTIME ERROR! Loading model from 'assets/door.gltf' failed.", prog.stdout())
        self.assertEqual(prog.validation_lines(), [])


    def test_f2_shows_and_hides_the_settings_panel(self):
        folder, prog = self.start()
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        self.assertTrue(prog.wait_for_output("Time from init to fourth frame"), prog.stdout())
        _, geo = prog.geometry(wid)
        ox, oy = geo["Absolute upper-left X"], geo["Absolute upper-left Y"]
        # The panel's background (Dear ImGui's dark style: nearly black) near the window's
        # top-left corner, where the panel is first placed; the scene there is sky and brick.
        def title_bar_shown(shot):
            return all(max(harness.pixel(shot, ox + x, oy + y)) < 45 for x, y in points)
        points = ((180, 36), (185, 58))
        before = prog.screenshot(folder.path / "hidden.png")
        prog.key(wid, "F2")
        shown = None
        for _ in range(30):
            time.sleep(0.5)
            shot = prog.screenshot(folder.path / "shown.png")
            if title_bar_shown(shot):
                shown = shot
                break
        self.assertIsNotNone(shown, "the panel did not appear after F2")
        # Before F2 the panel was not there: the scene, not the panel's pixels (the scene itself may
        # be dark there, depending on how far the flight has come on a busy machine).
        hidden_before = any(max(abs(a - b) for a, b in zip(harness.pixel(before, ox + x, oy + y),
                                                            harness.pixel(shown, ox + x, oy + y))) > 3
                            for x, y in points)
        prog.key(wid, "F2")
        hidden_after = False
        for _ in range(30):
            time.sleep(0.5)
            if not title_bar_shown(prog.screenshot(folder.path / "hidden_again.png")):
                hidden_after = True
                break
        self.assertTrue(hidden_after, "the panel stayed after the second F2")
        prog.key(wid, "Escape")
        self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
        self.assertEqual(prog.validation_lines(), [])
        ini = (folder.path / "imgui.ini").read_text()
        self.assertIn("[Window][Info & Settings]\nPos=1,1", ini)
        self.assertTrue(hidden_before)


if __name__ == "__main__":
    unittest.main(verbosity=2)
