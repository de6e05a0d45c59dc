"""System tests of the start-up sequence and the per-frame keys in the real program."""
import random
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)
# The colour of the settings panel's help lines.
PANEL_TEXT = "#0099CC"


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

    def test_missing_model_file_and_no_sound_output_end_through_the_model_error(self):
        # The models are loaded before the sound engine is made: with both wrong, the model error
        # ends the run (status 0) and the sound engine is never tried.
        folder, prog = self.start(remove_assets=("door.gltf",),
                                  extra_env={"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": "{run}/empty.conf"})
        code = prog.wait(timeout=120)
        self.assertEqual(code, 0, prog.stdout() + prog.stderr())
        self.assertIn("!RUNTIME ERROR! Loading model from 'assets/door.gltf' failed.", prog.stdout())
        self.assertNotIn("Could not initilize sound engine!", prog.stderr())
        self.assertNotIn("Sound engine", prog.stdout())
        self.assertEqual(prog.validation_lines(), [])


    def test_f2_shows_and_hides_the_settings_panel(self):
        folder, prog = self.start()
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        self.assertTrue(prog.wait_for_output("Time from init to fourth frame"), prog.stdout())
        # The panel is told by its two help lines, drawn in the UI's pixel font in exactly this
        # colour (some 580 pixels); the scene has none of it.
        def panel_pixels(shot):
            return harness.count_colour(shot, PANEL_TEXT)
        # Hidden at start: three different frames that the program drew after its fourth update
        # show none of the panel (a panel shown from the start is in every one of them).
        hidden = prog.distinct_frames(wid, folder.path, "hidden", 3)
        self.assertEqual(len(hidden), 3, "the program drew no three different frames")
        for shot in hidden:
            self.assertLess(panel_pixels(shot), 100, f"the panel is shown before F2 in {shot}")
        # F2 shows it, and then the picture shows it (the first F2 must show, not hide it).
        prog.key(wid, "F2")
        shown = self.first_frame_where(prog, wid, folder, "shown", lambda shot: panel_pixels(shot) >= 300)
        self.assertIsNotNone(shown, "the panel did not appear after F2")
        prog.key(wid, "F2")
        gone = self.first_frame_where(prog, wid, folder, "hidden_again", lambda shot: panel_pixels(shot) < 100)
        self.assertIsNotNone(gone, "the panel stayed after the second F2")
        prog.key(wid, "Escape")
        self.assertEqual(prog.wait(), 0, prog.stdout() + prog.stderr())
        self.assertEqual(prog.validation_lines(), [])
        ini = (folder.path / "imgui.ini").read_text()
        self.assertIn("[Window][Info & Settings]\nPos=1,1", ini)

    def first_frame_where(self, prog, wid, folder, name, condition, frames=60):
        """The first of up to `frames` different drawn frames for which `condition` holds, or None."""
        for attempt in range(frames):
            shots = prog.distinct_frames(wid, folder.path, f"{name}_{attempt}", 1)
            if not shots:
                return None
            if condition(shots[0]):
                return shots[0]
        return None

if __name__ == "__main__":
    unittest.main(verbosity=2)
