#!/usr/bin/python3
"""The Debian package as a person gets it.

Builds the package with cpack into a folder of the test's own, unpacks it
with dpkg-deb (it is never installed on the system) and checks what it
holds: the starter word base and its notices, byte for byte the build's and
read-only, owned by root; no script that installing, upgrading or removing
would run; the menu entry valid and naming the launcher. Then starts the
unpacked program as the menu does, through that launcher, with a home
folder of the test's own whose Documents folder has a Cyrillic name with a
space, on an X server of its own: the starter base must be copied there and
the window must show its word count, read over the accessibility bus.

Usage: DebianPackageTest_atspi.py CPACK BUILD_DIR STARTER_BASE STARTER_NOTICES
Exit status: 0 passed, 1 failed, 77 skipped (the accessibility bus cannot start).
"""

import glob
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

import atspi_session
import desktop_entry

COUNT_LABEL = "колличество слов в базе"
DOCUMENTS = "Мои документы"


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def run(args, **kw):
    r = subprocess.run(args, capture_output=True, timeout=kw.pop("timeout", 300), **kw)
    check(r.returncode == 0, "%s failed (%d):\n%s%s" % (" ".join(args), r.returncode, r.stdout.decode(errors="replace"),
                                                      r.stderr.decode(errors="replace")))
    return r.stdout.decode()


class Package:
    """The package built into the test's folder and unpacked there."""

    def __init__(self, work, cpack, build):
        out = os.path.join(work, "out")
        started = time.monotonic()
        # -B keeps cpack's staging and the package out of the build folder.
        # For a Makefile build cpack first makes the "preinstall" target,
        # which builds everything out of date, under the feet of the tests
        # running meanwhile; the Ninja generator has no such step, and the
        # install that follows is the same cmake_install.cmake either way.
        run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out,
             "-D", "CPACK_CMAKE_GENERATOR=Ninja"])
        self.seconds = time.monotonic() - started
        debs = glob.glob(os.path.join(out, "*.deb"))
        check(len(debs) == 1, "one package expected in %s: %r" % (out, debs))
        self.deb = debs[0]
        # "-rw-r--r-- root/root  1234 2024-01-01 00:00 ./usr/share/..."
        self.listing = {}
        for line in run(["dpkg-deb", "--contents", self.deb]).splitlines():
            fields = line.split(None, 5)
            self.listing[fields[5].split(" -> ")[0].lstrip(".")] = (fields[0], fields[1])
        self.control = os.path.join(work, "control")
        run(["dpkg-deb", "--control", self.deb, self.control])
        self.root = os.path.join(work, "root")
        run(["dpkg-deb", "--extract", self.deb, self.root])

    def path(self, absolute):
        return os.path.join(self.root, absolute.lstrip("/"))


