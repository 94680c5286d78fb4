"""A desktop of a test's own: an X server (Xvfb), a private D-Bus session and
the accessibility bus, in a folder of the test's own. Every process started
through it runs in a session of its own and is ended with the desktop, also
what those processes started.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time
import traceback

SKIP = 77  # the exit status by which ctest counts a test as skipped
PR_SET_PDEATHSIG = 1
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Skip(Exception):
    pass


def die_with_parent():
    # A child left behind by a killed test would hold the display or the bus.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Desktop:
    """`work` is the test's folder: every process's output goes to
    <name>.out there. `env` is the environment the desktop's processes get;
    PATH, the runtime folder, a UTF-8 locale and the sanitizers' options are
    added where it lacks them, DISPLAY and the bus's address once started."""

    def __init__(self, work, env):
        self.dir = work
        self.procs = []
        self.env = dict(env)
        self.env.setdefault("PATH", os.environ.get("PATH", "/usr/bin:/bin"))
        self.env.setdefault("XDG_RUNTIME_DIR", os.path.join(work, "run"))
        self.env.setdefault("LANG", "C.UTF-8")
        self.env.setdefault("LC_ALL", "C.UTF-8")
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                self.env[key] = os.environ[key]
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)

    def spawn(self, args, name, **kw):
        out = open(os.path.join(self.dir, name + ".out"), "wb")
        p = subprocess.Popen(args, env=kw.pop("env", self.env), stdout=kw.pop("stdout", out), stderr=out,
                             start_new_session=True, preexec_fn=die_with_parent, **kw)
        self.procs.append(p)
        return p

    def read_fd_line(self, fd, timeout, what):
        deadline = time.monotonic() + timeout
        data = b""
        os.set_blocking(fd, False)
        while b"\n" not in data and time.monotonic() < deadline:
            try:
                chunk = os.read(fd, 4096)
                if not chunk:
                    break
                data += chunk
            except BlockingIOError:
                time.sleep(0.05)
        os.close(fd)
        if b"\n" not in data:
            raise RuntimeError("%s did not start (see %s)" % (what, self.dir))
        return data.split(b"\n")[0].decode().strip()

    def start(self, tools=(), keyboard=None):
        """Starts the X server (with the keyboard layout `keyboard` when
        given), the D-Bus session and the accessibility bus; `tools` are
        further programs the test needs. Raises Skip when the accessibility
        bus does not answer."""
        needed = ("Xvfb", "dbus-daemon", "dbus-send", BUS_LAUNCHER) + (("setxkbmap",) if keyboard else ())
        for tool in needed + tuple(tools):
            if not shutil.which(tool):
                raise RuntimeError(tool + " is missing: scripts/deps.sh installs it")

        r, w = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], "xvfb",
                   pass_fds=(w,))
        os.close(w)
        self.env["DISPLAY"] = ":" + self.read_fd_line(r, 20, "Xvfb")
        if keyboard:
            subprocess.run(["setxkbmap", keyboard], env=self.env, check=True, timeout=20)

        r, w = os.pipe()
        self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % w], "dbus", pass_fds=(w,))
        os.close(w)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.read_fd_line(r, 20, "the D-Bus session")

        self.spawn([BUS_LAUNCHER, "--launch-immediately"], "at-spi-bus-launcher")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, timeout=10)
            if r.returncode == 0 and b"unix:" in r.stdout:
                return
            time.sleep(0.2)
        raise Skip("the accessibility bus did not start (see %s)" % self.dir)

    def stop(self):
        """Ends every process started, the last first (asked, then killed),
        then anything still running in one of their sessions (a bus daemon
        started by another)."""
        for p in reversed(self.procs):
            for sig, wait in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
                try:
                    os.killpg(p.pid, sig)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(wait)
                    break
                except subprocess.TimeoutExpired:
                    continue
        sessions = {p.pid for p in self.procs}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[3]) in sessions and fields[0] != "Z":
                try:
                    os.kill(int(entry), signal.SIGKILL)
                except ProcessLookupError:
                    pass


def run(desktop, body, on_failure):
    """Runs a test's `body` on `desktop` and gives its exit status for ctest:
    0 passed, 1 failed (the trace printed, then `on_failure`), SKIP skipped.
    The desktop is ended either way; its folder is removed when it passed and
    kept, with the logs, when not."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    ok = False
    try:
        body()
        ok = True
        return 0
    except Skip as e:
        print("SKIPPED: " + str(e))
        return SKIP
    except Exception:
        traceback.print_exc()
        on_failure()
        return 1
    finally:
        desktop.stop()
        if ok:
            shutil.rmtree(desktop.dir, ignore_errors=True)
