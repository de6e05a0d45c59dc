"""Runs the real program in a run folder of its own under a private Xvfb server, with the Vulkan
validation layer on, and reports what it printed, how it ended and what its window looked like."""
import os
import resource
import select
import shutil
import socket
import struct
import threading
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

VALIDATION_MARKERS = ("Vulkan validation", "VUID-", "Validation Error", "Validation Warning")


class Xvfb:
    def __init__(self, width=1920, height=1080):
        # A server that announced its display but does not take connections (seen now and then when
        # many start at once) is replaced by a new one.
        for attempt in range(3):
            self._start(width, height)
            if self._accepts_connections():
                return
            self.close()
        raise RuntimeError("Xvfb did not take connections")

    def _start(self, width, height):
        r, w = os.pipe()
        # White root window, so that a window that was never drawn differs from a cleared one.
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{width}x{height}x24", "-wr", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()

    def _accepts_connections(self):
        deadline = time.monotonic() + 5.0
        while time.monotonic() < deadline:
            if subprocess.run(["xdpyinfo", "-display", self.display], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return True
            time.sleep(0.1)
        return False

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class XConnectionCutter:
    """Stands between X clients and a server: a TCP display on this machine (`display`) whose
    connections are forwarded to the server's socket, until a client sends its `nth` request with
    the major opcode `opcode` (any request, if None). That request is not passed on, and both sides
    of the connection are closed: the client finds its connection broken while it waits for a reply
    or sends more, at a point of its own start-up that does not depend on timing. `cut_at` is then
    that request's number on the connection (from 1, after the connection set-up)."""

    def __init__(self, server_display, opcode=None, nth=1):
        self.server_path = f"/tmp/.X11-unix/X{server_display.lstrip(':')}"
        self.opcode, self.nth = opcode, nth
        self.cut_at = None
        self.listener = None
        for number in range(200, 600):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                s.bind(("127.0.0.1", 6000 + number))
            except OSError:
                s.close()
                continue
            s.listen(4)
            self.listener, self.display = s, f"127.0.0.1:{number}"
            break
        if self.listener is None:
            raise RuntimeError("no free TCP display for the connection cutter")
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._forward, args=(client,), daemon=True).start()

    @staticmethod
    def _request_size(data, set_up, order):
        """The size of the first request in `data` (the connection set-up if not `set_up` yet), or
        None while it is incomplete."""
        if not set_up:
            if len(data) < 12:
                return None
            order = "<" if data[:1] == b"l" else ">"
            name, auth = struct.unpack(order + "HH", data[6:10])
            size = 12 + (name + 3) // 4 * 4 + (auth + 3) // 4 * 4
        elif len(data) < 4:
            return None
        else:
            size = struct.unpack(order + "H", data[2:4])[0] * 4
            if size == 0:  # a big request: its length follows
                if len(data) < 8:
                    return None
                size = struct.unpack(order + "I", data[4:8])[0] * 4
        return size if len(data) >= size else None

    def _forward(self, client):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(self.server_path)
        pending, set_up, order, count, seen = b"", False, "<", 0, 0
        try:
            while self.cut_at is None:
                ready, _, _ = select.select([client, server], [], [])
                if server in ready:
                    data = server.recv(65536)
                    if not data:
                        break
                    client.sendall(data)
                if client in ready:
                    data = client.recv(65536)
                    if not data:
                        break
                    pending += data
                    passed = b""
                    while (size := self._request_size(pending, set_up, order)) is not None:
                        if not set_up:
                            order, set_up = ("<" if pending[:1] == b"l" else ">"), True  # the client's byte order
                        else:
                            count += 1
                            if self.opcode is None or pending[0] == self.opcode:
                                seen += 1
                                if seen == self.nth:
                                    self.cut_at = count
                                    break
                        passed, pending = passed + pending[:size], pending[size:]
                    if passed:
                        server.sendall(passed)
        except OSError:
            pass
        for s in (client, server):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def close(self):
        self.listener.close()