def check_files(package, starter, notices):
    check(read_bytes(package.path("/usr/share/mirtal/starter-base.txt")) == starter,
          "usr/share/mirtal/starter-base.txt is not the build's starter base")
    for notice in ("/usr/share/mirtal/starter-base-notices.txt", "/usr/share/doc/mirtal/starter-base-notices.txt"):
        check(read_bytes(package.path(notice)) == notices, notice + " is not the build's notices")
    for path in ("/usr/share/mirtal/starter-base.txt", "/usr/share/mirtal/starter-base-notices.txt",
                 "/usr/share/doc/mirtal/starter-base-notices.txt", "/usr/share/applications/mirtal.desktop"):
        check(package.listing.get(path) == ("-rw-r--r--", "root/root"),
              "%s in the package: %r, not -rw-r--r-- root/root" % (path, package.listing.get(path)))
    others = {p: owner for p, (mode, owner) in package.listing.items() if owner != "root/root"}
    check(not others, "entries not owned by root: %r" % others)
    # A user's bd.txt lives in their home folder; nothing the package runs
    # on installing, upgrading or removing could reach it.
    scripts = sorted(set(os.listdir(package.control)) & {"preinst", "postinst", "prerm", "postrm"})
    check(not scripts, "the package runs scripts: %r" % scripts)

    check_copyright(package)

    entry_path = package.path("/usr/share/applications/mirtal.desktop")
    r = subprocess.run(["desktop-file-validate", entry_path], capture_output=True, timeout=60)
    check(r.returncode == 0 and not r.stdout and not r.stderr,
          "desktop-file-validate: %s%s" % (r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")))
    with open(entry_path, encoding="utf-8") as f:
        command = desktop_entry.exec_command(f.read())
    check(len(command) == 1 and command[0].startswith("/"), "Exec is not one absolute path: %r" % command)
    check(package.listing.get(command[0]) == ("-rwxr-xr-x", "root/root"),
          "%s, which Exec runs, in the package: %r" % (command[0], package.listing.get(command[0])))
    return package.path(command[0])


# lintian's check of a binary package's copyright file: there, a plain
# file, not compressed, its licences named as Debian names them. (Its checks
# of the machine-readable format read source packages only; the test reads
# that format itself.)
LINTIAN_COPYRIGHT_CHECKS = "debian/copyright"


def check_copyright(package):
    """The machine-readable copyright Debian's policy asks of a package: it
    names the program's licence and the starter base's, and lintian's
    copyright checks find nothing to say, at any level."""
    path = "/usr/share/doc/mirtal/copyright"
    check(package.listing.get(path) == ("-rw-r--r--", "root/root"),
          "%s in the package: %r, not -rw-r--r-- root/root" % (path, package.listing.get(path)))
    text = read_bytes(package.path(path)).decode("utf-8")
    paragraphs = [p for p in text.split("\n\n") if p.strip()]
    check(paragraphs[0].startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"),
          "the copyright file is not in the machine-readable format:\n" + paragraphs[0])
    files, texts = {}, set()
    for p in paragraphs:
        fields = dict(re.findall(r"^(Files|License|Copyright): *(.*)$", p, re.M))
        if "Files" in fields:
            check(fields.get("Copyright") and fields.get("License"),
                  "a Files paragraph without its copyright or licence:\n" + p)
            files[fields["Files"]] = fields["License"]
        elif "License" in fields:
            # A licence paragraph of its own: a short name and its text below.
            check(len(p.splitlines()) > 1, "the licence %r has no text" % fields["License"])
            texts.add(fields["License"])
    check(files.get("*") == "GPL-3+", "the program's licence in the copyright file: %r" % files.get("*"))
    check(any("Apache-2.0" in lic and "custom-bsd-4-clauses" in lic for lic in files.values()),
          "the copyright file does not name the starter base's licences: %r" % files)
    for names in files.values():
        for name in re.split(r" (?:and|or) ", names):
            check(name in texts, "the licence %s is named but its text is not in the copyright file" % name)
    lintian = shutil.which("lintian")
    check(lintian, "lintian is not installed (scripts/deps.sh installs it)")
    r = subprocess.run([lintian, "--no-cfg", "--check-part", LINTIAN_COPYRIGHT_CHECKS, "--display-info", "--pedantic",
                        "--display-experimental", "--fail-on", "error,warning,info,pedantic,experimental",
                        package.deb], capture_output=True, timeout=300)
    said = r.stdout.decode(errors="replace") + r.stderr.decode(errors="replace")
    tags = [line for line in said.splitlines() if re.match(r"^[EWIPX]: ", line)]
    check(r.returncode == 0 and not tags, "lintian's copyright checks (%d):\n%s" % (r.returncode, said))


class Desktop(atspi_session.Desktop):
    """The desktop with a home folder of the test's own."""

    def __init__(self, work):
        home = os.path.join(work, "home")
        super().__init__(work, {
            "HOME": home,
            "XDG_CACHE_HOME": os.path.join(work, "cache"),
            "XDG_DATA_HOME": os.path.join(work, "data"),
            # The update check goes to a proxy that refuses at once: no network needed.
            "http_proxy": "http://127.0.0.1:9",
        })
        self.work = work
        self.home = home
        for d in ("home", "elsewhere"):
            os.makedirs(os.path.join(work, d), mode=0o700, exist_ok=True)

    def count_label(self, timeout):
        """The window's word count as the accessibility bus gives it, read by
        a copy of this script in the desktop's environment."""
        r = subprocess.run([sys.executable, os.path.abspath(__file__), "--read-count", str(timeout)], env=self.env,
                           capture_output=True, timeout=timeout + 30)
        check(r.returncode == 0, "the word count was not read: %s%s" % (r.stdout.decode(errors="replace"),
                                                                        r.stderr.decode(errors="replace")))
        return r.stdout.decode().strip()


def read_count(timeout):
    import pyatspi

    def find(node, depth):
        try:
            name = node.name or ""
            if name.startswith(COUNT_LABEL):
                return name
            children = list(node) if depth < 12 else []
        except Exception:
            return None
        for child in children:
            found = child is not None and find(child, depth + 1)
            if found:
                return found
        return None

    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find(pyatspi.Registry.getDesktop(0), 0)
        if found:
            print(found)
            return 0
        time.sleep(0.2)
    print("no label starting with %r within %g s" % (COUNT_LABEL, timeout))
    return 1


def check_start(desktop, launcher, starter):
    documents = os.path.join(desktop.home, DOCUMENTS)
    os.makedirs(documents)
    os.makedirs(os.path.join(desktop.home, ".config"))
    with open(os.path.join(desktop.home, ".config", "user-dirs.dirs"), "w", encoding="utf-8") as f:
        f.write('XDG_DESKTOP_DIR="$HOME/Рабочий стол"\nXDG_DOCUMENTS_DIR="$HOME/%s"\n' % DOCUMENTS)
    env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = desktop.spawn([launcher], "mirtal", env=env, cwd=os.path.join(desktop.work, "elsewhere"))

    words = starter.count(b"\r\n")
    check(words > 100000, "the starter base holds %d words" % words)
    shown = desktop.count_label(60)
    check(shown == "%s %d" % (COUNT_LABEL, words), "the window shows %r, not the starter's %d words" % (shown, words))
    check(program.poll() is None, "the program ended")
    # The launcher hands over to the program: the same process.
    cwd = os.readlink("/proc/%d/cwd" % program.pid)
    check(cwd == os.path.realpath(documents), "the program works in %r, not in %r" % (cwd, documents))
    copy = os.path.join(documents, "bd.txt")
    check(read_bytes(copy) == starter, "the bd.txt in Documents is not the starter base")
    st = os.stat(copy)
    check(stat.S_IMODE(st.st_mode) == 0o644 and st.st_uid == os.getuid(),
          "the copy is %o, owned by %d" % (stat.S_IMODE(st.st_mode), st.st_uid))
    left = sorted(set(os.listdir(documents)) - {"bd.txt", "info.txt"})
    check(not left, "left in Documents: %r" % left)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--read-count":
        return read_count(float(sys.argv[2]))
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    cpack, build, starter_path, notices_path = sys.argv[1:]
    starter, notices = read_bytes(starter_path), read_bytes(notices_path)
    work = tempfile.mkdtemp(prefix="mirtal-debian-package-")
    desktop = Desktop(work)

    def body():
        package = Package(work, cpack, build)
        print("cpack took %.1f s" % package.seconds)
        launcher = check_files(package, starter, notices)
        desktop.start()
        check_start(desktop, launcher, starter)

    return atspi_session.run(desktop, body,
                             lambda: print("The package, its unpacked files and the logs are in " + work))


if __name__ == "__main__":
    sys.exit(main())
