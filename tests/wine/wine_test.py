#!/usr/bin/env python3
"""The packed Windows program under Wine, on an X server of its own.

window     the portable zip unpacked into a folder with a Cyrillic name
           beside an older version's folder, which keeps its bd.txt; the
           program started from its own folder offers the starter base's
           words; then started from another one holding bd.txt: Russian
           typed with Windows key events, Ctrl+1, the learn button, the copy
           button (the clipboard read back through X), Alt+F4; bd.txt's
           bytes checked.
installer  the installer run silently in a fresh Wine prefix, its files,
           uninstall entry and Start-menu shortcut checked, the starter base
           put into the user's Documents, the program started through the
           shortcut (it must work there and offer the starter's words),
           closed; a user's bd.txt kept byte for byte by installing again
           and by the silent uninstall.

Run by ctest in a Windows build made on Linux; every failure says what a
person would have seen go wrong.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

TITLE = "Mirtal ver 1.3"
INFO_LINE = "Mirtal програма для тех кто медленно печатает, адресс сайта http://mirtal.example\r\n"
# Places in the window's client area, from the layout.
TEXT_BOX = (297, 277)
LEARN_BUTTON = (225, 447)  # "Запомнить новые слова из текста"
COPY_BUTTON = (420, 447)  # "скопировать весь текст в память"
VK_CONTROL, VK_MENU, VK_F4, VK_1, VK_3 = 0x11, 0x12, 0x73, 0x31, 0x33


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def cp1251(text):
    return text.encode("cp1251")


def code_points(text):
    return ",".join(f"{ord(c):x}" for c in text)


def wait_until(done, seconds=30, step=0.1):
    """Polls for a state the program gets to; a deadline, not a measurement."""
    deadline = time.monotonic() + seconds
    while not done():
        if time.monotonic() > deadline:
            return False
        time.sleep(step)
    return True


def running(command_part):
    """Whether a process whose command line holds this text runs (Wine's
    processes show their Windows command lines)."""
    for cmdline in glob.glob("/proc/[0-9]*/cmdline"):
        try:
            if command_part.encode() in Path(cmdline).read_bytes():
                return True
        except OSError:
            pass
    return False


def read_bytes(path):
    try:
        return Path(path).read_bytes()
    except FileNotFoundError:
        return None


class Session:
    """An X server of its own and a Wine prefix for one test."""

    def __init__(self, args, work, prefix):
        self.args = args
        self.work = work
        self.xvfb = None
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ)
        for name in ("WINEPATH", "WINEDLLPATH", "QT_QPA_PLATFORM", "QT_PLUGIN_PATH"):
            self.env.pop(name, None)
        self.env.update({
            "DISPLAY": self.display,
            "WINEPREFIX": str(prefix),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # A Russian Windows; Wine also takes the encoding of file names from it.
            "LC_ALL": "ru_RU.UTF-8",
            "LANG": "ru_RU.UTF-8",
            "HOME": str(work / "home"),
            # The update check meets a proxy that refuses at once: no network needed.
            "http_proxy": "http://127.0.0.1:9",
        })
        (work / "home").mkdir(exist_ok=True)
        self.programs = []

    def wine(self, *command, cwd=None, check_status=True):
        # The output goes to a file, never a pipe: Wine's own processes started
        # meanwhile (the prefix's services, a program started through "start")
        # inherit it, and reading a pipe would wait for them all to end.
        with tempfile.TemporaryFile(dir=self.work) as output_file:
            result = subprocess.run([self.args.wine, *map(str, command)], cwd=cwd, env=self.env,
                                    stdout=output_file, stderr=subprocess.STDOUT, timeout=120)
            output_file.seek(0)
            output = output_file.read().decode("utf-8", "replace")
        if check_status:
            check(result.returncode == 0, f"wine {' '.join(map(str, command))} ended with "
                                          f"{result.returncode}:\n{output}")
        return output

    def boot(self):
        """Makes the Wine prefix before anything runs in it: a program started
        while another one still makes it would wait on it."""
        self.wine("wineboot", "-i")

    def start(self, *command, cwd):
        program = subprocess.Popen([self.args.wine, *map(str, command)], cwd=cwd, env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.programs.append(program)
        return program

    def input(self, *commands):
        """A person's keys and clicks, sent to the program's window."""
        self.wine(self.args.input, "window", TITLE, *commands)

    def screenshot(self, name):
        shot = self.args.build / name
        subprocess.run(["import", "-display", self.display, "-window", "root", str(shot)], check=True, env=self.env)
        colours = subprocess.run(["convert", str(shot), "-format", "%k", "info:"],
                                 check=True, stdout=subprocess.PIPE).stdout.decode()
        # A window drawn with its texts has many colours; a blank screen has one.
        check(int(colours) > 20, f"the screen shows no window ({colours} colours in {shot})")
        print(f"screenshot: {shot}")

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"], env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=10)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def close(self):
        for program in self.programs:
            if program.poll() is None:
                program.kill()
                program.wait()
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()


# The files of the program that both packages must hold.
PROGRAM_FILES = ("mirtal.exe", "qt.conf", "Qt6Widgets.dll", "platforms/qwindows.dll", "styles/qwindowsvistastyle.dll",
                 "imageformats/qjpeg.dll", "translations/qtbase_ru.qm", "starter-base-notices.txt")


def starter_base(args):
    """The starter base the build made, which the packages must bring."""
    starter = read_bytes(args.build / "starter" / "bd.txt")
    check(starter and starter.count(b"\r\n") > 100000, "the build's starter base is missing or small")
    return starter


def offers_starter_words(session):
    """Types «здравс» into the window, takes slot 3 and copies the text: the
    starter base offers здравствует, здравствуй, здравствуйте first."""
    session.input("click", *TEXT_BOX, "type", code_points("здравс"), "pause", "300",
                  "chord", f"{VK_CONTROL:x},{VK_3:x}", "pause", "1200", "click", *COPY_BUTTON)
    check(wait_until(lambda: session.clipboard() == "здравствуйте ", 10),
          f"«здравс» and Ctrl+3 gave {session.clipboard()!r}, expected 'здравствуйте ': no starter base")


def package(args, suffix):
    path = args.build / f"Mirtal-{args.version}-{suffix}"
    program = args.build / "mirtal.exe"
    check(path.exists(), f"{path} is missing: scripts/windows/package.sh makes it after the build")
    check(path.stat().st_mtime >= program.stat().st_mtime,
          f"{path} is older than {program}: run scripts/windows/package.sh again")
    return path


def window_test(args, work):
    # Unpacked where a person might: a folder with a Cyrillic name, where an
    # older version was unpacked before and learned the user's words.
    program_dir = work / "Программа Миртал"
    older = program_dir / "Mirtal-1.1.0.0"
    older.mkdir(parents=True)
    learned_before = cp1251("здравствуйте\r\nмойслово\r\n")
    (older / "bd.txt").write_bytes(learned_before)
    with zipfile.ZipFile(package(args, "win64.zip")) as z:
        z.extractall(program_dir)
    check(read_bytes(older / "bd.txt") == learned_before, "unpacking the zip replaced an older folder's bd.txt")
    folder = program_dir / f"Mirtal-{args.version}"
    exe = folder / "mirtal.exe"
    check(exe.exists(), f"mirtal.exe is not in the zip's folder Mirtal-{args.version}")
    # What the window needs beside the program: without the style plugin it
    # still starts, but drawn in Qt's own style instead of the system's.
    for name in PROGRAM_FILES:
        check((folder / name).exists(), f"the zip lacks {name}")
    starter = starter_base(args)
    check(read_bytes(folder / "bd.txt") == starter, "the zip's bd.txt is not the build's starter base")
    texts = work / "Мои тексты"
    texts.mkdir()
    base = texts / "bd.txt"
    base.write_bytes(cp1251("дом\r\nкот\r\nпривет\r\nпримета\r\n"))

    # A prefix of its own each run, as the installer test has: no state of an earlier run.
    session = Session(args, work, work / "prefix")
    try:
        session.boot()
        # Started from its own folder, as a double-click starts it.
        program = session.start(exe, cwd=folder)
        offers_starter_words(session)
        session.input("chord", f"{VK_MENU:x},{VK_F4:x}", "gone")
        check(wait_until(lambda: program.poll() is not None), "the program still runs after its window closed")
        check(read_bytes(folder / "bd.txt") == starter, "closing changed the starter base")

        program = session.start(exe, cwd=texts)
        session.input("pause", "500")
        session.screenshot("wine_window_test_start.png")
        check(read_bytes(texts / "info.txt") == cp1251(INFO_LINE),
              f"info.txt in the Cyrillic working folder: {read_bytes(texts / 'info.txt')!r}")

        # "при" shows привет first; Ctrl+1 takes it with a space; then a new word.
        session.input("click", *TEXT_BOX, "type", code_points("при"), "pause", "300",
                      "chord", f"{VK_CONTROL:x},{VK_1:x}", "pause", "1200", "type", code_points("Кошка"))
        session.input("click", *LEARN_BUTTON)
        learned = cp1251("дом\r\nкот\r\nкошка\r\nпривет\r\nпримета\r\n")
        check(wait_until(lambda: read_bytes(base) == learned),
              f"bd.txt after learning: {read_bytes(base)!r}, expected {learned!r}")

        # The click left the keyboard in the text: the next letters go there.
        session.input("type", code_points(" и"), "pause", "300")
        session.input("click", *COPY_BUTTON)
        check(wait_until(lambda: session.clipboard() == "привет Кошка и", 10),
              f"the clipboard holds {session.clipboard()!r}, expected 'привет Кошка и'")
        session.screenshot("wine_window_test_typed.png")

        session.input("chord", f"{VK_MENU:x},{VK_F4:x}", "gone")
        check(wait_until(lambda: program.poll() is not None), "the program still runs after its window closed")
        check(program.returncode == 0, f"the program ended with {program.returncode}")
        check(read_bytes(base) == learned, f"bd.txt after the close: {read_bytes(base)!r}")
    finally:
        session.close()


def installer_test(args, work):
    setup = package(args, "setup.exe")
    session = Session(args, work, work / "prefix")
    try:
        session.boot()
        session.wine(setup, "/S")
        drive_c = work / "prefix" / "drive_c"
        installed = drive_c / "Program Files" / "Mirtal"
        for name in PROGRAM_FILES + ("uninstall.exe",):
            check((installed / name).exists(), f"the installer did not put {name} into {installed}")

        key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirtal"
        entry = session.wine("reg", "query", key)
        for expected in ("DisplayName", r"C:\Program Files\Mirtal\uninstall.exe", "DisplayIcon", "1.2.0.0"):
            check(expected in entry, f"the uninstall entry lacks {expected}:\n{entry}")

        shortcuts = glob.glob(str(drive_c / "users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Mirtal.lnk"))
        check(len(shortcuts) == 1, f"Start-menu shortcuts: {shortcuts}")
        documents = [Path(p).resolve() for p in glob.glob(str(drive_c / "users/*/Documents"))
                     if not p.startswith(str(drive_c / "users/Public"))]
        check(len(documents) == 1, f"the user's Documents: {documents}")
        documents = documents[0]
        starter = starter_base(args)
        check(read_bytes(documents / "bd.txt") == starter, "the installer did not put the starter base into Documents")
        check(not (installed / "bd.txt").exists(), "the installer put a bd.txt into Program Files")

        # Started as from the Start menu: the shortcut says where it works.
        session.wine("start", "/unix", shortcuts[0])
        session.input("pause", "500")
        session.screenshot("wine_installer_test_start.png")
        check(wait_until(lambda: read_bytes(documents / "info.txt") == cp1251(INFO_LINE), 10),
              f"info.txt not written in the user's Documents ({documents}): the shortcut's working folder")
        offers_starter_words(session)
        session.input("chord", f"{VK_MENU:x},{VK_F4:x}", "gone")
        # Windows keeps a running program's files: the uninstaller comes after it ended.
        check(wait_until(lambda: not running(r"Program Files\Mirtal\mirtal.exe")),
              "the program still runs after its window closed")

        # The user's own words, then an upgrade (the installer run again): they stay.
        users_base = cp1251("здравствуйте\r\nмойслово\r\n")
        (documents / "bd.txt").write_bytes(users_base)
        session.wine(setup, "/S")
        check(read_bytes(documents / "bd.txt") == users_base, "installing again replaced the user's bd.txt")

        # The uninstaller copies itself away and returns at once: wait for its work.
        session.wine(installed / "uninstall.exe", "/S")
        check(wait_until(lambda: not installed.exists(), 60), f"left after the uninstall: {list(installed.rglob('*'))}")
        check(wait_until(lambda: not Path(shortcuts[0]).exists(), 10), "the shortcut stays after the uninstall")
        after = session.wine("reg", "query", key, check_status=False)
        check("uninstall.exe" not in after, f"the uninstall entry stays:\n{after}")
        check(read_bytes(documents / "bd.txt") == users_base, "the uninstaller changed or removed the user's bd.txt")
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["window", "installer"])
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--input", type=Path, required=True, help="wine_input.exe")
    parser.add_argument("--wine", default="wine")
    args = parser.parse_args()
    for tool in ("Xvfb", "xclip", "import", "convert", "wineserver", args.wine):
        check(shutil.which(tool), f"{tool} is not installed (scripts/windows/deps.sh installs it)")
    work = Path(tempfile.mkdtemp(prefix=f"wine-{args.kind}-", dir=args.build))
    try:
        {"window": window_test, "installer": installer_test}[args.kind](args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{args.kind}: passed")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