class RunFolder:
    """A copy of the run folder: assets/ with its files linked (settings.ini replaceable, and any file
    replaced by the bytes given for its name in asset_files), shaders/ linked."""

    def __init__(self, build_dir, settings_text=None, remove_settings=False, remove_assets=(), asset_files=None):
        self.build = Path(build_dir)
        self.path = Path(tempfile.mkdtemp(prefix="glimmerhold_run_"))
        assets = self.path / "assets"
        assets.mkdir()
        for item in (self.build / "assets").resolve().iterdir():
            if item.name == "settings.ini" and (settings_text is not None or remove_settings):
                continue
            if item.name in remove_assets:
                continue
            if asset_files and item.name in asset_files:
                (assets / item.name).write_bytes(asset_files[item.name])
                continue
            (assets / item.name).symlink_to(item)
        if settings_text is not None:
            (assets / "settings.ini").write_bytes(settings_text.encode("utf-8"))
        if (self.build / "shaders").exists():
            (self.path / "shaders").symlink_to((self.build / "shaders").resolve())

    def cleanup(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Program:
    def __init__(self, build_dir, run_folder, display, extra_env=None, executable="glimmerhold", stdin_pipe=False,
                 memory_cap=None):
        """With `stdin_pipe` the program's standard input is a pipe (proc.stdin), else empty. With
        `memory_cap` (bytes) the program's address space is capped, for runs that may balloon."""
        env = dict(os.environ)
        env.update({
            "DISPLAY": display,
            "VK_INSTANCE_LAYERS": "VK_LAYER_KHRONOS_validation",
            "ALSOFT_DRIVERS": "null",
            "XDG_CONFIG_HOME": str(run_folder.path),
            "HOME": str(run_folder.path),
        })
        if extra_env:
            env.update(extra_env)
        self.display = display
        self.stdout_path = run_folder.path / "stdout.txt"
        self.stderr_path = run_folder.path / "stderr.txt"
        self.proc = subprocess.Popen([str(Path(build_dir).resolve() / executable)], cwd=run_folder.path, env=env,
                                     stdout=open(self.stdout_path, "wb"), stderr=open(self.stderr_path, "wb"),
                                     stdin=subprocess.PIPE if stdin_pipe else subprocess.DEVNULL,
                                     preexec_fn=None if memory_cap is None else lambda: resource.setrlimit(
                                         resource.RLIMIT_AS, (memory_cap, resource.getrlimit(resource.RLIMIT_AS)[1])))

    def could_not_open_display(self, timeout=3.0):
        """True when the program ended at once because the X display could not be opened. Gives up
        looking once the program has made its swap chain, or after `timeout` seconds."""
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                return "Failed to open display" in self.stdout()
            if "Swapchain size" in self.stdout():
                return False
            time.sleep(0.1)
        return False

    def x(self, *args, timeout=30):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=timeout)

    def window_id(self, title="Glimmerhold", timeout=60):
        end = time.time() + timeout
        while time.time() < end:
            if self.proc.poll() is not None:
                return None
            r = self.x("xdotool", "search", "--name", f"^{title}$")
            ids = r.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        return None

    def geometry(self, wid):
        out = self.x("xwininfo", "-id", wid).stdout
        vals = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    vals[key] = int(line.split(":")[1])
        name = ""
        for line in out.splitlines():
            if "xwininfo: Window id:" in line and '"' in line:
                name = line.split('"', 1)[1].rsplit('"', 1)[0]
        return name, vals

    def screenshot(self, path, wid="root"):
        self.x("import", "-window", wid, str(path))
        return path

    def distinct_frames(self, wid, folder, name, count, timeout=90):
        """Screenshots of the window showing `count` different frames that the program drew (a
        screenshot equal to the one before it, or of a window not drawn yet, is not counted), in
        order; fewer if the program ended or `timeout` seconds passed."""
        shots, previous = [], None
        end = time.time() + timeout
        attempt = 0
        while len(shots) < count and time.time() < end and self.proc.poll() is None:
            shot = self.screenshot(Path(folder) / f"{name}_{attempt}.png", wid)
            attempt += 1
            if Path(shot).exists() and not is_blank(shot) and (previous is None or differ(previous, shot)):
                shots.append(shot)
                previous = shot
            else:
                time.sleep(0.2)
        return shots

    def key(self, wid, *keys):
        self.x("xdotool", "key", "--window", wid, *keys)

    def wait(self, timeout=60):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def wait_for_output(self, text, timeout=90):
        """Waits until the program has printed `text` on standard output (True) or ended (False)."""
        end = time.time() + timeout
        while time.time() < end:
            if text in self.stdout():
                return True
            if self.proc.poll() is not None:
                return text in self.stdout()
            time.sleep(0.2)
        return False

    def stdout(self):
        return self.stdout_path.read_text(errors="replace")

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def validation_lines(self):
        text = self.stdout() + self.stderr()
        return [l for l in text.splitlines() if any(m in l for m in VALIDATION_MARKERS)]


