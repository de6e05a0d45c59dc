"""System tests of the real program's sound output as a user meets it, with no sound choice made."""
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402

harness.ProgramTestCase.BUILD = harness.build_folder_from_argv(sys.argv)


def sound_device_present():
    """A sound card, or a sound server the user's session offers."""
    cards = Path("/dev/snd")
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    return (cards.is_dir() and any(cards.glob("pcmC*p"))) or (bool(runtime) and Path(runtime, "pulse", "native").exists())


class SoundOutputTests(harness.ProgramTestCase):
    maxDiff = None

    def start_without_sound_choice(self):
        """Starts the program with neither ALSOFT_DRIVERS nor ALSOFT_CONF set: the sound library
        tries its usual back ends on the default device."""
        folder = harness.RunFolder(self.BUILD)
        self.folders.append(folder)
        launcher = folder.path / "launch.sh"
        launcher.write_text("#!/bin/sh\nunset ALSOFT_DRIVERS ALSOFT_CONF\n"
                            f"exec '{(self.BUILD / 'glimmerhold').resolve()}' \"$@\"\n")
        launcher.chmod(0o755)
        return folder, harness.Program(self.BUILD, folder, self.xvfb.display, executable=str(launcher))

    @unittest.skipIf(sound_device_present(), "this machine has a sound device")
    def test_no_sound_device_writes_only_the_failure_text(self):
        folder, prog = self.start_without_sound_choice()
        code = prog.wait(timeout=120)
        self.assertEqual(code, 255, prog.stdout() + prog.stderr())
        self.assertEqual(prog.stderr(), "Could not initilize sound engine!")
        self.assertEqual(prog.validation_lines(), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
