"""System tests of how runs end when something fails: window sizes that can not be had, errors from
Vulkan or a library inside the framework's loop, and a lost connection to the X server."""
import re
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)

DEVICE_LIMIT = r"is larger than the device's largest image, \d+x\d+\."
MEMORY_CAP = 4 << 30
LOST = "!RUNTIME ERROR! The window 'Glimmerhold' is gone: the connection to the X server was lost."
DESTROYED = "!RUNTIME ERROR! The window 'Glimmerhold' is gone: another X client destroyed it."


class RobustnessTests(harness.ProgramTestCase):
    def assert_clean_end(self, prog, code):
        out = prog.stdout() + prog.stderr()
        self.assertEqual(code, 0, out)
        self.assertEqual(prog.validation_lines(), [])
        self.assertNotIn("terminate called", out)
        self.assertNotRegex(out, "(?i)x error")

    def start_probe(self, failure, stdin_pipe=False):
        """The robustness probe with PROBE_FAILURE set; a server that refuses its first client (see
        harness.ProgramTestCase.start) is replaced and the probe started again."""
        for attempt in range(3):
            folder = harness.RunFolder(self.BUILD)
            self.folders.append(folder)
            prog = harness.Program(self.BUILD, folder, self.xvfb.display, executable="tests/robustness_probe",
                                   extra_env={"PROBE_FAILURE": failure}, stdin_pipe=stdin_pipe)
            if not prog.could_not_open_display(timeout=1.0):
                return prog
            prog.wait()
            self.xvfb.close()
            self.xvfb = harness.Xvfb()
        return prog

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

    def test_errors_of_other_types_inside_the_loop_end_through_the_runtime_error(self):
        # The probe fails in its third frame; its main catches only the framework's and the Vulkan
        # layer's error types, like the program's. The work it submitted uses a buffer of its own,
        # destroyed after the error: the layer reports it if that happens while the GPU still uses it.
        cases = [
            ("vulkan-call", re.escape("!RUNTIME ERROR! A Vulkan call failed: vk::createInstance: ErrorLayerNotPresent")),
            ("library-error", re.escape("!RUNTIME ERROR! Unexpected error: vector::_M_range_check") + ".*which is 3"),
            ("device-lost", re.escape("!RUNTIME ERROR! A Vulkan call failed: vk::Queue::submit: ErrorDeviceLost")),
        ]
        for failure, message in cases:
            with self.subTest(failure):
                prog = self.start_probe(failure)
                code = prog.wait(timeout=60)
                self.assert_clean_end(prog, code)
                self.assertRegex(prog.stdout(), message)
                self.assertNotIn("the loop ended without an error", prog.stdout())
                self.assertTrue(prog.stdout().endswith("no loop is current\n"), prog.stdout())

    def run_until_frames_then(self, lose_connection, show_panel=False, expected=LOST):
        folder, prog = self.start()
        wid = prog.window_id()
        self.assertIsNotNone(wid, prog.stdout() + prog.stderr())
        self.assertTrue(prog.wait_for_output("Time from init to fourth frame"), prog.stdout())
        if show_panel:
            prog.key(wid, "F2")
        time.sleep(1.0)
        self.assertIsNone(prog.proc.poll(), prog.stdout() + prog.stderr())
        lose_connection(wid, prog)
        code = prog.wait(timeout=60)
        self.assertIsNotNone(code, "the program must end once its X connection is gone")
        self.assert_clean_end(prog, code)
        self.assertIn(expected, prog.stdout())
        # The sound engine is released on this end too: OpenAL Soft then has nothing to report.
        self.assertEqual(prog.stderr(), "")

    def kill_server(self, wid, prog):
        self.xvfb.proc.terminate()
        self.xvfb.proc.wait(timeout=10)

    def test_x_server_ending_during_the_run_ends_it_cleanly(self):
        self.run_until_frames_then(self.kill_server)

    def test_x_server_ending_while_the_panel_is_shown_ends_the_run_cleanly(self):
        self.run_until_frames_then(self.kill_server, show_panel=True)

    def test_killed_window_ends_the_run_cleanly(self):
        # The server drops the client that owns the window.
        self.run_until_frames_then(lambda wid, prog: prog.x("xkill", "-id", wid))

    def test_window_destroyed_by_another_client_ends_the_run_cleanly(self):
        # The window goes, the connection stays: the requests on the window fail with X errors.
        for show_panel in (False, True):
            with self.subTest(show_panel=show_panel):
                self.run_until_frames_then(lambda wid, prog: prog.x("xdotool", "windowclose", wid),
                                           show_panel=show_panel, expected=DESTROYED)

    def test_no_device_for_the_window_ends_the_run_cleanly(self):
        # The window's surface is made before the device, and it is destroyed also when no device is.
        prog = self.start_probe("no-queue-family")
        code = prog.wait(timeout=60)
        self.assert_clean_end(prog, code)
        self.assertIn("!RUNTIME ERROR! Couldn't find queue families satisfying the given criteria.", prog.stdout())
        self.assertTrue(prog.stdout().endswith("no loop is current\n"), prog.stdout())

    def test_x_server_lost_during_start_up_ends_the_run_cleanly(self):
        # The probe waits at a fixed moment of its start-up until the test has ended the server: the
        # loss is there before the framework's next step, whatever the machine's speed.
        lost = "!RUNTIME ERROR! The window 'Robustness probe' is gone: the connection to the X server was lost."
        for moment in ("server-lost-before-device", "server-lost-before-ui"):
            with self.subTest(moment):
                prog = self.start_probe(moment, stdin_pipe=True)
                waiting = prog.wait_for_output("waiting for the X server to go", timeout=60)
                self.xvfb.close()
                try:
                    prog.proc.stdin.write(b"go\n")
                    prog.proc.stdin.close()
                except BrokenPipeError:  # the probe has ended already
                    pass
                self.assertTrue(waiting, prog.stdout() + prog.stderr())
                code = prog.wait(timeout=60)
                self.assert_clean_end(prog, code)
                self.assertIn(lost, prog.stdout())
                self.assertTrue(prog.stdout().endswith("no loop is current\n"), prog.stdout())
                # A new server for the next case (and for tearDown).
                self.xvfb = harness.Xvfb()

    def test_x_server_lost_inside_the_window_system_start_ends_the_run_cleanly(self):
        # The connection breaks at a chosen request of the probe's own X client: inside glfwInit (the
        # connection's first request, the keyboard map, the helper window) and inside the window's
        # creation (the second window, and its mapping, after which GLFW would wait for it to become
        # visible). Xlib's default handlers would exit with status 1 there.
        lost = "!RUNTIME ERROR! The window 'Robustness probe' is gone: the connection to the X server was lost."
        create_window, map_window, get_keyboard_mapping = 1, 8, 101
        cases = [
            ("first request", None, 1),
            ("keyboard map", get_keyboard_mapping, 1),
            ("helper window", create_window, 1),
            ("the window", create_window, 2),
            ("the window's mapping", map_window, 1),
        ]
        for name, opcode, nth in cases:
            with self.subTest(name):
                cutter = harness.XConnectionCutter(self.xvfb.display, opcode, nth)
                folder = harness.RunFolder(self.BUILD)
                self.folders.append(folder)
                prog = harness.Program(self.BUILD, folder, cutter.display, executable="tests/robustness_probe",
                                       memory_cap=MEMORY_CAP)
                code = prog.wait(timeout=30)
                cutter.close()
                self.assertIsNotNone(cutter.cut_at, prog.stdout() + prog.stderr())
                self.assertIsNotNone(code, "the probe must end once its X connection is gone")
                self.assert_clean_end(prog, code)
                self.assertNotIn("X connection", prog.stderr())
                self.assertNotIn("XIO", prog.stderr())
                self.assertIn(lost, prog.stdout())
                self.assertTrue(prog.stdout().endswith("no loop is current\n"), prog.stdout())

if __name__ == "__main__":
    unittest.main(verbosity=2)