def pixel(png_path, x, y):
    """RGB of one pixel, read through ImageMagick."""
    fmt = f"%[fx:int(255*p{{{x},{y}}}.r+0.5)],%[fx:int(255*p{{{x},{y}}}.g+0.5)],%[fx:int(255*p{{{x},{y}}}.b+0.5)]"
    r = subprocess.run(["convert", str(png_path), "-format", fmt, "info:"], capture_output=True, text=True, check=True)
    return tuple(int(v) for v in r.stdout.strip().split(","))


def count_colour(png_path, colour):
    """Number of pixels of exactly `colour` (like "#0099CC"), counted by ImageMagick."""
    r = subprocess.run(["convert", str(png_path), "-fill", "black", "+opaque", colour, "-fill", "white", "-opaque",
                        colour, "-format", "%[fx:int(mean*w*h+0.5)]", "info:"],
                       capture_output=True, text=True, check=True)
    return int(r.stdout.strip())


def differ(png_a, png_b):
    """True when the two images differ in any pixel."""
    r = subprocess.run(["compare", "-metric", "AE", str(png_a), str(png_b), "null:"], capture_output=True, text=True)
    return r.returncode != 0 or float(r.stderr.split()[0]) > 0


def is_blank(png_path):
    """True when the image has one colour only (a window not drawn yet)."""
    r = subprocess.run(["convert", str(png_path), "-scale", "32x18!", "-format", "%k", "info:"],
                       capture_output=True, text=True, check=True)
    return int(r.stdout.strip()) <= 1


class ProgramTestCase(unittest.TestCase):
    """A private X server per test, and run folders that are removed afterwards. BUILD is the
    build folder (set by the test script from its first argument)."""

    BUILD = Path("build").resolve()

    def setUp(self):
        self.xvfb = Xvfb()
        self.folders = []

    def tearDown(self):
        self.xvfb.close()
        for f in self.folders:
            f.cleanup()

    def start(self, extra_env=None, prepare=None, memory_cap=None, **folder_args):
        """Starts the program in a new run folder. In extra_env, "{run}" stands for the run folder;
        an ALSOFT_CONF named there is created empty. `prepare`, if given, is called with the run
        folder before the program starts; `memory_cap` caps its address space (see Program)."""
        if extra_env:
            extra_env = dict(extra_env)
        for attempt in range(3):
            folder = RunFolder(self.BUILD, **folder_args)
            self.folders.append(folder)
            env = None
            if extra_env:
                env = {k: v.replace("{run}", str(folder.path)) for k, v in extra_env.items()}
                if "ALSOFT_CONF" in env:
                    Path(env["ALSOFT_CONF"]).write_text("")
            if prepare:
                prepare(folder)
            prog = Program(self.BUILD, folder, self.xvfb.display, extra_env=env, memory_cap=memory_cap)
            if not prog.could_not_open_display():
                break
            # Under heavy load the private X server now and then refuses the program's first
            # connection although it answered before: a new server, and the run again.
            prog.wait()
            self.xvfb.close()
            self.xvfb = Xvfb()
        return folder, prog


def build_folder_from_argv(argv):
    """Takes the build folder off the command line (the first argument), for unittest.main."""
    return Path(argv.pop(1)).resolve() if len(argv) > 1 else Path("build").resolve()
